#pragma once
// Stand-in of the 3D runtime's recursive mutex: the thread that holds it may lock it again
// and must unlock it as often. Besides locking it answers whether the calling thread holds
// it, so code that relies on a lock order can check it and tests can observe it.
#include <atomic>
#include <mutex>
#include <thread>

namespace rt {

class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock();
    bool TryLock();
    void Unlock();

    // True when the calling thread holds the mutex (at any depth).
    bool IsLockedByCurrentThread() const;
    // How deep the holder has locked it; 0 when free. Only meaningful to the holder.
    int LockDepth() const { return m_depth; }

    // Holds the mutex for the lifetime of the object.
    class AutoLock {
    public:
        explicit AutoLock(RecursiveMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
        ~AutoLock() { m_mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        RecursiveMutex& m_mutex;
    };

private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;  // written by the holder only
};

}  // namespace rt
