#include "platform/runtime/core/RecursiveMutex.h"

namespace rt {

void RecursiveMutex::Lock() {
    m_mutex.lock();
    if (m_depth++ == 0) m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool RecursiveMutex::TryLock() {
    if (!m_mutex.try_lock()) return false;
    if (m_depth++ == 0) m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
}

void RecursiveMutex::Unlock() {
    if (--m_depth == 0) m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

bool RecursiveMutex::IsLockedByCurrentThread() const {
    // Only the calling thread can have stored its own id, so a relaxed read is exact here.
    return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace rt
