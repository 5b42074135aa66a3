// test-labels: slow
// test-timeout: 120
// Hundreds of random kills of a process writing a package (the sanitizer suites run the
// shorter PackageKillQuick test).
#include <gtest/gtest.h>

#include "support/PackageFixtureWriter.h"
#include "support/PackageKillHarness.h"

TEST(PackageKill, EveryKillLeavesTheLastOrTheInProgressFlush) {
    pkgfix::TempDir dir;
    pkgfix::KillStats s = pkgfix::runPackageKillRounds(dir.file("kill.pak"), 300, 20240611, 12000);
    EXPECT_EQ(300, s.rounds);
    std::printf("rounds %d, flushes %d, killed in a flush %d (new state kept %d), restored from backup %d\n", s.rounds,
                s.flushesCompleted, s.killedInFlush, s.newStateAfterKill, s.recoveredFromBackup);
    // Kills land inside flushes often enough that a run without any would mean the test
    // no longer reaches them.
    EXPECT_GT(s.killedInFlush, 0);
}
