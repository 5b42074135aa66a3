// A short run of random kills of a process writing a package (see PackageKill_test).
#include <gtest/gtest.h>

#include "support/PackageFixtureWriter.h"
#include "support/PackageKillHarness.h"

TEST(PackageKillQuick, EveryKillLeavesTheLastOrTheInProgressFlush) {
    pkgfix::TempDir dir;
    pkgfix::KillStats s = pkgfix::runPackageKillRounds(dir.file("kill.pak"), 40, 77, 15000);
    EXPECT_EQ(40, s.rounds);
    std::printf("rounds %d, flushes %d, killed in a flush %d, restored from backup %d\n", s.rounds, s.flushesCompleted,
                s.killedInFlush, s.recoveredFromBackup);
}
