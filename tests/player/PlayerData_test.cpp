// A game's data lasts from one run of the player to the next: the user defaults it sets and
// the files it writes into its writable folder are there again when it is played again with
// the same data folder, and gone after --fresh. Without --data each game has a folder of its
// own under the user's data folder (here a scratch one, through XDG_DATA_HOME and HOME).
#include <gtest/gtest.h>

#include <string>

#include "support/PlayerRun.h"

namespace {

using playertest::PlayerRun;
using playertest::runPlayer;

// Logs what the last run left, then leaves its own: settings of every kind (flushed at once),
// one set later without a flush (the host flushes it when the game pauses and ends), and a
// file in the writable folder.
const char kSavingGame[] = R"(
local ud = ui.UserDefault:getInstance()
local fu = ui.FileUtils:getInstance()
local save = fu:getWritablePath() .. "save.txt"

function main()
    local runs = ud:getIntegerForKey("runs", 0) + 1
    log("trace: runs", runs, tostring(ud:getBoolForKey("sound", true)), ud:getFloatForKey("volume", 0.5),
        ud:getStringForKey("name", "nobody"), #ud:getDataForKey("blob"), ud:getIntegerForKey("late", -1))
    log("trace: file", fu:isFileExist(save) and fu:getStringFromFile(save) or "none")
    ud:setIntegerForKey("runs", runs)
    ud:setBoolForKey("sound", false)
    ud:setFloatForKey("volume", 0.25)
    ud:setStringForKey("name", "Ada")
    ud:setDataForKey("blob", "\0\1\2\3")
    ud:flush()
    fu:writeDataToFile("written by run " .. runs, 100, save)
end

local frames = 0
function Update()
    frames = frames + 1
    if frames == 2 then ud:setIntegerForKey("late", frames) end
end
)";

TEST(PlayerData, SettingsAndFilesLastFromOneRunToTheNext) {
    testfiles::TempDir tmp("zv_player_data");
    const std::string game = playertest::writeGame(tmp / "saver", kSavingGame);
    const std::string data = tmp / "data";
    struct Round {
        const char* options;
        const char* settings;
        const char* file;
    };
    const Round rounds[] = {
        {"", "trace: runs\t1\ttrue\t0.5\tnobody\t0\t-1\n", "trace: file\tnone\n"},
        {"", "trace: runs\t2\tfalse\t0.25\tAda\t4\t2\n", "trace: file\twritten by run 1\n"},
        {"", "trace: runs\t3\tfalse\t0.25\tAda\t4\t2\n", "trace: file\twritten by run 2\n"},
        {"--fresh", "trace: runs\t1\ttrue\t0.5\tnobody\t0\t-1\n", "trace: file\tnone\n"},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.settings);
        const PlayerRun run = runPlayer(data, std::string(r.options) + " --frames 10 --gfx record " + game);
        ASSERT_EQ(0, run.status) << run.out << run.err;
        EXPECT_EQ("", run.err);
        EXPECT_NE(std::string::npos, run.out.find("zorv_player: data folder " + data)) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(r.settings)) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(r.file)) << run.out;
    }
    // Where they are: the user defaults' file and the game's own file in "files".
    EXPECT_EQ("written by run 1", testfiles::readFileText(data + "/files/save.txt"));
    EXPECT_NE("", testfiles::readFileText(data + "/files/UserDefault.kv"));
}

// Without --data: "<data home>/zorv_player/<game name>", the data home from XDG_DATA_HOME,
// else HOME's .local/share; the same game played again finds its settings there.
TEST(PlayerData, EachGameHasADefaultFolderUnderTheUsersDataFolder) {
    testfiles::TempDir tmp("zv_player_home");
    const std::string game = playertest::writeGame(tmp / "games/My Trial", kSavingGame);
    const std::string xdg = "XDG_DATA_HOME=" + (tmp / "xdg") + " HOME=" + (tmp / "home");
    PlayerRun first = runPlayer("", "--frames 5 --gfx record '" + game + "'", xdg);
    ASSERT_EQ(0, first.status) << first.out << first.err;
    const std::string folder = tmp / "xdg/zorv_player/My_Trial";
    EXPECT_NE(std::string::npos, first.out.find("zorv_player: data folder " + folder + "\n")) << first.out;
    PlayerRun again = runPlayer("", "--frames 5 --gfx record '" + game + "'", xdg);
    EXPECT_NE(std::string::npos, again.out.find("trace: runs\t2\t")) << again.out;
    EXPECT_EQ("written by run 2", testfiles::readFileText(folder + "/files/save.txt"));

    // No XDG_DATA_HOME: HOME's own data folder.
    PlayerRun home = runPlayer("", "--frames 5 --gfx record '" + game + "'", "env -u XDG_DATA_HOME HOME=" + (tmp / "home"));
    ASSERT_EQ(0, home.status) << home.out << home.err;
    EXPECT_NE(std::string::npos, home.out.find("trace: runs\t1\t")) << home.out;
    EXPECT_EQ("written by run 1", testfiles::readFileText(tmp / "home/.local/share/zorv_player/My_Trial/files/save.txt"));
}

// --fresh never empties a folder the player did not make.
TEST(PlayerData, FreshRefusesAFolderThatIsNotTheGamesData) {
    testfiles::TempDir tmp("zv_player_fresh");
    const std::string game = playertest::writeGame(tmp / "game", kSavingGame);
    ASSERT_TRUE(testfiles::writeFileText(tmp / "papers/files/thesis.txt", "years of work"));
    const PlayerRun r = runPlayer(tmp / "papers", "--fresh --frames 5 --gfx record " + game);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("is no data folder of the player")) << r.err;
    EXPECT_EQ("years of work", testfiles::readFileText(tmp / "papers/files/thesis.txt"));
    EXPECT_EQ(std::string::npos, r.out.find("trace: runs")) << r.out;
}

}  // namespace
