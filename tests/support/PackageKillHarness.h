#pragma once
// Crash test of package writes: a child process makes random adds, removes, flushes and
// compactions on one archive and is killed (SIGKILL) at a random moment; the parent then
// checks that the archive holds exactly the file set of the last completed flush, or of the
// flush that was in progress, byte for byte. Each round starts from what the last one left.
#include <cstdint>
#include <string>

namespace pkgfix {

struct KillStats {
    int rounds = 0;
    int killedInFlush = 0;     // a flush had begun and not returned
    int newStateAfterKill = 0; // ... and the archive already held its new state
    int recoveredFromBackup = 0;
    int flushesCompleted = 0;
};

// Runs the rounds; failures are reported through gtest assertions.
KillStats runPackageKillRounds(const std::string& archivePath, int rounds, uint32_t seed, int maxDelayMicros);

}  // namespace pkgfix
