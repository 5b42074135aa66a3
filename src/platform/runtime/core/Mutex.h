#pragma once
// Stand-in of the 3D runtime's plain (non-recursive) mutex, with a scoped lock. Worker
// threads and the main thread meet under one of these around the ring queues.
#include <mutex>

namespace rt {

class ConditionVariable;

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    class AutoLock {
    public:
        explicit AutoLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
        ~AutoLock() { m_mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_mutex;
    };

private:
    friend class ConditionVariable;
    std::mutex m_mutex;
};

}  // namespace rt
