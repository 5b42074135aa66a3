#pragma once
// The 3D runtime's preload manager: a queue of operations, each with a work step that runs
// on the preload thread (reading files, decoding) and a main-thread step that puts the
// result in place. The main thread's per-frame update takes the operations whose work is
// done, in the order the work finished: main-thread step, done, the completion
// (AsyncOperation::InvokeCoroutine), then the queue's reference goes.
//
// The queue holds a reference from AddToQueue until that release; the preload thread never
// drops the last reference, so no operation is destroyed off the main thread. The thread
// starts with the first operation queued. Among the operations waiting for the thread, the
// one of the highest priority goes first (the order of queuing among equals).
//
// AddToQueue, UpdatePreloading and WaitForAllAsyncOperationsToComplete are main-thread calls.
#include <atomic>

#include "platform/runtime/app/AsyncOperation.h"

namespace rt {

class PreloadManagerOperation : public AsyncOperation {
public:
    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }

    // The work step, on the preload thread.
    virtual void Perform() = 0;
    // The main-thread step, after the work step.
    virtual void IntegrateMainThread() {}
    // True when the frame after the queuing must not go on before this operation completed.
    virtual bool MustCompleteNextFrame() const { return false; }

protected:
    PreloadManagerOperation() = default;
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

private:
    friend class PreloadManager;
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
};

class PreloadManager {
public:
    PreloadManager();
    ~PreloadManager();  // ends the thread; operations still queued are released
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference to the operation and queues it.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once a frame: completes every operation whose work is done (and first waits for one
    // that must complete next frame).
    void UpdatePreloading();
    // Waits until every queued operation's work is done, then completes them all.
    void WaitForAllAsyncOperationsToComplete();
    // Operations queued and not yet completed.
    int GetQueuedCount() const;
    // Ends the preload thread after the work in hand (clean-up); a later AddToQueue starts it again.
    void Stop();

    struct State;  // defined with the preload thread

private:
    State* m_State;
};

PreloadManager& GetPreloadManager();

}  // namespace rt
