// test-labels: tsan
// Application, AsyncOperation, Resources and SystemInfo from scripts, in the full Lua state,
// over the runtime's preload thread: asynchronous level loads and their completions on the
// main thread, operations read after completion, resources found by name, hash and type in
// a game's main data, asynchronous resource loads and main-data reloads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/FileNameHash.h"
#include "platform/android/ApkReader.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/runtime/app/Application.h"
#include "platform/runtime/app/BuildSettings.h"
#include "platform/runtime/app/GlobalManagers.h"
#include "platform/runtime/app/LevelLoading.h"
#include "platform/runtime/app/PreloadManager.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/TagManager.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "support/SerializedFileWriter.h"
#include "support/TbxStateFixture.h"
#include "support/TestFiles.h"
#include "support/VfsFixtures.h"

namespace {

// Exercises level loading, resource loading and device queries through Lua, with real background
// loads behind them. A test starts an operation in a chunk, finishes it with complete() or by
// stepping frames, then reads Lua globals, native managers, the player trace or the log. Tests
// that need files call mountGame() first; the others rely on the levels set in SetUp. The two
// variables here are file-wide because the level builder and the Lua C function are plain
// functions that cannot see the fixture. Much of the state touched belongs to the process, so
// TearDown drains the operations and then puts it back.
std::thread::id s_mainThread;
// Names in the order the levels were built, cleared in SetUp. It shows both that a load happened
// and that a refused one did not.
std::vector<std::string> s_levelsBuilt;

// Callable from Lua without arguments; pushes one boolean, and the 1 is the number of results. A
// completion function calls it to record the thread it runs on.
int onMainThread(lua_State* L) {
    lua_pushboolean(L, std::this_thread::get_id() == s_mainThread);
    return 1;
}

// Each level gets one object named after it, so a test sees which level is in place.
void buildLevel(const rt::LevelInfo& level) {
    // Recorded before the object is made, so the list follows the order in which the runtime asks
    // for levels.
    s_levelsBuilt.push_back(level.name);
    rt::GameObject::Create("level " + level.name);
}

using serfix::fixtureObject;
using serfix::namedAssetBytes;

// Makes the content of a build settings object for a fixture file, by writing real settings and
// copying the bytes into the type the file writer takes.
serfix::Bytes levels(const std::vector<std::string>& names) {
    rt::BuildSettings s;
    s.levels = names;
    const std::vector<uint8_t> bytes = s.Write();
    return serfix::Bytes(bytes.begin(), bytes.end());
}

// Counts the Lua functions that native code currently holds through the tolua registry table. A
// pending callback adds one and its release takes one away, so comparing with the count taken
// before shows a leaked handle or one released too early.
const char* const kHelpers = R"(
function functionCount()
    local n = 0
    for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end
    return n
end
)";

class TbxApplicationTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        TbxStateTest::SetUp();
        // gtest calls SetUp on the thread that also runs the test body and its frame steps, so
        // this is the thread completions are expected on.
        s_mainThread = std::this_thread::get_id();
        s_levelsBuilt.clear();
        lua_register(L, "onMainThread", onMainThread);
        ASSERT_EQ(run(kHelpers), "");
        rt::BuildSettings settings;
        // Position is the level's index: Main 0, Battle 1, Shop 2. The test that loads Battle
        // expects loaded level 1 and a trace line with that number.
        settings.levels = {"Main", "Battle", "Shop"};
        rt::SetBuildSettings(settings);
        // The runtime calls this function to fill a level, so no level files are needed and the
        // result can be found by object name.
        rt::SetLevelBuilder(buildLevel);
        rt::SetPlayerTraceEnabled(true);
        // traced() searches the whole trace, so lines left by an earlier test would make its
        // checks pass wrongly.
        rt::ClearPlayerTrace();
    }
    void TearDown() override {
        // Nothing of this test may complete in the next one's Lua state.
        rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        // Closes this test's Lua side before the count below. Script values such as a global op
        // still hold operations, and the count can reach zero only after they are gone.
        TbxStateTest::TearDown();
        EXPECT_EQ(rt::AsyncOperation::GetLiveCount(), 0);
        // From here on, process-wide state goes back to its defaults so the next test does not
        // inherit this one's levels, paths or loaded assets.
        rt::ResetBuildSettings();
        rt::ResetLevelLoading();
        rt::ResetApplication();
        rt::UnloadAllLoadedAssets();
        rt::GetPersistentManager().UnloadNonDirtyStreams();
        static const uint8_t kEmpty[4] = {0, 0, 0, 0};
        // The resource manager outlives the test, so the names indexed by mountGame() are replaced
        // here; otherwise a later test could look up files that are no longer mounted.
        rt::GetResourceManager().TransferContainer(kEmpty, 4, rt::GetPersistentManager());
        // Drops the mount of the temporary game folder while the folder object still exists: a
        // fixture's members are destroyed only after TearDown.
        vfsInit(&vfsTable3D);
        rt::ResetPlayerJavaInfo();
        apkSetPackagePath(nullptr);
        rt::SetPlayerTraceEnabled(false);
    }

    // Blocks until no operation is pending and runs completion functions on the calling thread as
    // well: the unload test reads its counter right afterwards, without a frame in between.
    void complete() { rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete(); }

    // Compares whole lines, not parts. It works only while the trace is switched on, as SetUp
    // does.
    bool traced(const std::string& line) const {
        for (const std::string& l : rt::GetPlayerTrace())
            if (l == line) return true;
        return false;
    }

    // A game folder mounted in the 3D search table with "mainData" (the container, a
    // material, a texture, an object of a class no reader has, and the levels) and
    // "reload.data" (another container and other levels).
    void mountGame() {
        // Static, so the readers are installed once per process however many tests mount the game.
        static bool installed = false;
        if (!installed) InstallSerializedFileReading();
        installed = true;
        // An entry is a name, a file and an object id inside that file. Two entries are traps: id
        // 4 exists but has a class without a reader, and id 99 has no object at all. Both names
        // are in the index and still load as nil.
        const serfix::Bytes container = serfix::buildContainerBytes({{"ui/panel", "mainData", 2},
                                                                     {"ui/icon", "mainData", 3},
                                                                     {"sound/click", "mainData", 4},
                                                                     {"gone/away", "mainData", 99}});
        // The fatal checks in this helper end only the helper itself, and gtest allows them only
        // in functions that return void.
        ASSERT_FALSE(game.write("mainData", "").empty());
        // The ids have to match the container above: 2 is the panel, of class 21, seen in Lua as a
        // Material, and 3 is the icon, of class 28, a Texture2D.
        ASSERT_TRUE(testfiles::writeFileBytes(
            game / "mainData",
            serfix::buildSerializedFile({fixtureObject(1, rt::kClassResourceManagerData, container),
                                         fixtureObject(2, 21, namedAssetBytes("panel")),
                                         fixtureObject(3, 28, namedAssetBytes("icon")),
                                         fixtureObject(4, 999, namedAssetBytes("click")),
                                         fixtureObject(5, rt::kClassBuildSettingsData, levels({"Main", "Battle"}))})));
        // Shares no name with the first container, so after a reload it is plain which of the two
        // is in force.
        const serfix::Bytes later = serfix::buildContainerBytes({{"late/thing", "reload.data", 2}});
        ASSERT_TRUE(testfiles::writeFileBytes(
            game / "reload.data",
            serfix::buildSerializedFile({fixtureObject(1, rt::kClassResourceManagerData, later),
                                         fixtureObject(2, 21, namedAssetBytes("late")),
                                         fixtureObject(3, rt::kClassBuildSettingsData, levels({"Main", "Arena"}))})));
        ASSERT_EQ(vfsMount(&vfsTable3D, game.pathWithSlash().c_str(), true, "", false, false), 1);
        // Loads the container and the build settings from the file. The levels from SetUp are
        // replaced, so tests that mount the game have only Main and Battle.
        ASSERT_TRUE(rt::LoadGlobalManagersOfMainData("mainData"));
    }

    // A fresh folder for this test's files; the package used in the path test is written here too.
    testfiles::TempDir game{"zv_tbxapp"};
};

TEST_F(TbxApplicationTest, ALevelLoadCallsItsFunctionOnceOnTheMainThreadAndLetsItGo) {
    rt::GameObject::Create("old level object");
    // This flag exempts an object from the clearing a non-additive load does. The object above it
    // lacks the flag and must disappear.
    rt::GameObject::Create("kept")->SetDontDestroyOnLoad(true);
    // op is a global the completion function reads. That works because the load returns before the
    // function can run, which the assertion on calls == 0 confirms. One function more is held
    // while the load is pending.
    ASSERT_EQ(run(R"(
        before = functionCount()
        calls, mainThread = 0, nil
        op = Application.LoadLevelAsync("Battle", function()
            calls = calls + 1
            mainThread = onMainThread()
            seenDone = op.isDone
        end)
        assert(tolua.type(op) == "AsyncOperation", tolua.type(op))
        assert(calls == 0 and functionCount() == before + 1)
    )"), "");
    complete();
    EXPECT_EQ(s_levelsBuilt, std::vector<std::string>{"Battle"});
    // The index of Battle in the list from SetUp, not a count of loads.
    EXPECT_EQ(rt::GetLoadedLevel(), 1);
    EXPECT_EQ(rt::GameObject::Find("old level object"), nullptr);  // the old level went
    EXPECT_NE(rt::GameObject::Find("kept"), nullptr);
    EXPECT_NE(rt::GameObject::Find("level Battle"), nullptr);
    // Further frames after completion, so a function called again by a later frame would show as
    // calls above 1.
    for (int i = 0; i < 3; ++i) rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(run(R"(
        assert(calls == 1, calls)
        assert(mainThread == true)
        assert(seenDone == true)                      -- done before its function runs
        assert(functionCount() == before, "the handle is released")
        assert(op.isDone == true and op.progress == 1)
    )"), "");
    EXPECT_TRUE(traced("runtime: load level 1 asynchronously"));
}

TEST_F(TbxApplicationTest, AnAdditiveLoadKeepsTheLevelAndFramesCompleteIt) {
    rt::GameObject::Create("here before");
    // The third argument makes the load additive, which is why the earlier object survives. The
    // priority is written and read back while the operation may still be pending.
    ASSERT_EQ(run(R"(
        done = 0
        op = Application.LoadLevelAsync("Shop", function() done = done + 1 end, true, false)
        op.priority = 3
        assert(op.priority == 3)
    )"), "");
    // Frames complete it once the preload thread has done its part.
    for (int i = 0; i < 2000 && eval("done") == "0"; ++i) {
        // eval returns text, so the loop compares with "0". It stops as soon as the completion has
        // run and gives up after 2000 rounds.
        rt::PlayerLoopStep(1.0f / 60);
        // Gives the preload thread time to work between frames. At 200 microseconds a round, the
        // loop sleeps at least 0.4 seconds before it gives up.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(eval("done"), "1");
    EXPECT_NE(rt::GameObject::Find("here before"), nullptr);
    EXPECT_NE(rt::GameObject::Find("level Shop"), nullptr);
    // The second flag: the next frame does not go on before the level is in place.
    ASSERT_EQ(run(R"(op2 = Application.LoadLevelAsync(0, nil, false, true))"), "");  // 0 names the level "0"
    // No level is called "0", so nothing is returned and op2 becomes nil. The number was taken as
    // a name, not as the index of Main.
    EXPECT_EQ(eval("op2"), "nil");
    ASSERT_EQ(run(R"(op2 = Application.LoadLevelAsync("Main", nil, false, true))"), "");
    // Exactly one frame. In the loop above the number of frames depended on the preload thread;
    // with the fourth argument true this one has to wait for it.
    rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(eval("op2.isDone"), "true");
    // Also proves that the request for "0" built nothing.
    EXPECT_EQ(s_levelsBuilt, (std::vector<std::string>{"Shop", "Main"}));
}

TEST_F(TbxApplicationTest, AMissingLevelReturnsNothingAndKeepsNoFunction) {
    // A refused load must drop the function it was given, or a handle would leak with each wrong
    // name. An unknown level returns no value, not even nil, while wrong argument types raise; in
    // both cases the number of held functions is unchanged. The callbacks that raise would expose
    // a call that should not happen.
    EXPECT_EQ(run(R"(
        local before = functionCount()
        assert(count(Application.LoadLevelAsync("NoSuchLevel", function() error("never") end)) == 0)
        assert(count(Application.LoadLevelAsync(1, function() end)) == 0)   -- the level named "1"
        assert(count(Application.LoadLevelAsync("", function() end)) == 0)
        assert(functionCount() == before, functionCount() - before)
        -- Wrong arguments raise the binding's error and keep nothing either.
        assert(errorOf(Application.LoadLevelAsync, {}, function() end) ==
               "ferror in function 'Application_USER_LoadLevelAsync'.")
        assert(errorOf(Application.LoadLevelAsync) == "ferror in function 'Application_USER_LoadLevelAsync'.")
        assert(errorOf(Application.LoadLevelAsync, "Battle", function() end, "yes") ==
               "ferror in function 'Application_USER_LoadLevelAsync'.")
        assert(functionCount() == before)
    )"), "");
    // Had a refused request been queued after all, it would finish here and show up in the list.
    complete();
    EXPECT_TRUE(s_levelsBuilt.empty());
}

TEST_F(TbxApplicationTest, AnOperationHeldByAScriptOutlivesItsCompletion) {
    // held keeps the first operation reachable from Lua; the second result is dropped at once.
    // Collecting before the loads finish checks that losing the Lua value does not disturb an
    // operation still in progress.
    ASSERT_EQ(run(R"(
        held = Application.LoadLevelAsync("Battle", nil)
        Application.LoadLevelAsync("Shop", nil)       -- nobody keeps this one
        collectgarbage("collect")
    )"), "");
    complete();
    for (int i = 0; i < 3; ++i) rt::PlayerLoopStep(1.0f / 60);
    // The preload manager let go of both; the script's value still holds its operation.
    EXPECT_EQ(rt::AsyncOperation::GetLiveCount(), 1);
    // The finished operation can still be read and even written, since the script's value shares
    // its ownership. Setting held to nil removes the last owner, and the collections let it go.
    EXPECT_EQ(run(R"(
        collectgarbage("collect")
        assert(held.isDone == true)
        assert(held.progress == 1)
        assert(held.priority == 0)
        held.priority = 4
        assert(held.priority == 4)
        held = nil
        collectgarbage("collect")
        collectgarbage("collect")
    )"), "");
    // Checked inside the test so the release is credited to the collector; TearDown would reach
    // zero as well, by closing the Lua state.
    EXPECT_EQ(rt::AsyncOperation::GetLiveCount(), 0);
}

TEST_F(TbxApplicationTest, ACompletionWhoseFunctionRaisesStillLetsItGo) {
    // The error is raised inside the completion, long after this chunk has returned, so run() does
    // not report it.
    ASSERT_EQ(run(R"(
        before = functionCount()
        ran = 0
        Application.LoadLevelAsync("Battle", function() ran = ran + 1; error("boom in the completion") end)
        assert(functionCount() == before + 1)
    )"), "");
    complete();
    rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(eval("ran"), "1");
    // The handle has to be released on the error path too, or a failing callback would stay
    // registered.
    EXPECT_EQ(eval("functionCount() == before"), "true");
    EXPECT_EQ(s_levelsBuilt, std::vector<std::string>{"Battle"});
}

TEST_F(TbxApplicationTest, OperationMembersCheckTheirReceiver) {
    // Getters and setters are taken straight from the class tables so that a wrong receiver gets
    // through to them. They differ: on another object isDone and priority return nothing, while
    // progress and the priority setter raise. For nil, the three getters return nothing and the
    // setter is ignored. The last load is left pending and TearDown completes it.
    EXPECT_EQ(run(R"(
        local get, set = rawget(AsyncOperation, ".get"), rawget(AsyncOperation, ".set")
        local go = GameObject.New("not an operation")
        assert(count(get.isDone(go)) == 0)
        assert(count(get.priority(go)) == 0)
        assert(errorOf(get.progress, go) == "ferror in function 'AsyncOperation_Get_USER_PropProgress'.")
        assert(errorOf(set.priority, go, 1) == "ferror in function 'AsyncOperation_Set_USER_PropPriority'.")
        for _, f in ipairs({get.isDone, get.priority, get.progress}) do assert(count(f(nil)) == 0) end
        set.priority(nil, 5)
        local op = Application.LoadLevelAsync("Main", nil)
        assert(errorOf(set.priority, op, "high") == "ferror in function 'AsyncOperation_Set_USER_PropPriority'.")
    )"), "");
}

TEST_F(TbxApplicationTest, PathsVersionAndScreenshots) {
    rt::PlayerJavaInfo info;
    info.filesDir = "/data/files";
    info.cacheDir = "/data/cache";
    rt::SetPlayerJavaInfo(info);
    // Writes an actual zip with one asset, because apkSetPackagePath has to accept the path before
    // dataPath can report it.
    ASSERT_TRUE(vfstest::writeZipFile(game / "game.apk", {{"assets/a.txt", vfstest::patternBytes(10, 1), false}}));
    ASSERT_TRUE(apkSetPackagePath((game / "game.apk").c_str()));
    const std::string apk = game / "game.apk";
    EXPECT_EQ(eval("Application.dataPath"), apk);
    EXPECT_EQ(eval("Application.persistentDataPath"), "/data/files");
    EXPECT_EQ(eval("Application.temporaryCachePath"), "/data/cache");
    // The asset path is the package path with a suffix, not a folder on disk.
    EXPECT_EQ(eval("Application.streamingAssetsPath"), apk + "!/assets");
    EXPECT_EQ(eval("Application.engineVersion"), "60");

    EXPECT_EQ(run(R"(Application.CaptureScreenshot("shot.png") Application.CaptureScreenshot("/tmp/x.png", 2))"), "");
    // Requests only queue up; the next frame carries them out, which is why the count falls from 2
    // to 0.
    EXPECT_EQ(rt::GetPendingScreenshotCount(), 2);
    rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(rt::GetPendingScreenshotCount(), 0);
    // A relative name is placed in the files directory, giving /data/files/shot.png, and an
    // omitted size is passed on as 0. The absolute path in the next check is kept as given.
    EXPECT_TRUE(traced("runtime: screenshot /data/files/shot.png x0"));
    EXPECT_TRUE(traced("runtime: screenshot /tmp/x.png x2"));
    EXPECT_EQ(eval("errorOf(Application.CaptureScreenshot, {})"),
              "ferror in function 'Application_USER_CaptureScreenshot'.");
    EXPECT_EQ(eval("errorOf(Application.CaptureScreenshot, 'a', 'b')"),
              "ferror in function 'Application_USER_CaptureScreenshot'.");
}

TEST_F(TbxApplicationTest, ResourcesAreFoundByNameHashAndType) {
    mountGame();
    // Load also accepts the hash of a name. The hashes are computed natively and spliced into the
    // Lua source as numbers, which is why the raw string is broken in two places.
    const std::string panelHash = std::to_string(hashFileName("ui/panel"));
    const std::string iconHash = std::to_string(hashFileName("UI/ICON"));  // names fold to lower case
    // The number of returned values matters. A failed lookup by name alone returns one nil, but
    // with a type name it returns nothing. The type has to be the asset's own class: "Texture"
    // does not match a Texture2D. Repeated loads give the same Lua value, whatever the letter case
    // or the form of the key.
    EXPECT_EQ(run(R"(
        local panel = Resources.Load("ui/panel")
        assert(tolua.type(panel) == "ZVNEngine.Material", tolua.type(panel))
        assert(panel.name == "panel")
        assert(rawequal(Resources.Load()" + panelHash + R"(), panel))
        assert(rawequal(Resources.Load("UI/Panel", "Material"), panel))
        assert(count(Resources.Load("ui/panel", "Texture2D")) == 0)      -- another class: nothing
        assert(count(Resources.Load("ui/panel", "NoSuchClass")) == 0)
        local icon = Resources.Load()" + iconHash + R"(, "Texture2D")
        assert(tolua.type(icon) == "ZVNEngine.Texture2D" and icon.name == "icon")
        assert(count(Resources.Load("ui/icon", "Texture")) == 0)         -- the class itself, not a base
        -- Not in the index, or not loadable: nil; asked with a type name: nothing.
        for _, name in ipairs({"not/there", "sound/click", "gone/away", ""}) do
            local n, v = count(Resources.Load(name)), Resources.Load(name)
            assert(n == 1 and v == nil, name)
            assert(count(Resources.Load(name, "Material")) == 0, name)
        end
        assert(count(Resources.Load()) == 1 and Resources.Load() == nil)
        assert(errorOf(Resources.Load, {}) == "ferror in function 'Resources_USER_Load'.")
        assert(errorOf(Resources.Load, "ui/panel", 21) == "ferror in function 'Resources_USER_Load'.")
        assert(errorOf(Resources.Load, "ui/panel", "Material", 1) == "ferror in function 'Resources_USER_Load'.")
    )"), "");
    // Two, despite the many calls: repeated loads reuse the panel and the icon, and failed ones
    // leave nothing behind.
    EXPECT_EQ(rt::GetLoadedAssetCount(), 2);
    // unloadStreams: the persistent manager closes the files it has open.
    const int index = rt::GetPersistentManager().InsertPathName("mainData", false);
    // Guards the lookups by index below. The file is known to the manager already, and it must
    // still be open here for its closing to prove anything.
    ASSERT_GE(index, 0);
    EXPECT_NE(rt::GetPersistentManager().GetLoadedFile(index), nullptr);
    // The third argument closes the streams even though the panel is already in memory and needs
    // no reading.
    EXPECT_EQ(run(R"(assert(Resources.Load("ui/panel", "Material", true) ~= nil))"), "");
    EXPECT_EQ(rt::GetPersistentManager().GetLoadedFile(index), nullptr);
}

TEST_F(TbxApplicationTest, LoadAsyncReturnsTheHashAndCallsBackOnce) {
    mountGame();
    // Only the first request leaves a function registered. Empty, zero, missing and unknown names
    // return nothing and drop theirs, and a call with a third argument still loads but ignores the
    // function. The count therefore stays at before + 1 through both checks.
    ASSERT_EQ(run(R"(
        before = functionCount()
        calls = 0
        h = Resources.LoadAsync("ui/icon", function() calls = calls + 1 end)
        assert(count(Resources.LoadAsync("")) == 0)
        assert(count(Resources.LoadAsync(0, function() end)) == 0)
        assert(count(Resources.LoadAsync("not/there", function() end)) == 0)
        assert(count(Resources.LoadAsync()) == 0)
        assert(errorOf(Resources.LoadAsync, true) == "ferror in function 'Resources_USER_LoadAsync'.")
        assert(functionCount() == before + 1)
        -- Without a function, or with more than two arguments, nothing is called.
        assert(Resources.LoadAsync("ui/panel") ~= nil)
        assert(Resources.LoadAsync("ui/panel", function() error("not kept") end, "extra") ~= nil)
        assert(functionCount() == before + 1)
    )"), "");
    // The returned value can be computed in advance, and it serves as a key for Resources.Load
    // later in this test.
    EXPECT_EQ(eval("h"), std::to_string(hashFileName("ui/icon")));
    EXPECT_EQ(eval("type(h)"), "number");
    complete();
    for (int i = 0; i < 3; ++i) rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(eval("calls"), "1");
    EXPECT_EQ(eval("functionCount() == before"), "true");
    // The icon comes from the first request and the panel from the other two, which share one
    // asset.
    EXPECT_EQ(rt::GetLoadedAssetCount(), 2);
    // The asset the load made is the one Load finds.
    EXPECT_EQ(run(R"(assert(tolua.type(Resources.Load(h)) == "ZVNEngine.Texture2D"))"), "");
    // Still two: looking the icon up by its hash found the existing asset and did not create a
    // second one.
    EXPECT_EQ(rt::GetLoadedAssetCount(), 2);
}

TEST_F(TbxApplicationTest, ReloadMainDataWithAPathThatDoesNotOpenDoesNothing) {
    mountGame();
    // Covers a file that does not open, a missing key, a key that is no string and a missing path.
    // Each returns no value, raises nothing and leaves no function registered.
    EXPECT_EQ(run(R"(
        local before = functionCount()
        assert(count(Resources.ReloadMainData("no/such/file", "key", function() error("never") end)) == 0)
        assert(count(Resources.ReloadMainData("no/such/file", "key")) == 0)
        assert(count(Resources.ReloadMainData("reload.data")) == 0)          -- no key
        assert(count(Resources.ReloadMainData("reload.data", 5)) == 0)       -- not a string
        assert(count(Resources.ReloadMainData(nil, "key")) == 0)
        assert(functionCount() == before)
    )"), "");
    complete();
    // A reload that goes ahead writes this word to the log, so its absence shows that none was
    // started.
    EXPECT_FALSE(runtimeLogContains("ReloadMainData"));
    EXPECT_EQ(rt::GetBuildSettings().levels, (std::vector<std::string>{"Main", "Battle"}));
}

TEST_F(TbxApplicationTest, ReloadMainDataReplacesTheManagersAtOnceOrOnThePreloadThread) {
    mountGame();
    // At once: nothing returned, the log line, the new container and levels.
    EXPECT_EQ(run(R"(
        assert(count(Resources.ReloadMainData("reload.data", "any key")) == 0)
        assert(Resources.Load("ui/panel") == nil)
        assert(Resources.Load("late/thing").name == "late")
    )"), "");
    EXPECT_TRUE(runtimeLogContains("ReloadMainData\n"));
    EXPECT_EQ(rt::GetBuildSettings().levels, (std::vector<std::string>{"Main", "Arena"}));

    // With a function: true, and the function sees the managers in place.
    ASSERT_EQ(run(R"(
        before = functionCount()
        calls = 0
        ok = Resources.ReloadMainData("mainData", "k", function()
            calls = calls + 1
            seen = Resources.Load("ui/panel") ~= nil and Resources.Load("late/thing") == nil
        end)
        assert(ok == true and calls == 0)
    )"), "");
    complete();
    rt::PlayerLoopStep(1.0f / 60);
    // eval joins several results with commas, so one comparison covers the count, the view from
    // inside the callback and the released handle.
    EXPECT_EQ(eval("calls, seen, functionCount() == before"), "1,true,true");
    EXPECT_EQ(rt::GetBuildSettings().levels, (std::vector<std::string>{"Main", "Battle"}));
}

TEST_F(TbxApplicationTest, UnloadsPreloadsAndLayers) {
    mountGame();
    // Unloading destroys the asset at once. The old Lua value raises when used, and the next Load
    // creates a new asset with a new value. A scene object is refused without an error and must
    // still be found afterwards. The layer table is counted as well as read, so an unnamed layer
    // that slipped in would show.
    EXPECT_EQ(run(R"(
        Resources.UnloadAsset(nil)                         -- nothing
        local panel = Resources.Load("ui/panel")
        Resources.UnloadAsset(panel, 0.5)
        -- The asset went; its value is cut loose.
        assert(errorOf(function() return panel.name end) == "invalid 'cobj' in function 'Object_Get_USER_PropName'")
        local again = Resources.Load("ui/panel")
        assert(again ~= nil and not rawequal(again, panel))
        local go = GameObject.New("scene object")
        Resources.UnloadAsset(go)                          -- not an asset: refused, it stays
        assert(GameObject.Find("scene object") ~= nil)
        assert(errorOf(Resources.UnloadAsset, 5) == "ferror in function 'Resources_USER_UnloadAsset'.")
        assert(errorOf(Resources.UnloadAsset, again, "soon") == "ferror in function 'Resources_USER_UnloadAsset'.")

        Resources.PreloadDependencies(nil)
        Resources.PreloadDependencies(again)
        assert(errorOf(Resources.PreloadDependencies, "x") ==
               "ferror in function 'Resources_USER_PreloadDependencies'.")
        unloaded = 0
        Resources.UnloadUnusedAssets(function() unloaded = unloaded + 1 end)
        Resources.UnloadNonDirtyStreams()

        local layers = Resources.GetLayer()
        local n = 0
        for name, number in pairs(layers) do n = n + 1 end
        assert(n == 2 and layers.Default == 0 and layers.UIElement == 8)
    )"), "");
    EXPECT_TRUE(runtimeLogContains("Only assets loaded from the game's files can be unloaded"));
    // The unload of unused assets is asynchronous; its function has run once this returns, with no
    // frame step needed.
    complete();
    EXPECT_EQ(eval("unloaded"), "1");
    EXPECT_TRUE(traced("runtime: unload unused assets"));
    // The trace line ends with text that depends on the asset, so traced() cannot match it. rfind
    // from position 0 accepts only a line that begins with the given words.
    bool preloaded = false;
    for (const std::string& l : rt::GetPlayerTrace())
        preloaded = preloaded || l.rfind("runtime: preload dependencies of ", 0) == 0;
    EXPECT_TRUE(preloaded);
}

TEST_F(TbxApplicationTest, SystemInfoAnswersFromTheDeviceAndItsGraphics) {
    rt::PlayerJavaInfo info;
    info.physicalMemoryMB = 3712;
    info.deviceModel = "Maker Phone 9";
    info.deviceName = "my phone";
    rt::SetPlayerJavaInfo(info);
    // These values come straight from the Java side's info set above, so they are fully
    // predictable, unlike the processor count, which is only checked to be at least 1.
    EXPECT_EQ(eval("SystemInfo.systemMemorySize, SystemInfo.deviceModel, SystemInfo.deviceName"),
              "3712,Maker Phone 9,my phone");
    EXPECT_EQ(eval("SystemInfo.processorCount >= 1, math.type == nil or true"), "true,true");
    EXPECT_EQ(eval("SystemInfo.SupportsTextureFormat(4), SystemInfo.SupportsTextureFormat(34)"), "true,true");
    // An unknown number, a numeric string, a fraction and a missing argument are all answered with
    // false; this query does not raise the argument error the other bindings use.
    EXPECT_EQ(eval("SystemInfo.SupportsTextureFormat(0), SystemInfo.SupportsTextureFormat(9999), "
                   "SystemInfo.SupportsTextureFormat('4'), SystemInfo.SupportsTextureFormat(4.5), "
                   "SystemInfo.SupportsTextureFormat()"),
              "false,false,false,false,false");
    EXPECT_EQ(eval("SystemInfo.SupportsRenderTextureFormat(0), SystemInfo.SupportsRenderTextureFormat(7), "
                   "SystemInfo.SupportsRenderTextureFormat(3), SystemInfo.SupportsRenderTextureFormat(8), "
                   "SystemInfo.SupportsRenderTextureFormat(-1), SystemInfo.SupportsRenderTextureFormat('x')"),
              "true,true,false,false,false,false");
}

// The layer table has 32 rows, and the last one is listed too.
TEST_F(TbxApplicationTest, GetLayerListsEveryOneOfTheThirtyTwoLayers) {
    // Index 31 is the last of the 32 rows, so a listing that stops one row early would miss it.
    // Row 1 is named as well, to check a layer near the start.
    ASSERT_TRUE(rt::SetLayerName(31, "Last"));
    ASSERT_TRUE(rt::SetLayerName(1, "First"));
    EXPECT_EQ(run(R"(
        local layers = Resources.GetLayer()
        assert(layers.Last == 31 and layers.First == 1 and layers.Default == 0, layers.Last)
    )"), "");
    // The layer names belong to the process and TearDown does not reset them. Left in place, they
    // would break the test that expects exactly two layers.
    rt::ResetLayerTable();
}

}  // namespace
