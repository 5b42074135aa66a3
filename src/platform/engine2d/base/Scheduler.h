#pragma once
// The 2D engine's scheduler, reduced to what the system uses: per-frame callbacks, each with
// a target and a priority. A tick runs them in ascending priority; callbacks of one priority
// run in the order they were registered. The system's per-frame services register at
// PRIORITY_SYSTEM, so they run before every other callback. The director holds the one
// scheduler; nodes hold a reference so they can unschedule themselves late. Main thread only,
// except performFunctionInRenderThread.
#include <climits>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {

class Scheduler : public Ref {
public:
    static const int PRIORITY_SYSTEM = INT_MIN;

    typedef std::function<void(float)> UpdateCallback;

    Scheduler() = default;

    // One callback per target: scheduling a target again replaces its callback and priority
    // (it then counts as registered anew).
    void schedulePerFrame(const UpdateCallback& callback, void* target, int priority, bool paused = false);
    // Schedules `target->update(dt)`.
    template <typename T>
    void scheduleUpdate(T* target, int priority, bool paused = false) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // Safe to call from inside a callback (also for the running one).
    void unscheduleUpdate(void* target);
    void unscheduleAll();
    bool isScheduled(void* target) const;
    // The scheduled targets in the order a tick runs them (inspection).
    std::vector<void*> getTargetsInOrder() const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // One tick: first the functions handed over from other threads, in the order they came;
    // then every live, unpaused callback once. Callbacks scheduled during the tick run from
    // the next tick on.
    void update(float dt);

    // Any thread: `function` runs on the main thread at the start of the next tick (of the
    // director's scheduler, the only one that ticks in a running game). A function handed over
    // while the functions run waits for the tick after.
    static void performFunctionInRenderThread(std::function<void()> function);
    // Drops the functions not run yet (a process that starts afresh, tests).
    static void clearPendingFunctions();
    static std::size_t pendingFunctionCount();

private:
    struct Entry {
        UpdateCallback callback;
        void* target;
        int priority;
        unsigned long long order;
        bool paused;
        bool removed;
    };
    std::vector<Entry> m_entries;  // sorted by (priority, order)
    unsigned long long m_nextOrder = 0;
    bool m_updating = false;
};

}  // namespace e2d
