#pragma once
// Crash test of "UserDefault.kv" (the pattern of PackageKillHarness): a child process sets
// random texts and numbers and flushes, and is killed (SIGKILL) at a random moment; the
// parent then loads the file and checks that it holds exactly the settings of the last
// completed flush, or of the flush that was in progress. Each round starts from what the
// last one left. The texts are large, so a flush spends long enough writing to be hit.
#include <cstdint>
#include <string>

namespace udfix {

struct KillStats {
    int rounds = 0;
    int killedInFlush = 0;      // a flush had begun and not returned
    int newStateAfterKill = 0;  // ... and the file already held its new settings
    int flushesCompleted = 0;
};

// Runs the rounds in `writableDir` (ending with '/'); failures are gtest assertions.
KillStats runUserDefaultKillRounds(const std::string& writableDir, int rounds, uint32_t seed, int maxDelayMicros);

}  // namespace udfix
