#pragma once
// The persistent manager's mutex (a member of the manager, see PersistentManager.h). The 3D
// runtime's loading code holds it while it opens and reads serialized files through the
// virtual file system, and writers of the global package take it around their adds and
// flushes. Lock order: this mutex is always taken before any package's mutex, never the other
// way round.
#include "platform/runtime/core/RecursiveMutex.h"

namespace rt {

// The mutex of GetPersistentManager().
RecursiveMutex& GetPersistentManagerMutex();

}  // namespace rt
