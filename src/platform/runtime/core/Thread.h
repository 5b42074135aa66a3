#pragma once
// Stand-in of the 3D runtime's thread class. A thread runs one entry function with a user
// pointer until it returns; the owner waits for it with WaitForExit. Priorities are kept
// (and readable) but not applied: desktop Linux gives unprivileged threads no lower class
// that would matter for the tests and the player.
#include <thread>

namespace rt {

enum ThreadPriority {
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 3,
};

class Thread {
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread() = default;
    ~Thread();  // joins a thread still running, so no thread outlives its object
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; false when this object already runs one or the start failed.
    bool Run(EntryFunction entry, void* userData, int priority = kNormalPriority);
    // Blocks until the entry function has returned; does nothing when no thread was started.
    void WaitForExit();
    bool IsRunning() const { return m_thread.joinable(); }

    int GetPriority() const { return m_priority; }
    // Name shown by debuggers (at most 15 characters are kept); set before Run.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }

private:
    std::thread m_thread;
    int m_priority = kNormalPriority;
    char m_name[16] = {0};
};

}  // namespace rt
