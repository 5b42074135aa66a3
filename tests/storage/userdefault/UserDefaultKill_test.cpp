// test-labels: slow
// test-timeout: 180
// Hundreds of random kills of a process flushing "UserDefault.kv": the file always holds the
// settings of the last completed flush or of the one in progress (the sanitizer suites run
// the shorter UserDefaultKillQuick test).
#include <gtest/gtest.h>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "support/TestFiles.h"
#include "support/UserDefaultKillHarness.h"

TEST(UserDefaultKill, EveryKillLeavesTheLastOrTheInProgressFlush) {
    android::setLogEcho(false);
    testfiles::TempDir dir;
    udfix::KillStats s = udfix::runUserDefaultKillRounds(dir.pathWithSlash(), 250, 20240917, 25000);
    EXPECT_EQ(250, s.rounds);
    std::printf("rounds %d, flushes %d, killed in a flush %d (new settings kept %d)\n", s.rounds, s.flushesCompleted,
                s.killedInFlush, s.newStateAfterKill);
    // Kills land inside flushes often enough that a run without any would mean the test no
    // longer reaches them.
    EXPECT_GT(s.killedInFlush, 0);
    e2d::FileUtils::destroyInstance();
}
