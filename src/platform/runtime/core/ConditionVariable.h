#pragma once
// Stand-in of the 3D runtime's condition: a worker waits on it with its mutex held (the wait
// releases the mutex and takes it again before returning); a producer signals it after
// pushing under the same mutex, so no wake-up is lost.
#include <condition_variable>
#include <mutex>

#include "platform/runtime/core/Mutex.h"

namespace rt {

class ConditionVariable {
public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // `mutex` must be held by the caller. May return spuriously: callers re-check their state.
    void WaitForSignal(Mutex& mutex) {
        std::unique_lock<std::mutex> lock(mutex.m_mutex, std::adopt_lock);
        m_condition.wait(lock);
        lock.release();
    }
    void Signal() { m_condition.notify_one(); }
    void Broadcast() { m_condition.notify_all(); }

private:
    std::condition_variable m_condition;
};

}  // namespace rt
