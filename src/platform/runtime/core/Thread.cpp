/*
 * Wraps one std::thread and uses its joinable state as the running flag. A thread whose entry has
 * returned therefore still counts as running until WaitForExit joins it, and Run refuses a new
 * start until then.
 */
#include "platform/runtime/core/Thread.h"

#include <pthread.h>

#include <cstring>
#include <system_error>

#include "platform/runtime/core/LogFrontEnd.h"

namespace rt {

Thread::~Thread() { WaitForExit(); }

bool Thread::Run(EntryFunction entry, void* userData, int priority) {
    if (!entry || m_thread.joinable()) return false;
    m_priority = priority;
    char name[16];
    // The lambda captures this copy, so the new thread never reads m_name while SetName may be
    // changing it.
    std::memcpy(name, m_name, sizeof name);
    // std::thread reports a failed start by throwing; the runtime's class reports false.
    try {
        m_thread = std::thread([entry, userData, name]() {
            if (name[0]) pthread_setname_np(pthread_self(), name);
            entry(userData);
        });
    } catch (const std::system_error& e) {
        LogMessage(kLogError, "Thread: could not start a thread (%s)", e.what());  // through the console
        return false;
    }
    return true;
}

void Thread::WaitForExit() {
    if (m_thread.joinable()) m_thread.join();
}

void Thread::SetName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    if (name) std::strncpy(m_name, name, sizeof m_name - 1);
}

}  // namespace rt
