#pragma once
// The process side of the crash tests (PackageKillHarness, UserDefaultKillHarness): a child
// works on a file and reports each flush it begins and ends through a pipe; the parent kills
// it (SIGKILL) after a delay and learns how far it got.
#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace killfix {

// Flush numbers count from 1; 0 means none.
struct FlushMarks {
    uint32_t completed = 0;  // the last flush that returned
    uint32_t begun = 0;      // the last flush that had begun
};

// Child side: `what` is 'B' as a flush begins and 'E' once it has returned.
void sendFlushMark(int fd, char what, uint32_t flushIndex);

// Forks a child running `childMain(markFd)` (which ends with _exit and never returns), kills it
// after `delayMicros` and reads its marks. A child that stopped by itself, or a failed pipe, is
// a gtest failure and returns false.
bool runKilledChild(const std::function<void(int markFd)>& childMain, useconds_t delayMicros, FlushMarks* marks);

}  // namespace killfix
