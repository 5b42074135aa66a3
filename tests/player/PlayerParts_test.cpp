// The player's own parts: its option checks, the touch file, the screenshot's orientation and
// the application package it makes of a game folder or package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/android/ApkReader.h"
#include "platform/android/java/MotionEventFake.h"
#include "player/DataFolder.h"
#include "player/GameFiles.h"
#include "player/PlayerOptions.h"
#include "player/Screenshot.h"
#include "player/TouchScript.h"
#include "support/PngImage.h"
#include "support/VfsFixtures.h"

namespace {

// Runs the real parser on a list of words. The program name goes in front because the parser is
// given argc and argv as a main function would get them. The argv pointers point into the strings
// of args, so they hold only as long as args does, which covers the call.
bool parse(const std::vector<std::string>& args, PlayerOptions* o, std::string* error) {
    std::vector<const char*> argv = {"zorv_player"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parsePlayerOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Starts with the game as the only argument, so the first checks pin the defaults; the later
// parses reuse the same options object and must overwrite what the earlier ones left.
TEST(PlayerOptions, ValuesInBothFormsAndTheirDefaults) {
    PlayerOptions o;
    std::string error;
    ASSERT_TRUE(parse({"game"}, &o, &error)) << error;
    EXPECT_EQ(180, o.frames);
    EXPECT_EQ(1280, o.width);
    EXPECT_EQ(720, o.height);
    EXPECT_EQ(0, o.grantAfter);
    EXPECT_TRUE(o.gles);

    // Mixes "--name=value" with "--name value". The lone "--" ends the options, which is why
    // "-game-" is taken as the game in spite of its leading dash.
    ASSERT_TRUE(parse({"--frames=30", "--size", "320x200", "--grant-after", "never", "--gfx=record", "--input", "t.txt",
                       "--", "-game-"},
                      &o, &error))
        << error;
    EXPECT_EQ(30, o.frames);
    EXPECT_EQ(320, o.width);
    EXPECT_EQ(200, o.height);
    // "never" is stored as -1, which keeps it apart from the default of 0.
    EXPECT_EQ(-1, o.grantAfter);
    EXPECT_FALSE(o.gles);
    EXPECT_EQ("t.txt", o.input);
    EXPECT_EQ("-game-", o.game);

    EXPECT_FALSE(parse({"a", "b"}, &o, &error));
    EXPECT_NE(std::string::npos, error.find("more than one game")) << error;
}

// Unlike the other options here, --screenshot-at takes two values, a list of frames and a file
// name. With the "=" form the list follows the sign and the file name is still the next argument.
TEST(PlayerOptions, ScreenshotFramesDataFolderAndFresh) {
    PlayerOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--screenshot-at", "30,10,10", "out/shot.png", "--frames", "40", "--data=d", "--fresh", "game"},
                      &o, &error))
        << error;
    // The list comes out sorted and without duplicates: "30,10,10" gives 10 and 30.
    EXPECT_EQ((std::vector<int>{10, 30}), o.screenshotFrames);
    EXPECT_EQ("out/shot.png", o.screenshotAt);
    EXPECT_EQ("d", o.dataDir);
    EXPECT_TRUE(o.fresh);
    ASSERT_TRUE(parse({"--screenshot-at=5", "a.png", "game"}, &o, &error)) << error;
    EXPECT_EQ((std::vector<int>{5}), o.screenshotFrames);
    // The parse before this one set the data folder to "d" and fresh to true in the same object.
    // Finding both at their defaults shows that a parse starts from fresh values and does not add
    // to old ones.
    EXPECT_EQ("", o.dataDir);
    EXPECT_FALSE(o.fresh);

    // The named text must occur somewhere in the error, so a message may say more, but it has to
    // quote the option at fault.
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    // Frames count from 1, so 0 is refused, and one bad entry spoils the whole list. The upper
    // limit is the number of frames of the run: 181 is one past the default 180, and with --frames
    // 20 the list "10,21" fails for its 21 although 10 fits. Plain digits are required here: "+3"
    // fails, while parseBoundedInt accepts "+17".
    const Case cases[] = {
        {{"game", "--screenshot-at", "0,5", "a.png"}, "--screenshot-at '0,5'"},
        {{"game", "--screenshot-at", "1,,2", "a.png"}, "--screenshot-at '1,,2'"},
        {{"game", "--screenshot-at", "+3", "a.png"}, "--screenshot-at '+3'"},
        {{"game", "--screenshot-at", "5"}, "--screenshot-at 5 needs a file name"},
        {{"game", "--screenshot-at"}, "--screenshot-at needs two values"},
        {{"game", "--screenshot-at", "181", "a.png"}, "frame 181 comes after the last of 180 frames"},
        {{"game", "--frames", "20", "--screenshot-at", "10,21", "a.png"}, "frame 21 comes after the last of 20"},
        {{"game", "--gfx", "record", "--screenshot-at", "1", "a.png"}, "--screenshot-at needs --gfx gles"},
        {{"game", "--data"}, "--data needs a value"},
        {{"game", "--data="}, "--data ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_FALSE(parse(c.args, &o, &error));
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
    }
    // The frame number goes in front of a .png ending, whatever its case, and the result ends in
    // lower-case .png. Another ending counts as part of the name, so "x.jpg" at frame 7 becomes
    // "x.jpg-7.png".
    EXPECT_EQ("shot-30.png", screenshotAtFile("shot.png", 30));
    EXPECT_EQ("out/shot-2.png", screenshotAtFile("out/shot", 2));
    EXPECT_EQ("A-1.png", screenshotAtFile("A.PNG", 1));
    EXPECT_EQ("x.jpg-7.png", screenshotAtFile("x.jpg", 7));
}

TEST(DataFolder, AGamesFolderIsNamedAfterIt) {
    testfiles::TempDir tmp;
    ASSERT_TRUE(testfiles::writeFileText(tmp / "My Game!/scripts/main.lua", "--"));
    // The space and the exclamation mark each become an underscore. A slash at the end of the path
    // must not change the name, or the same game would get two data folders.
    EXPECT_EQ("My_Game_", gameDataName(tmp / "My Game!", GameKind::Folder));
    EXPECT_EQ("My_Game_", gameDataName(tmp / "My Game!/", GameKind::Folder));
    EXPECT_EQ("trial", gameDataName("/games/trial.pak", GameKind::Package));
    // A package loses its last extension only, so "trial.v2.pak" keeps ".v2"; a folder keeps its
    // dots, as "trial.d" shows. The /games paths are not created by this test: the name is worked
    // out from the text of the path and the kind passed in.
    EXPECT_EQ("trial.v2", gameDataName("/games/trial.v2.pak", GameKind::Package));
    EXPECT_EQ("trial.d", gameDataName("/games/trial.d", GameKind::Folder));
    // A leading dot is replaced, so the data folder is not a hidden one. The root path has no last
    // part to take a name from and falls back to "game".
    EXPECT_EQ("_hidden", gameDataName("/games/.hidden", GameKind::Folder));
    EXPECT_EQ("game", gameDataName("/", GameKind::Folder));

    // The user's data folder from the environment, as the desktop's conventions have it.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied before the first setenv, because changing the environment may
    // invalidate what getenv returned. After that the two pointers serve only to tell a variable
    // that was unset from one that was empty.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    std::string folder, error;
    // The slash at the end must not be doubled in the joined path.
    setenv("XDG_DATA_HOME", "/data/home/", 1);
    ASSERT_TRUE(defaultDataFolder("demo", &folder, &error)) << error;
    EXPECT_EQ("/data/home/zorv_player/demo", folder);
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, so the folder
    // comes from HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    ASSERT_TRUE(defaultDataFolder("demo", &folder, &error)) << error;
    EXPECT_EQ("/home/someone/.local/share/zorv_player/demo", folder);
    // With neither variable there is nowhere to put the data: the call fails and its error points
    // to the option that names a folder.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_FALSE(defaultDataFolder("demo", &folder, &error));
    EXPECT_NE(std::string::npos, error.find("--data DIR")) << error;
    // Other tests in this process see the same environment, so it is put back. Both variables are
    // unset at this point, so one that was unset at the start needs nothing.
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (savedHome) setenv("HOME", home.c_str(), 1);
}

// A data folder gets its three folders and the player's mark; --fresh empties only a folder
// that carries the mark (or has nothing in it), so a mistyped --data wipes nothing.
TEST(DataFolder, FreshEmptiesOnlyThePlayersOwnFolders) {
    testfiles::TempDir tmp;
    // Neither "a" nor "b" exists yet, so the call has to make the parent folders too.
    const std::string data = tmp / "a/b/data";
    std::string error;
    ASSERT_TRUE(prepareDataFolder(data, false, &error)) << error;
    struct stat st;
    for (const char* sub : {"files", "external", "cache"}) EXPECT_EQ(0, stat((data + "/" + sub).c_str(), &st)) << sub;
    EXPECT_EQ(0, stat((data + "/" + kDataFolderMarker).c_str(), &st));
    // This file stands for a game's settings: it must outlive a plain second prepare and be gone
    // after one with fresh set.
    ASSERT_TRUE(testfiles::writeFileText(data + "/files/UserDefault.kv", "settings"));
    ASSERT_TRUE(prepareDataFolder(data, false, &error)) << error;
    EXPECT_EQ("settings", testfiles::readFileText(data + "/files/UserDefault.kv"));
    // Emptying is allowed because the first call left the mark. The "files" folder is there again
    // afterwards, ready for the next run.
    ASSERT_TRUE(prepareDataFolder(data, true, &error)) << error;
    EXPECT_NE(0, stat((data + "/files/UserDefault.kv").c_str(), &st));
    EXPECT_EQ(0, stat((data + "/files").c_str(), &st));

    const std::string someone = tmp / "someone";
    // This folder has a "files" folder inside, just as a data folder does, but no mark. The layout
    // alone must not be enough to let it be emptied.
    ASSERT_TRUE(testfiles::writeFileText(someone + "/files/thesis.txt", "years of work"));
    EXPECT_FALSE(prepareDataFolder(someone, true, &error));
    EXPECT_NE(std::string::npos, error.find("nothing was removed")) << error;
    EXPECT_EQ("years of work", testfiles::readFileText(someone + "/files/thesis.txt"));
    // Without --fresh such a folder is used as it is.
    ASSERT_TRUE(prepareDataFolder(someone, false, &error)) << error;
    EXPECT_EQ("years of work", testfiles::readFileText(someone + "/files/thesis.txt"));

    // A path that is already taken by an ordinary file is an error even without fresh.
    ASSERT_TRUE(testfiles::writeFileText(tmp / "plain", "a file"));
    EXPECT_FALSE(prepareDataFolder(tmp / "plain", false, &error));
    EXPECT_NE(std::string::npos, error.find("is not a folder")) << error;
}

TEST(PlayerOptions, NumbersAreWholeAndInRange) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The bounds 0 and 100 belong to the range, and 101 is out. The whole text has to be the
    // number: a space on either side, trailing letters, hexadecimal and empty text all fail. The
    // twenty-digit number is too big for an int and must be refused, not wrapped round into the
    // range.
    for (const Case& c : {Case{"17", true, 17}, Case{"+17", true, 17}, Case{"0", true, 0}, Case{"100", true, 100},
                          Case{"101", false, 0}, Case{"-1", false, 0}, Case{" 5", false, 0}, Case{"5 ", false, 0},
                          Case{"5x", false, 0}, Case{"", false, 0}, Case{"0x10", false, 0},
                          Case{"99999999999999999999", false, 0}}) {
        SCOPED_TRACE(c.text);
        int v = -7;
        EXPECT_EQ(c.ok, parseBoundedInt(c.text, 0, 100, &v));
        // The value is compared only after a success; what a failed call leaves in v is not pinned
        // down.
        if (c.ok) {
            EXPECT_EQ(c.value, v);
        }
    }
    int w = 0, h = 0;
    // 8192 is accepted as a width and 8193 is not. A size is stricter than a single number: no
    // plus sign, exactly two parts, and a lower-case x between them.
    EXPECT_TRUE(parseSize("8192x1", &w, &h));
    EXPECT_FALSE(parseSize("8193x1", &w, &h));
    EXPECT_FALSE(parseSize("+640x480", &w, &h));
    EXPECT_FALSE(parseSize("640x480x2", &w, &h));
    EXPECT_FALSE(parseSize("640X480", &w, &h));
}

TEST(TouchScript, LinesBecomeTouchesAndTheFirstBadLineIsNamed) {
    std::vector<ScriptedTouch> touches;
    std::string error;
    // A line holds frame, action, finger, x and y. The comment and the empty line yield no touch,
    // and the carriage return of a Windows line ending is not taken as part of the last number, so
    // three touches come out.
    ASSERT_TRUE(parseTouchScript("# a comment\n\n3 down 1 10.5 20\r\n4 move 1 11 -2\n9 cancel 31 0 0\n", &touches, &error))
        << error;
    ASSERT_EQ(3u, touches.size());
    EXPECT_EQ(3, touches[0].frame);
    EXPECT_EQ(javaside::MotionEventFake::kDown, touches[0].action);
    EXPECT_EQ(1, touches[0].finger);
    // Exact comparison works here because 10.5 and -2 have exact float values.
    EXPECT_EQ(10.5f, touches[0].x);
    EXPECT_EQ(-2.0f, touches[1].y);
    EXPECT_EQ(javaside::MotionEventFake::kCancel, touches[2].action);

    struct Bad {
        const char* text;
        const char* error;
    };
    for (const Bad& b : {Bad{"0 down 0 1 2", "line 1: frame '0'"}, Bad{"1 tap 0 1 2", "line 1: action 'tap'"},
                         Bad{"1 up 32 1 2", "line 1: finger '32'"}, Bad{"1 up 0 1", "line 1: expected"},
                         Bad{"1 up 0 1 2 3", "line 1: expected"}, Bad{"\n1 up 0 nan 2", "line 2: position"},
                         Bad{"1 up 0 1e9 2", "line 1: position"}}) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(parseTouchScript(b.text, &touches, &error));
        EXPECT_NE(std::string::npos, error.find(b.error)) << error;
    }
}

TEST(Screenshot, TheBottomRowFirstPixelsAreWrittenTopRowFirst) {
    // Small enough to write out by hand: 3 by 2 pixels of four bytes each make 24 bytes.
    const int w = 3, h = 2;
    // Bottom row red, top row blue, as a device reads them back.
    std::vector<uint8_t> rgba = {255, 0, 0, 10, 255, 0, 0, 10, 255, 0, 0, 10, 0, 0, 255, 20, 0, 0, 255, 20, 0, 0, 255, 20};
    testfiles::TempDir tmp;
    std::string error;
    ASSERT_TRUE(writeScreenshotPng(tmp / "s.png", w, h, rgba, &error)) << error;
    testimg::Image image;
    ASSERT_TRUE(testimg::readPng(tmp / "s.png", image));
    ASSERT_EQ(w, image.width);
    ASSERT_EQ(h, image.height);
    // Row 0 of the picture is the second row of the buffer. Without the flip this pixel would be
    // red and its blue channel 0.
    EXPECT_EQ(255, image.at(0, 0)[2]) << "the top row is blue";
    EXPECT_EQ(255, image.at(2, 1)[0]) << "the bottom row is red";
    // The buffer has alpha 10 here. The writer has to replace it with 255, or the picture would
    // look almost transparent in a viewer.
    EXPECT_EQ(255, image.at(1, 1)[3]) << "a screen has no transparency";

    // Five bytes are too few for the 24 that the size asks for, so the call must fail before it
    // reads past the end. The next call fails because the writer does not make missing folders.
    EXPECT_FALSE(writeScreenshotPng(tmp / "short.png", w, h, std::vector<uint8_t>(5), &error));
    EXPECT_FALSE(writeScreenshotPng(tmp / "no/such/folder.png", w, h, rgba, &error));
}

std::string apkText(const char* name) {
    ApkFile* f = apkOpen(name);
    if (!f) return "<none>";
    std::string text(static_cast<std::size_t>(apkSize(f)), '\0');
    apkRead(f, &text[0], text.size());
    apkClose(f);
    return text;
}

TEST(GameFiles, AFolderOrAPackageBecomesTheApplicationPackage) {
    testfiles::TempDir tmp;
    const std::string folder = tmp / "game";
    ASSERT_TRUE(testfiles::writeFileText(folder + "/engine.ini", "[system]\n"));
    ASSERT_TRUE(testfiles::writeFileText(folder + "/scripts/main.lua", "-- main"));
    // An empty file still counts as a game file. The package below leaves it out, hence 3 files
    // from the folder and 2 from the package.
    ASSERT_TRUE(testfiles::writeFileText(folder + "/empty.txt", ""));
    const std::string pak = tmp / "game.data";
    // One entry is stored plain and one in LZ4 chunks, so the checks below also show that packed
    // entries arrive unpacked.
    ASSERT_TRUE(vfstest::writeVfsPackage(pak, {{"engine.ini", testfiles::bytesOf("[system]\n"), vfstest::kCodecPlain},
                                               {"scripts/main.lua", testfiles::bytesOf("-- main"), vfstest::kCodecLz4Chunked}}));
    // The kind is judged by content: this text file stays unknown in spite of its .pak ending,
    // while the real package above is recognised under the name "game.data".
    ASSERT_TRUE(testfiles::writeFileText(tmp / "notes.pak", "just text"));

    EXPECT_EQ(GameKind::Folder, examineGame(folder));
    EXPECT_EQ(GameKind::Package, examineGame(pak));
    EXPECT_EQ(GameKind::Unknown, examineGame(tmp / "notes.pak"));
    EXPECT_EQ(GameKind::Missing, examineGame(tmp / "nothing"));

    for (const auto& game : {std::make_pair(folder, GameKind::Folder), std::make_pair(pak, GameKind::Package)}) {
        SCOPED_TRACE(game.first);
        const std::string zip = tmp / "app.apk";
        int files = 0;
        std::string error;
        ASSERT_TRUE(writeApplicationPackage(game.first, game.second, zip, &files, &error)) << error;
        // The package path is state shared by the whole process. It is cleared at the end of each
        // round, before the same file is written again and before the temporary folder goes away.
        ASSERT_TRUE(apkSetPackagePath(zip.c_str()));
        EXPECT_EQ("[system]\n", apkText("assets/engine.ini"));
        EXPECT_EQ("-- main", apkText("assets/scripts/main.lua"));
        EXPECT_EQ(game.second == GameKind::Folder ? 3 : 2, files);
        apkSetPackagePath(nullptr);
    }
}

TEST(GameFiles, TheDesktopStandInsFillWhatTheGameDoesNotCarry) {
    testfiles::TempDir tmp;
    const std::string folder = tmp / "game";
    ASSERT_TRUE(testfiles::writeFileText(folder + "/scripts/main.lua", "-- main"));
    ASSERT_TRUE(testfiles::writeFileText(folder + "/assets/fonts/own.ttf", "the game's"));
    const std::string standIns = tmp / "stand-ins";
    ASSERT_TRUE(testfiles::writeFileText(standIns + "/assets/fonts/DroidSansFallback.ttf", "desktop font"));
    // The same name as a file of the game but with other text, so the check below can tell which
    // of the two was packed.
    ASSERT_TRUE(testfiles::writeFileText(standIns + "/assets/fonts/own.ttf", "desktop copy"));

    const std::string zip = tmp / "app.apk";
    int files = 0;
    std::string error;
    ASSERT_TRUE(writeApplicationPackage(folder, GameKind::Folder, zip, &files, &error, standIns)) << error;
    ASSERT_TRUE(apkSetPackagePath(zip.c_str()));
    // Game files of the names the engine asks for: "assets/fonts/..." is read from the
    // package as "assets/" + that name.
    EXPECT_EQ("desktop font", apkText("assets/assets/fonts/DroidSansFallback.ttf"));
    EXPECT_EQ("the game's", apkText("assets/assets/fonts/own.ttf"));
    EXPECT_EQ("-- main", apkText("assets/scripts/main.lua"));
    EXPECT_EQ(2, files);  // the game's files only
    apkSetPackagePath(nullptr);
}

// A game's fonts/DroidSansFallback.ttf (the package's assets/fonts/...) is the font the
// labels read, from a folder and from a package alike; the desktop's is not added then.
TEST(GameFiles, TheGamesOwnFontWinsOverTheDesktops) {
    testfiles::TempDir tmp;
    const std::string folder = tmp / "game";
    ASSERT_TRUE(testfiles::writeFileText(folder + "/scripts/main.lua", "-- main"));
    ASSERT_TRUE(testfiles::writeFileText(folder + "/fonts/DroidSansFallback.ttf", "the game's font"));
    const std::string standIns = tmp / "stand-ins";
    ASSERT_TRUE(testfiles::writeFileText(standIns + "/assets/fonts/DroidSansFallback.ttf", "desktop font"));
    const std::string pak = tmp / "game.pak";
    // The font is the compressed entry here, so its unpacked bytes have to turn up under both
    // names.
    ASSERT_TRUE(vfstest::writeVfsPackage(pak, {{"scripts/main.lua", testfiles::bytesOf("-- main"), vfstest::kCodecPlain},
                                               {"fonts/DroidSansFallback.ttf", testfiles::bytesOf("the game's font"),
                                                vfstest::kCodecLz4Chunked}}));

    for (const auto& game : {std::make_pair(folder, GameKind::Folder), std::make_pair(pak, GameKind::Package)}) {
        SCOPED_TRACE(game.first);
        const std::string zip = tmp / "app.apk";
        int files = 0;
        std::string error;
        ASSERT_TRUE(writeApplicationPackage(game.first, game.second, zip, &files, &error, standIns)) << error;
        ASSERT_TRUE(apkSetPackagePath(zip.c_str()));
        // The engine's name for the label font, "assets/fonts/...", gets "assets/" in front, which
        // gives the doubled folder. The game's font must be found there and, on the next line,
        // under its own path as well.
        EXPECT_EQ("the game's font", apkText("assets/assets/fonts/DroidSansFallback.ttf"));
        EXPECT_EQ("the game's font", apkText("assets/fonts/DroidSansFallback.ttf"));
        EXPECT_EQ(2, files);
        apkSetPackagePath(nullptr);
    }
}

}  // namespace
