/*
 * Runs the player inside the test process and records its behaviour as one list of text lines. The
 * log and trace listeners append to the same static timeline as their calls arrive, so find, count
 * and frameOf can check order across both sources. A test writes a game with writeGameApk, then
 * calls start, startRenders and frames in that order.
 */
#include "support/PlayerLifeFixture.h"

#include <algorithm>

#include "host/player/JniEntry.h"
#include "host/player/PlayerProcess.h"
#include "library/Subsystems.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "support/VfsFixtures.h"

namespace lifetest {

// Static because the listeners are plain functions with no fixture to reach; it outlives a test,
// so SetUp clears it.
std::vector<std::string> PlayerLifeTest::timeline;

namespace {

const char kMainLua[] = R"(
local updates = 0
local function trace(...) log("trace", ...) end
function main() trace("main") end
function onEnterFirstLevel() trace("onEnterFirstLevel") end
function Update() updates = updates + 1; trace("Update", updates) end
function Deactive() trace("Deactive") end
function BeforeActive() trace("BeforeActive") end
function onResize() trace("onResize") end
function Stop() trace("Stop") end
function echo(text) trace("echo", text); return #text end
)";

std::string normalised(const std::string& text) {
    std::string s = text;
    // 11 is the length of the tag; a shorter text simply compares unequal and stays whole.
    if (s.compare(0, 11, "[LUA-print]") == 0) s = s.substr(11);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

void onLog(const android::LogEntry& entry) { PlayerLifeTest::timeline.push_back(normalised(entry.text)); }
void onTrace(const std::string& line) { PlayerLifeTest::timeline.push_back(line); }

}  // namespace

std::vector<GameFile> standardGame() {
    return {
        {"engine.ini", "[system]\nlog=0\nformat=etc\n"},
        {"DataMini/mainData", "level data\n"},
        {"scripts/main.lua", kMainLua},
    };
}

std::vector<GameFile> withFile(std::vector<GameFile> game, const std::string& name, const std::string& bytes) {
    // Dropping the old entry first keeps the name from appearing twice; a replacement moves to the
    // end of the list.
    game.erase(std::remove_if(game.begin(), game.end(), [&](const GameFile& f) { return f.name == name; }), game.end());
    if (!bytes.empty()) game.push_back({name, bytes});
    return game;
}

std::string writeGameApk(const testfiles::TempDir& dir, const std::vector<GameFile>& game) {
    std::vector<vfstest::ZipFixtureEntry> entries;
    for (const GameFile& f : game) entries.push_back({"assets/" + f.name, testfiles::bytesOf(f.bytes), false});
    const std::string path = dir / "game.apk";
    EXPECT_TRUE(vfstest::writeZipFile(path, entries));
    return path;
}

// This also turns the trace off and drops its listener, so a test that calls it midway gets no
// more trace lines until it sets both again.
void resetPlayerWorld() {
    ResetPlayerProcess();
    rt::SetGfxDeviceFactory(nullptr);
    rt::SetPlayerTraceEnabled(false);
    rt::SetPlayerTraceListener(nullptr);
    rt::ResetPlayerJavaInfo();
}

void PlayerLifeTest::SetUp() {
    jnitest::JavaWorldTest::SetUp();
    resetPlayerWorld();
    installSubsystems();
    useScratchFolders();
    timeline.clear();
    rt::SetPlayerTraceEnabled(true);
    rt::SetPlayerTraceListener(onTrace);
    android::setLogListener(onLog);
    activity.reset(new javaside::PlayerActivityFake(*world, env));
}

void PlayerLifeTest::useScratchFolders() {
    rt::PlayerJavaInfo info;
    info.filesDir = tmp.path();
    rt::SetPlayerJavaInfo(info);
}

void PlayerLifeTest::TearDown() {
    android::setLogListener(nullptr);
    rt::ReleasePlayerObject(env);
    resetPlayerWorld();
    activity.reset();
    rt::SetJavaVM(nullptr);
    jnitest::JavaWorldTest::TearDown();
}

void PlayerLifeTest::start(const std::string& apk, int width, int height) {
    world->player().setScreenSize(width, height);
    // A failed ASSERT leaves only start, not the test: the activity calls below are skipped and
    // the test body goes on.
    ASSERT_EQ(JNI_VERSION_1_6, activity->loadLibrary(JNI_OnLoad));
    activity->onCreate(apk);
    activity->onSurfaceChanged(width, height);
    activity->onResume();
}

void PlayerLifeTest::startRenders() {
    EXPECT_TRUE(activity->drawFrame());
    EXPECT_TRUE(activity->drawFrame());
}

void PlayerLifeTest::frames(int count) {
    for (int i = 0; i < count; ++i) EXPECT_TRUE(activity->drawFrame());
}

// Matches substrings, so "trace Update 1" also finds "trace Update 10". A negative `from` counts
// as 0, so passing on the -1 of a failed find searches from the top.
int PlayerLifeTest::find(const std::string& needle, int from) const {
    for (int i = std::max(from, 0); i < static_cast<int>(timeline.size()); ++i)
        if (timeline[i].find(needle) != std::string::npos) return i;
    return -1;
}

int PlayerLifeTest::count(const std::string& needle) const {
    int n = 0;
    for (const std::string& line : timeline)
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

// The entry at `index` is itself left out: with a frame message at entry 0, index 0 gives 0 and
// index 1 gives 1.
int PlayerLifeTest::frameOf(int index) const {
    int n = 0;
    for (int i = 0; i < index && i < static_cast<int>(timeline.size()); ++i)
        if (timeline[i] == "onPalyerMessage(3, 0, 0)") ++n;
    return n;
}

}  // namespace lifetest
