// The desktop player as a user runs it: the sample game from its folder and from a package,
// the life-cycle trace, the exit status from the Lua calls that failed, errors on standard
// error, checked options, the screenshot, and the start's failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PngImage.h"
#include "support/ShellCommand.h"
#include "support/VfsFixtures.h"

namespace {

struct PlayerRun {
    int status;
    std::string out;
    std::string err;
};

const std::string kPlayer = std::string(ZV_BINARY_DIR) + "/src/player/zorv_player";
const std::string kZpak = std::string(ZV_BINARY_DIR) + "/tools/zpak";
const std::string kDemo = std::string(ZV_SOURCE_DIR) + "/samples/demo";

// Plays with the game's data in `dataDir`, never in the user's own data folder.
PlayerRun runWithData(const std::string& dataDir, const std::string& arguments) {
    testfiles::TempDir tmp("zv_player_err");
    PlayerRun r{-1, "", ""};
    r.status = zvtest::runShell(kPlayer + " --data " + dataDir + " " + arguments + " 2>" + (tmp / "err"), &r.out);
    r.err = testfiles::readFileText(tmp / "err");
    return r;
}

// A run whose data folder is gone afterwards.
PlayerRun run(const std::string& arguments) {
    testfiles::TempDir data("zv_player_data");
    return runWithData(data / "game", arguments);
}

// The positions of the lines in `out`, each after the one before; -1 for a missing one.
void expectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t at = out.find(line, from);
        ASSERT_NE(std::string::npos, at) << "'" << line << "' (in order) in:\n" << out;
        from = at + line.size();
    }
}

const std::vector<std::string> kLifeTrace = {
    "trace: main\n",
    "trace: onEnterFirstLevel\n",
    "trace: Update\t1\n",
    "trace: Deactive after\t",
    "trace: BeforeActive\n",
    "trace: onResize\n",
    "trace: Stop after\t",
};

// A game folder of the test's own with this main.lua.
std::string writeGame(const testfiles::TempDir& tmp, const std::string& mainLua,
                      const std::string& mainData = "level data\n") {
    const std::string dir = tmp / "game";
    EXPECT_TRUE(testfiles::writeFileText(dir + "/engine.ini", "[system]\nlog=0\n"));
    if (!mainData.empty()) {
        EXPECT_TRUE(testfiles::writeFileText(dir + "/DataMini/mainData", mainData));
    }
    EXPECT_TRUE(testfiles::writeFileText(dir + "/scripts/main.lua", mainLua));
    return dir;
}

TEST(Player, PlaysTheSampleGameFromItsFolder) {
    PlayerRun r = run("--frames 120 --gfx record " + kDemo);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("", r.err);
    expectInOrder(r.out, kLifeTrace);
    for (const char* line : {
             "hello, player (from scripts/game/greeter.lua)\n",
             "md5('zorvane') =\t05C48A4DC54F087C530206483B51F453\n",
             "int64:\t9007199254740994\tuint64 max:\t18446744073709551615\n",
             "Vector3:\t(3, 0, 4)\tlength\t5\tnormalized\t(0.6, 0, 0.8)\n",
             "cjson:\t[1,2,{\"name\":\"demo\"}]\n",
             "trace: Update\t60\n",
             // Two start-up renders, three frames of the UI layer's set-up (main runs in the
             // third: game frame 1), 120 game frames and the two renders of the pause.
             "trace: Stop after\t119\tframes\n",
             "zorv_player: 127 render calls, 120 game frames, 1 permission poll (granted), 0 failed Lua calls, ",
         })
        EXPECT_NE(std::string::npos, r.out.find(line)) << line << " in:\n" << r.out;
}

// A package is known by its header, not its name.
TEST(Player, PlaysTheSampleGameFromAPackageWhateverItsName) {
    testfiles::TempDir tmp;
    const std::string pak = tmp / "demo.bin";
    std::string out;
    ASSERT_EQ(0, zvtest::runShell(kZpak + " create " + pak + " -C " + kDemo + " . 2>&1", &out)) << out;
    PlayerRun r = run("--frames 40 --gfx record " + pak);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    expectInOrder(r.out, kLifeTrace);

    ASSERT_TRUE(testfiles::writeFileText(tmp / "fake.pak", "not an archive"));
    PlayerRun fake = run(tmp / "fake.pak");
    EXPECT_EQ(1, fake.status);
    EXPECT_NE(std::string::npos, fake.err.find(tmp / "fake.pak")) << fake.err;
    EXPECT_NE(std::string::npos, fake.err.find("neither a folder nor a package archive")) << fake.err;
}

TEST(Player, AMissingGameIsNamedAndNothingRuns) {
    testfiles::TempDir tmp;
    // A main.lua in the current folder must not be picked up in place of the missing game.
    ASSERT_TRUE(testfiles::writeFileText(tmp / "main.lua", "function main() log('from the current folder') end"));
    std::string out;
    const int status =
        zvtest::runShell("cd " + tmp.path() + " && " + kPlayer + " nowhere 2>err.txt", &out);
    std::string err;
    err = testfiles::readFileText(tmp / "err.txt");
    EXPECT_EQ(1, status);
    EXPECT_EQ("", out);
    EXPECT_NE(std::string::npos, err.find("no game at " + tmp.path() + "/nowhere")) << err;
}

TEST(Player, TheExitStatusComesFromTheLuaCallsThatFailed) {
    struct Case {
        const char* name;
        const char* mainLua;
        int status;
        const char* errText;  // on standard error ("" for none expected)
        bool logsErrorText = false;  // the game's own log line carries "[LUA ERROR]"
    };
    const Case cases[] = {
        {"an error in main", "function main() log('before') error('broken') end", 1,
         "[LUA ERROR] [string \"scripts/main.lua\"]:1: broken"},
        {"an error the game's traceback hook caught",
         "function __G__TRACKBACK__(m) log('caught: ' .. tostring(m)) end\n"
         "function Update() error('in update') end",
         1, ""},
        {"a log line that only looks like an error", "function main() log('[LUA ERROR] not really') end", 0, "", true},
        {"a module of the desktop's Lua folders", "require 'socket'", 1, "module 'socket' not found"},
        {"a script that does not compile", "function main( end", 1, "[LUA ERROR]"},
        {"a game without the optional functions", "-- nothing here", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir tmp;
        PlayerRun r = run("--frames 8 --gfx record " + writeGame(tmp, c.mainLua));
        EXPECT_EQ(c.status, r.status) << r.out << r.err;
        if (*c.errText) {
            EXPECT_NE(std::string::npos, r.err.find(c.errText)) << r.err;
        }
        if (!c.logsErrorText) {
            EXPECT_EQ(std::string::npos, r.out.find("[LUA ERROR]")) << "errors go to standard error:\n" << r.out;
        }
    }
}

TEST(Player, WithoutMainDataTheStartFails) {
    testfiles::TempDir tmp;
    PlayerRun r = run("--gfx record " + writeGame(tmp, "function main() end", ""));
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("No mainData file was found, quitting player!")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("engine initialization failed")) << r.err;
}

TEST(Player, ThePermissionIsPolledUntilGranted) {
    struct Case {
        const char* option;
        const char* summary;
        bool setUp;
    };
    const Case cases[] = {
        // The 40 game frames begin once the permission came and the UI layer set up.
        {"--grant-after 2", "49 render calls, 40 game frames, 3 permission polls (granted)", true},
        // One poll a frame while the player waits for the game's main (240 frames), and one
        // for the end's first message; the last message comes after the player object is gone
        // and asks nothing.
        {"--grant-after never", "242 render calls, 0 game frames, 241 permission polls (never granted)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        PlayerRun r = run(std::string("--frames 40 --gfx record ") + c.option + " " + kDemo);
        EXPECT_NE(std::string::npos, r.out.find(c.summary)) << r.out;
        EXPECT_EQ(c.setUp, r.out.find("trace: main") != std::string::npos) << r.out;
        if (c.setUp) {
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_EQ("", r.err);
        } else {
            // A game that never started did not play: the player says so and fails.
            EXPECT_EQ(1, r.status);
            EXPECT_NE(std::string::npos,
                      r.err.find("zorv_player: the game never started: its main did not run in 240 frames (the Java "
                                 "side never granted the permission)"))
                << r.err;
        }
    }
}

TEST(Player, HelpAndVersionAnswerOnStandardOutput) {
    PlayerRun help = run("--help");
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: zorv_player")) << help.out;
    EXPECT_NE(std::string::npos, help.out.find("--grant-after")) << help.out;
    EXPECT_EQ("", help.err);
    PlayerRun version = run("--version");
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(0u, version.out.find("zorv_player ")) << version.out;
}

TEST(Player, BadOptionValuesAreRefusedByName) {
    struct Case {
        const char* arguments;
        const char* named;
    };
    const Case cases[] = {
        {"--frames abc", "--frames 'abc'"},
        {"--frames 12x", "--frames '12x'"},
        {"--frames 0", "--frames '0'"},
        {"--frames 99999999999", "--frames '99999999999'"},
        {"--frames", "--frames needs a value"},
        {"--size 640", "--size '640'"},
        {"--size 0x480", "--size '0x480'"},
        {"--size 640x-4", "--size '640x-4'"},
        {"--grant-after -1", "--grant-after '-1'"},
        {"--grant-after=later", "--grant-after 'later'"},
        {"--gfx vulkan", "--gfx 'vulkan'"},
        {"--gfx record --screenshot a.png", "--screenshot needs --gfx gles"},
        {"--speed 2", "unknown option --speed"},
        {"", "no game given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The game first, so an option without its value is the last word.
        PlayerRun r = run((std::string(c.named) == "no game given" ? std::string() : kDemo + " ") + c.arguments);
        EXPECT_EQ(2, r.status) << r.out << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.named)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("usage:")) << r.err;
        EXPECT_EQ("", r.out);
    }
}

TEST(Player, TouchesComeFromTheInputFile) {
    testfiles::TempDir tmp;
    ASSERT_TRUE(testfiles::writeFileText(tmp / "touches.txt",
                                         "# frame action finger x y\n5 down 0 100 200\n6 move 0 110 200\n\n7 up 0 110 200\n"));
    PlayerRun good = run("--frames 10 --gfx record --input " + (tmp / "touches.txt") + " " + kDemo);
    EXPECT_EQ(0, good.status) << good.err;

    ASSERT_TRUE(testfiles::writeFileText(tmp / "bad.txt", "5 down 0 100 200\n6 press 0 1 2\n"));
    PlayerRun bad = run("--frames 10 --gfx record --input " + (tmp / "bad.txt") + " " + kDemo);
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.err.find("line 2: action 'press'")) << bad.err;
}

// The screenshot is the last frame read back from the OpenGL ES device: the level's main
// camera clears to its background colour, which the 2D layer of a game without nodes leaves
// as it is.
TEST(Player, TheScreenshotIsTheLastFrame) {
    testfiles::TempDir tmp;
    const std::string png = tmp / "shot.png";
    const std::string game = writeGame(tmp, "function main() end\n");
    PlayerRun r = run("--frames 10 --size 64x40 --screenshot " + png + " " + game);
    ASSERT_EQ(0, r.status) << r.out << r.err;
    testimg::Image image;
    ASSERT_TRUE(testimg::readPng(png, image));
    ASSERT_EQ(64, image.width);
    ASSERT_EQ(40, image.height);
    // The runtime's default camera background (0.19, 0.3, 0.47) in 8 bits, opaque.
    const int expected[4] = {48, 77, 120, 255};
    for (int y = 0; y < image.height; y += 13)
        for (int x = 0; x < image.width; x += 21)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(expected[c], image.at(x, y)[c], 2) << x << "," << y << " channel " << c;
}

// A screenshot the game asks for is the frame it asked in, at the screen's size or a
// multiple of it; the recording device has no pixels to give, which the player names.
TEST(Player, TheGameTakesItsOwnScreenshots) {
    testfiles::TempDir tmp;
    const std::string game = writeGame(tmp, R"(
        local frame = 0
        function main() end
        function onEnterFirstLevel() end
        function Update()
            frame = frame + 1
            if frame == 3 then
                Application.CaptureScreenshot(")" + (tmp / "one.png") + R"(")
                Application.CaptureScreenshot(")" + (tmp / "two.png") + R"(", 2)
            end
        end
    )");
    PlayerRun r = run("--frames 20 --size 32x20 " + game);
    ASSERT_EQ(0, r.status) << r.out << r.err;
    for (const auto& shot : {std::make_pair("one.png", 1), std::make_pair("two.png", 2)}) {
        testimg::Image image;
        ASSERT_TRUE(testimg::readPng(tmp / shot.first, image)) << shot.first;
        EXPECT_EQ(32 * shot.second, image.width);
        EXPECT_EQ(20 * shot.second, image.height);
        const int expected[3] = {48, 77, 120};  // the main camera's background
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], image.at(image.width - 1, 0)[c], 2);
    }
    PlayerRun recorded = run("--frames 20 --size 32x20 --gfx record " + game);
    EXPECT_NE(std::string::npos, recorded.err.find("the graphics device gives no pixels")) << recorded.err;
}

}  // namespace
