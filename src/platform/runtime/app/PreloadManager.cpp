#include "platform/runtime/app/PreloadManager.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/runtime/core/ConditionVariable.h"
#include "platform/runtime/core/Mutex.h"
#include "platform/runtime/core/Thread.h"

namespace rt {

struct PreloadManager::State {
    Mutex mutex;
    ConditionVariable workReady;  // the thread waits for work or the end
    ConditionVariable workDone;   // the main thread waits for finished work
    std::vector<PreloadManagerOperation*> waiting;  // queued, work not started, in queuing order
    PreloadManagerOperation* running = nullptr;
    std::deque<PreloadManagerOperation*> performed;  // work done, in the order it finished
    bool quit = false;
    Thread thread;
    int queued = 0;  // main thread only

    // The waiting operation the thread takes next: the highest priority, the first among equals.
    PreloadManagerOperation* TakeNext() {
        auto best = waiting.begin();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            if ((*it)->GetPriority() > (*best)->GetPriority()) best = it;
        PreloadManagerOperation* op = *best;
        waiting.erase(best);
        return op;
    }
};

namespace {

void* preloadThread(void* userData) {
    auto* s = static_cast<PreloadManager::State*>(userData);
    s->mutex.Lock();
    for (;;) {
        while (!s->quit && s->waiting.empty()) s->workReady.WaitForSignal(s->mutex);
        if (s->waiting.empty()) break;  // quit with nothing left to do
        PreloadManagerOperation* op = s->TakeNext();
        s->running = op;
        s->mutex.Unlock();
        op->Perform();
        s->mutex.Lock();
        s->running = nullptr;
        s->performed.push_back(op);
        s->workDone.Broadcast();
    }
    s->mutex.Unlock();
    return nullptr;
}

}  // namespace

PreloadManager::PreloadManager() : m_State(new State()) {}

PreloadManager::~PreloadManager() {
    Stop();
    for (PreloadManagerOperation* op : m_State->waiting) op->Release();
    for (PreloadManagerOperation* op : m_State->performed) op->Release();
    delete m_State;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation) {
    if (!operation) return;
    State& s = *m_State;
    operation->Retain();
    ++s.queued;
    {
        Mutex::AutoLock lock(s.mutex);
        s.waiting.push_back(operation);
        s.quit = false;
    }
    if (!s.thread.IsRunning()) {
        s.thread.SetName("PreloadThread");
        s.thread.Run(preloadThread, &s, kBelowNormalPriority);
    }
    s.workReady.Signal();
}

void PreloadManager::UpdatePreloading() {
    State& s = *m_State;
    bool mustWait = false;
    {
        Mutex::AutoLock lock(s.mutex);
        for (PreloadManagerOperation* op : s.waiting) mustWait = mustWait || op->MustCompleteNextFrame();
        if (s.running) mustWait = mustWait || s.running->MustCompleteNextFrame();
    }
    if (mustWait) {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    for (;;) {
        PreloadManagerOperation* op = nullptr;
        {
            Mutex::AutoLock lock(s.mutex);
            if (s.performed.empty()) return;
            op = s.performed.front();
            s.performed.pop_front();
        }
        op->IntegrateMainThread();
        op->m_Progress.store(1.0f, std::memory_order_relaxed);
        op->m_Done.store(true, std::memory_order_release);
        --s.queued;
        op->InvokeCoroutine();
        op->Release();
    }
}

void PreloadManager::WaitForAllAsyncOperationsToComplete() {
    State& s = *m_State;
    for (;;) {
        {
            Mutex::AutoLock lock(s.mutex);
            while (!s.waiting.empty() || s.running) s.workDone.WaitForSignal(s.mutex);
        }
        UpdatePreloading();
        // A completion may have queued more work.
        Mutex::AutoLock lock(s.mutex);
        if (s.waiting.empty() && !s.running && s.performed.empty()) return;
    }
}

int PreloadManager::GetQueuedCount() const { return m_State->queued; }

void PreloadManager::Stop() {
    State& s = *m_State;
    {
        Mutex::AutoLock lock(s.mutex);
        s.quit = true;
    }
    s.workReady.Broadcast();
    s.thread.WaitForExit();
}

PreloadManager& GetPreloadManager() {
    // Never destroyed: operations may still be queued when the process ends, and their
    // destructors must not run among the statics' (the player's clean-up stops the thread).
    static PreloadManager* manager = new PreloadManager();
    return *manager;
}

}  // namespace rt
