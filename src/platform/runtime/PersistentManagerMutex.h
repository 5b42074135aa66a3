#pragma once
// The persistent manager's mutex. The 3D runtime's loading code holds it while it opens
// serialized files through the virtual file system, and writers of the global package take
// it around their adds and flushes. Lock order: this mutex is always taken before any
// package's mutex, never the other way round.
//
// For now the lock is one process-wide object; when the persistent manager itself exists
// it becomes its member and this accessor returns that member.
#include "platform/runtime/RecursiveMutex.h"

namespace rt {

inline RecursiveMutex& GetPersistentManagerMutex() {
    static RecursiveMutex mutex;
    return mutex;
}

}  // namespace rt
