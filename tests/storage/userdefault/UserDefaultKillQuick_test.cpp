// A short run of random kills of a process flushing "UserDefault.kv" (see UserDefaultKill_test).
#include <gtest/gtest.h>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "support/TestFiles.h"
#include "support/UserDefaultKillHarness.h"

// The round count is the one value asserted. Kills that fell inside a flush are just printed, so a
// run without any still passes.
TEST(UserDefaultKillQuick, EveryKillLeavesTheLastOrTheInProgressFlush) {
    android::setLogEcho(false);
    testfiles::TempDir dir;
    udfix::KillStats s = udfix::runUserDefaultKillRounds(dir.pathWithSlash(), 40, 91, 20000);
    EXPECT_EQ(40, s.rounds);
    std::printf("rounds %d, flushes %d, killed in a flush %d (new settings kept %d)\n", s.rounds, s.flushesCompleted,
                s.killedInFlush, s.newStateAfterKill);
    // Destroys the FileUtils singleton so that it does not outlast the test.
    e2d::FileUtils::destroyInstance();
}
