// What a run of the player counts and says: game frames are counted from the one in which the
// game's main runs (so --frames 1 plays main and nothing else), life-cycle functions the game
// leaves out are skipped without a word, and --screenshot-at writes one PNG per listed frame,
// each showing that frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/PlayerRun.h"
#include "support/PngImage.h"

namespace {

using playertest::PlayerRun;
using playertest::runPlayer;

std::string valueClasses() { return testfiles::readFileText(std::string(ZV_SOURCE_DIR) + "/tests/support/lua/ValueClasses.lua"); }

int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(PlayerFrames, FramesCountFromTheOneInWhichMainRuns) {
    testfiles::TempDir tmp("zv_player_frames");
    const std::string game = playertest::writeGame(tmp / "game", R"(
        local updates = 0
        function main() log("trace: main") end
        function onEnterFirstLevel() log("trace: onEnterFirstLevel") end
        function Update() updates = updates + 1 log("trace: Update", updates) end
        function Stop() log("trace: Stop after", updates) end
    )");
    struct Case {
        int frames;
        int updates;  // main's frame has none
        const char* summary;
    };
    const Case cases[] = {
        {1, 0, "1 game frame, "},
        {2, 1, "2 game frames, "},
        {3, 2, "3 game frames, "},
        {10, 9, "10 game frames, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const PlayerRun r = runPlayer(tmp / "data", "--frames " + std::to_string(c.frames) + " --gfx record " + game);
        ASSERT_EQ(0, r.status) << r.out << r.err;
        EXPECT_EQ("", r.err);
        EXPECT_EQ(1, countOf(r.out, "trace: main\n")) << r.out;
        EXPECT_EQ(1, countOf(r.out, "trace: onEnterFirstLevel\n")) << r.out;
        EXPECT_EQ(c.updates, countOf(r.out, "trace: Update\t")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("trace: Stop after\t" + std::to_string(c.updates) + "\n")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.summary)) << r.out;
    }
}

// A game with main alone: none of the other life-cycle calls (onEnterFirstLevel, Update,
// Deactive, BeforeActive, onResize, Stop) says anything, and the run is a success.
TEST(PlayerFrames, LifeCycleFunctionsTheGameLeavesOutAreSkippedQuietly) {
    testfiles::TempDir tmp("zv_player_quiet");
    for (const char* mainLua : {"function main() log('trace: main') end", "log('trace: main')"}) {
        SCOPED_TRACE(mainLua);
        const PlayerRun r = runPlayer(tmp / "data", "--frames 20 --gfx record " + playertest::writeGame(tmp / "game", mainLua));
        EXPECT_EQ(0, r.status) << r.out << r.err;
        EXPECT_EQ("", r.err);
        EXPECT_EQ(std::string::npos, r.out.find("LUA ERROR")) << r.out;
        EXPECT_EQ(std::string::npos, r.out.find("does not represent")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("trace: main")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(", 0 failed Lua calls")) << r.out;
    }
    // A global of such a name that is no function is the game's mistake, and said so.
    const PlayerRun wrong =
        runPlayer(tmp / "data", "--frames 3 --gfx record " + playertest::writeGame(tmp / "game", "Update = 5"));
    EXPECT_NE(std::string::npos, wrong.err.find("name 'Update' does not represent a Lua function")) << wrong.err;
}

// The main camera's background says which frame it is: red is ten times the frame number.
TEST(PlayerFrames, ScreenshotsAtTheListedFramesShowThoseFrames) {
    testfiles::TempDir tmp("zv_player_shots");
    const std::string game = playertest::writeGame(tmp / "game", R"(
        require "values"
        local frame = 1
        local function paint() Camera.main.backgroundColor = Color.New(frame * 10 / 255, 0.5, 0.25, 1) end
        function main() paint() end
        function Update() frame = frame + 1 paint() end
        function LateUpdate() end
        function FixedUpdate() end
        opentolualibs()
    )");
    ASSERT_TRUE(testfiles::writeFileText(game + "/scripts/values.lua", valueClasses()));
    const PlayerRun r = runPlayer(tmp / "data", "--frames 12 --size 32x24 --screenshot-at 12,1,5 " + (tmp / "shot.png") +
                                                    " --screenshot " + (tmp / "last.png") + " " + game);
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find(", screenshot " + (tmp / "shot-1.png") + ", screenshot " +
                                            (tmp / "shot-5.png") + ", screenshot " + (tmp / "shot-12.png")))
        << r.out;
    struct Shot {
        std::string file;
        int frame;
    };
    for (const Shot& s : {Shot{"shot-1.png", 1}, Shot{"shot-5.png", 5}, Shot{"shot-12.png", 12}, Shot{"last.png", 12}}) {
        SCOPED_TRACE(s.file);
        testimg::Image image;
        ASSERT_TRUE(testimg::readPng(tmp / s.file, image));
        ASSERT_EQ(32, image.width);
        ASSERT_EQ(24, image.height);
        const int expected[3] = {10 * s.frame, 128, 64};
        for (int y = 0; y < image.height; y += 7)
            for (int x = 0; x < image.width; x += 9)
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], image.at(x, y)[c], 2) << x << "," << y;
    }
    // Nothing else was written.
    testimg::Image none;
    EXPECT_FALSE(testimg::readPng(tmp / "shot-2.png", none));

    // A frame the game never reaches (it quits first) is said, and the run fails.
    const std::string quitter = playertest::writeGame(tmp / "quitter", R"(
        local n = 0
        function Update() n = n + 1 if n == 3 then local d = ui.Director:getInstance() d["end"](d) end end
    )");
    const PlayerRun quit = runPlayer(tmp / "data", "--frames 50 --size 16x16 --screenshot-at 2,40 " + (tmp / "q.png") + " " + quitter);
    EXPECT_EQ(1, quit.status) << quit.out << quit.err;
    EXPECT_NE(std::string::npos, quit.err.find("no screenshot " + (tmp / "q-40.png"))) << quit.err;
    testimg::Image early;
    EXPECT_TRUE(testimg::readPng(tmp / "q-2.png", early));
}

}  // namespace
