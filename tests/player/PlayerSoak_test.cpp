// A long run of the desktop player must not grow: a game that logs nothing a frame, played
// for 20,000 and for 200,000 frames on the recording device, ends both runs with the same
// peak memory (before the Java side's call log was bounded it kept every nativeRender, about
// 50 bytes a frame: 9 MB more for the longer run).
// test-labels: slow
#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/VfsFixtures.h"

namespace {

const std::string kPlayer = std::string(ZV_BINARY_DIR) + "/src/player/zorv_player";

// The player's peak resident set in kB after `frames` frames of the game, or -1 when it did
// not end well.
long peakKilobytes(const std::string& game, int frames) {
    const std::string count = std::to_string(frames);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execl(kPlayer.c_str(), kPlayer.c_str(), "--gfx", "record", "--frames", count.c_str(), game.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

TEST(PlayerSoak, TwoHundredThousandFramesKeepTheMemoryOfTwentyThousand) {
    testfiles::TempDir tmp("zv_player_soak");
    const std::string game = tmp / "game";
    ASSERT_TRUE(testfiles::writeFileText(game + "/engine.ini", "[system]\nlog=0\n"));
    ASSERT_TRUE(testfiles::writeFileText(game + "/DataMini/mainData", "level data\n"));
    ASSERT_TRUE(testfiles::writeFileText(game + "/scripts/main.lua",
                                         "local n = 0\nfunction main() end\nfunction Update() n = n + 1 end\n"));
    const long shortRun = peakKilobytes(game, 20000);
    const long longRun = peakKilobytes(game, 200000);
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    EXPECT_LT(longRun - shortRun, 1024) << "peak " << shortRun << " kB after 20,000 frames, " << longRun
                                        << " kB after 200,000";
}

}  // namespace
