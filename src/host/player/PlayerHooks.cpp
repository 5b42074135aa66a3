/*
 * Runs the player from start to shutdown. ZorvPlayerLoop goes through stages over successive
 * calls: the first initializes the engine, the second loads level 0, and later ones process input
 * and step one frame while the state is running. s_initialized and s_firstLevelLoaded select the
 * stage, and ZorvDeinitApplication clears both. The UI layer hears of events through
 * onPalyerMessage, whose first argument is 0 for pause, 1 for shutdown, 2 for a new size and 3 for
 * the frame hook.
 */
#include "host/player/PlayerHooks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/prctl.h>

#include "host/ConsoleLog.h"
#include "host/app/UiLayerMessages.h"
#include "host/player/PermissionState.h"
#include "host/player/StartupKey.h"
#include "platform/android/ActivityLoader.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "script/state/LuaStackSetup.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "ui2d/layer/UiLayerUpdate.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

const char kDataFolder[] = "assets/Data";
const char kBuiltinDataFolder[] = "assets/DataMini/";
const char kThreadName[] = "ZorvMain";

bool s_initialized = false;
bool s_firstLevelLoaded = false;
// The default id means that no frame has run yet. ZorvPlayerLoop stores its caller here on each
// pass, so the value follows a change of render thread.
std::atomic<std::thread::id> s_renderThread{std::thread::id()};

// The folder above `dataFolder` with a '/' ("assets/" for "assets/Data"; "" for a name
// without one).
std::string parentFolder(const char* dataFolder) {
    // Trailing slashes go first, so "assets/Data/" gives "assets/" just as "assets/Data" does. A
    // null name gives "".
    std::string folder = dataFolder ? dataFolder : "";
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Ends the whole process with status 1, so the steps after a failed one in ZorvInitApplication do
// not run.
[[noreturn]] void failStart(const char* message) {
    rt::LogMessage(rt::kLogError, "%s", message);
    std::exit(1);
}

bool javaScreenSize(int out[4]) { return getJavaScreenSize(out); }

}  // namespace

bool ZorvPlayerLoop() {
    s_renderThread = std::this_thread::get_id();
    if (!s_initialized) {
        rt::TracePlayerStep("ZorvPlayerLoop: start");
        ZorvInitApplication();
        return !rt::GetQuitFlag();
    }
    if (!s_firstLevelLoaded) {
        rt::TracePlayerStep("ZorvPlayerLoop: level 0");
        ZorvLoadApplication(0);
        ANativeActivity_setFirstLevelHasBeenLoaded(true);
        s_firstLevelLoaded = true;
        // The state becomes running only after the level load, so the next call is the first that
        // can step a frame.
        rt::SetPlayerPauseState(rt::kPlayerRunning);
        rt::PostLoadSteps();
        return !rt::GetQuitFlag();
    }
    // While paused, input and the frame step are skipped, but the quit flag is still reported.
    if (rt::GetPlayerPauseState() == rt::kPlayerRunning) {
        rt::ProcessInput();
        rt::PlayerLoopStep(rt::GetFrameStep());
        rt::PostProcessInput();
    }
    return !rt::GetQuitFlag();
}

void ZorvInitApplication() {
    initCrashReport();
    rt::TracePlayerStep("crash agent started");
    if (!rt::InitializeGlobalState()) failStart("   global state initialization failed\n");
    // This names the calling thread, which is the one ZorvPlayerLoop has just recorded as the
    // render thread.
    prctl(PR_SET_NAME, kThreadName, 0, 0, 0);
    rt::TracePlayerStepf("thread name %s", kThreadName);
    rt::LogProcessorInfo();
    if (!PlayerInitEngineNoGraphics(kDataFolder, nullptr)) failStart("   engine initialization failed\n");
    if (!rt::InitializeScreenManager()) failStart("   screen manager initialization failed\n");
    if (!rt::InitializeGfxContext()) failStart("   graphics context initialization failed\n");
    if (!rt::InitializeGfxDevice()) failStart("   graphics device initialization failed\n");
    if (!rt::PlayerInitEngineGraphics()) failStart("   engine graphics initialization failed\n");
    if (!rt::InitializeInput()) failStart("   input initialization failed\n");
    // Raised after the last step that can fail and before the Java start-up method, so a resize
    // arriving from then on is no longer ignored by SetWidthAndHeight.
    s_initialized = true;
    rt::CallStartupJavaMethod();
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* contentsFolder) {
    (void)contentsFolder;  // the Android player has none
    char key[kStartupKeyCapacity];
    // For "assets/Data" this is "assets/engine.ini", beside the data folder and not inside it.
    const std::string iniPath = parentFolder(dataFolder) + "engine.ini";
    readStartupKey(iniPath.c_str(), key, sizeof key);
    rt::TracePlayerStep("start-up key read");
    const int mounted = vfsMount(&vfsTable3D, kBuiltinDataFolder, true, key, true, true);
    // The key is wiped as soon as the mount returns, whatever its result, so it does not stay in
    // this buffer while the engine starts.
    wipeSecret(key, sizeof key);
    rt::TracePlayerStepf("mount %s: %d", kBuiltinDataFolder, mounted);

    VfsReadStream stream;
    // Opened only to learn whether it exists, then closed. The mount's result is merely traced;
    // this check decides whether the start goes on.
    if (!vfsOpenStream(&vfsTable3D, "mainData", &stream)) {
        rt::LogMessage(rt::kLogError, "No mainData file was found, quitting player!\n");
        return false;
    }
    vfsCloseStream(&stream);
    rt::TracePlayerStep("mainData found");
    return rt::PlayerInitEngineNoGraphicsRuntime(dataFolder);
}

bool ZorvLoadApplication(int level) { return rt::LoadLevel(level); }

// Device services are switched first, even when PlayerPause then finds nothing to change.
void ZorvPause(int paused) {
    rt::PauseDeviceServices(paused != 0);
    PlayerPause(paused ? rt::kPlayerPaused : rt::kPlayerRunning);
}

// The runtime's pause operation, written out here because its last step is the system's.
void PlayerPause(int state) {
    // A request for the current state, or for pausing when already paused, is dropped. Going from
    // running to pausing does the bookkeeping and records the state; a following request for
    // paused also does the pause work, the broadcast and the message (0, 1, 0).
    const int current = rt::GetPlayerPauseState();
    if (state == current) return;
    if (state == rt::kPlayerPausing && current == rt::kPlayerPaused) return;
    if (!rt::HasBuildSettings()) return;
    rt::PauseBookkeeping(state);
    if (state == rt::kPlayerPausing) {
        rt::SetPlayerPauseState(state);
        return;
    }
    rt::PauseWork(state);
    const bool paused = state == rt::kPlayerPaused;
    // Broadcast before the new state is stored, so a receiver that reads the pause state still
    // sees the old one.
    rt::BroadcastApplicationPause(paused);
    rt::SetPlayerPauseState(state);
    rt::TracePlayerStepf("onPalyerMessage(0, %d, 0)", paused ? 1 : 0);
    onPalyerMessage(0, paused ? 1 : 0, 0);
}

void SetWidthAndHeight(int width, int height) {
    // Sizes that arrive before initialization are dropped, not kept for later.
    if (!s_initialized) return;
    rt::TracePlayerStepf("onPalyerMessage(2, %d, %d)", width, height);
    onPalyerMessage(2, width, height);
    rt::OnExternalScreenChange(width, height);
    rt::ResetScreenTimeout();
}

void PlayerLoopUiMessage() {
    rt::TracePlayerStep("onPalyerMessage(3, 0, 0)");
    onPalyerMessage(3, 0, 0);
}

// The state is paused during the cleanup. If the cleanup refuses, running is restored and
// ZorvPlayerLoop steps frames again.
bool PlayerShutdown(bool forced) {
    rt::TracePlayerStep("onPalyerMessage(1, 0, 0)");
    onPalyerMessage(1, 0, 0);
    rt::SetPlayerPauseState(rt::kPlayerPaused);
    if (!rt::PlayerCleanup(forced)) {
        rt::SetPlayerPauseState(rt::kPlayerRunning);
        return false;
    }
    return true;
}

// A second call does nothing, because the flags are cleared at the end. The first shutdown message
// goes out before the cleanup, the second, (1, 1, 0), after the player object is released.
void ZorvDeinitApplication() {
    if (!s_initialized) return;
    PlayerShutdown(true);
    rt::CleanupGlobalState();
    rt::StopNativeSensors();
    {
        // The block keeps the thread attached just long enough to release the player object.
        rt::ScopedThreadAttach attach;
        rt::ReleasePlayerObject(attach.env());
    }
    rt::TracePlayerStep("player object released");
    rt::TracePlayerStep("onPalyerMessage(1, 1, 0)");
    onPalyerMessage(1, 1, 0);
    s_firstLevelLoaded = false;
    s_initialized = false;
}

bool IsPlayerInitialized() { return s_initialized; }
bool IsFirstLevelLoaded() { return s_firstLevelLoaded; }

bool IsRenderThread() {
    // Read once, so both comparisons use the same value. Before the first frame the answer is
    // false on any thread.
    const std::thread::id render = s_renderThread;
    return render != std::thread::id() && render == std::this_thread::get_id();
}

// The permission resolver must be registered before initJni runs the resolvers on the player
// class, or its method id stays null.
void InstallPlayerHooks() {
    host::InstallConsoleLog();
    installLuaStackHooks();
    rt::SetPlayerFrameHook(PlayerLoopUiMessage);
    SetUiLayerSetup(UiLayerSetup);
    SetScreenSizeQuery(javaScreenSize);
    UiRenderer::setEmulatorQuery(&e2d::isEmulator);
    rt::RegisterJavaMethodResolver(&permissionStateResolver());
    InstallSerializedFileReading();
}

// Clears this side's flags and cached ids only; the hooks set by InstallPlayerHooks stay in place.
void ResetPlayerHooks() {
    s_initialized = false;
    s_firstLevelLoaded = false;
    s_renderThread = std::thread::id();
    resetPlayerMethodIds();
}
