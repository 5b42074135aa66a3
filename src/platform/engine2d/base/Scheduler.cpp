#include "platform/engine2d/base/Scheduler.h"

#include <algorithm>
#include <mutex>

namespace e2d {

namespace {

// The hand-over from other threads: the one lock they meet the main thread under.
struct PendingFunctions {
    std::mutex mutex;
    std::vector<std::function<void()>> functions;
};

PendingFunctions& pending() {
    static PendingFunctions* p = new PendingFunctions();
    return *p;
}

}  // namespace

void Scheduler::performFunctionInRenderThread(std::function<void()> function) {
    if (!function) return;
    PendingFunctions& p = pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.functions.push_back(std::move(function));
}

void Scheduler::clearPendingFunctions() {
    std::vector<std::function<void()>> dropped;
    {
        PendingFunctions& p = pending();
        std::lock_guard<std::mutex> lock(p.mutex);
        dropped.swap(p.functions);
    }
    // Destroyed here, on the main thread, outside the lock.
}

std::size_t Scheduler::pendingFunctionCount() {
    PendingFunctions& p = pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.functions.size();
}

void Scheduler::schedulePerFrame(const UpdateCallback& callback, void* target, int priority, bool paused) {
    unscheduleUpdate(target);
    Entry e{callback, target, priority, m_nextOrder++, paused, false};
    auto pos = std::upper_bound(m_entries.begin(), m_entries.end(), e, [](const Entry& a, const Entry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    m_entries.insert(pos, e);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->target != target || it->removed) continue;
        if (m_updating) {
            it->removed = true;  // erased after the tick, the loop still indexes the vector
        } else {
            m_entries.erase(it);
        }
        return;
    }
}

void Scheduler::unscheduleAll() {
    if (!m_updating) {
        m_entries.clear();
        return;
    }
    for (Entry& e : m_entries) e.removed = true;
}

bool Scheduler::isScheduled(void* target) const {
    for (const Entry& e : m_entries)
        if (e.target == target && !e.removed) return true;
    return false;
}

std::vector<void*> Scheduler::getTargetsInOrder() const {
    std::vector<void*> targets;
    for (const Entry& e : m_entries)
        if (!e.removed) targets.push_back(e.target);
    return targets;
}

void Scheduler::pauseTarget(void* target) {
    for (Entry& e : m_entries)
        if (e.target == target && !e.removed) e.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (Entry& e : m_entries)
        if (e.target == target && !e.removed) e.paused = false;
}

void Scheduler::update(float dt) {
    {
        std::vector<std::function<void()>> functions;
        {
            PendingFunctions& p = pending();
            std::lock_guard<std::mutex> lock(p.mutex);
            functions.swap(p.functions);
        }
        // Run (and destroyed) outside the lock, so a function may hand over another one.
        for (std::function<void()>& f : functions) f();
    }
    m_updating = true;
    // The tick's callbacks are fixed at its start; a callback may schedule or unschedule
    // others, so each one is looked up again before it runs.
    std::vector<unsigned long long> due;
    due.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        if (!e.removed) due.push_back(e.order);
    for (unsigned long long order : due) {
        for (const Entry& e : m_entries) {
            if (e.order != order) continue;
            if (!e.removed && !e.paused) {
                UpdateCallback callback = e.callback;  // the entry may move during the call
                callback(dt);
            }
            break;
        }
    }
    m_updating = false;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                    m_entries.end());
}

}  // namespace e2d
