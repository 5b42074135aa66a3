/*
 * Carries the player from start to shutdown through free functions that share one ShellState. The
 * start steps report success as a bool, fill in the current directory, the build-settings flag and
 * the graphics device, and the clean-up takes the device down again. Surface calls keep the screen
 * manager's size and readiness in step with the surface and derive the touch scale that
 * InjectTouch later divides by. Several steps consist of their trace line alone.
 */
#include "platform/runtime/player/PlayerShell.h"

#include <thread>

#include "platform/runtime/app/GlobalManagers.h"
#include "platform/runtime/app/LevelLoading.h"
#include "platform/runtime/app/PreloadManager.h"
#include "platform/runtime/core/InitializeAndCleanup.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/GameObject.h"

namespace rt {

namespace {

bool s_libraryLoaded = false;

// The initialisers are the state before a start. ResetPlayerShell assigns a fresh ShellState, so a
// new field goes back to its initialiser there unless it is carried over by hand, as the factory
// is.
struct ShellState {
    std::string currentDirectory;
    bool hasBuildSettings = false;
    float frameStep = 1.0f / 60.0f;
    int pauseState = kPlayerRunning;
    bool surfacePresent = false;
    Vector2f touchScale = Vector2f(1.0f, 1.0f);
    bool quitCancelled = false;
    GfxDeviceFactory factory = nullptr;
    // Owned here, while SetGfxDevice receives a bare pointer to it. The pointer therefore has to
    // be withdrawn before this is reset, or the runtime would be left with a dangling device.
    std::unique_ptr<GfxDevice> device;
};

// Created on first use and never deleted, so no static destructor tears down the state, or a
// device still in it, at process exit.
ShellState& shell() {
    static ShellState* s = new ShellState();
    return *s;
}

}  // namespace

void SetRuntimeLibraryLoaded(bool loaded) { s_libraryLoaded = loaded; }
bool IsRuntimeLibraryLoaded() { return s_libraryLoaded; }

bool InitializeGlobalState() {
    TracePlayerStep("runtime: global state");
    ExecuteRuntimeInitializations();
    return true;
}

void LogProcessorInfo() {
    TracePlayerStep("runtime: processor log line");
    LogMessage(kLogLog, "Processors: %u\n", std::thread::hardware_concurrency());
}

bool PlayerInitEngineNoGraphicsRuntime(const char* dataFolder) {
    ShellState& s = shell();
    TracePlayerStep("runtime: path-name registry");
    // A null folder becomes the empty string. The directory is set before mainData is tried, so it
    // stays set even when this function goes on to fail.
    s.currentDirectory = dataFolder ? dataFolder : "";
    TracePlayerStepf("runtime: current directory %s", s.currentDirectory.c_str());
    TracePlayerStep("runtime: default resources");
    TracePlayerStep("runtime: InitializeEngine");

    // The player settings are the first objects of "mainData"; the stand-in's files carry
    // none, so a file that opens (and, when it is long enough to have one, has a sound header)
    // gives the default settings. The global managers it stores (resources, levels) come next.
    PersistentManager& manager = GetPersistentManager();
    const int index = manager.InsertPathName("mainData", true);
    // A negative index means the path was not registered; it is treated like a file that does not
    // open.
    SerializedFile* file = index >= 0 ? manager.OpenSerializedStream(index) : nullptr;
    if (!file) {
        LogMessage(kLogError, "PlayerInitEngineNoGraphics settings: %s\n", "mainData cannot be read");
        return false;
    }
    // The object count is read while the stream is still open, ahead of the unload below.
    TracePlayerStepf("runtime: player settings (%zu objects in mainData)", file->GetObjectCount());
    manager.UnloadStream(index);
    if (!LoadGlobalManagersOfMainData("mainData")) {
        LogMessage(kLogError, "PlayerInitEngineNoGraphics settings: %s\n",
                   "the global managers of mainData are damaged");
        return false;
    }
    // Reached only after both the file and its global managers were read; a failed start leaves
    // the flag as it was.
    s.hasBuildSettings = true;
    return true;
}

bool InitializeScreenManager() {
    TracePlayerStep("runtime: screen manager");
    return true;
}

bool InitializeGfxContext() {
    TracePlayerStep("runtime: graphics context");
    SetGLESContextCreated(true);
    return true;
}

bool InitializeGfxDevice() {
    ShellState& s = shell();
    TracePlayerStep("runtime: graphics device");
    if (s.factory) {
        const ScreenManager& screen = GetScreenManager();
        std::unique_ptr<GfxDevice> device = s.factory(screen.GetWidth(), screen.GetHeight());
        // Returning here leaves the installed device and the owned one untouched.
        if (!device) return false;
        // The new device is installed before the assignment below destroys an earlier one, so the
        // installed pointer does not refer to a deleted device in between.
        SetGfxDevice(device.get());
        s.device = std::move(device);
    }
    return true;
}

bool PlayerInitEngineGraphics() {
    TracePlayerStep("runtime: PlayerInitEngineGraphics");
    SetupBuiltinShaderTextures();
    return true;
}

bool InitializeInput() {
    TracePlayerStep("runtime: input");
    GetInputManager().ClearTouches();
    return true;
}

void CallStartupJavaMethod() { TracePlayerStep("runtime: start-up Java method"); }

void SetGfxDeviceFactory(GfxDeviceFactory factory) { shell().factory = factory; }

std::string GetRuntimeCurrentDirectory() { return shell().currentDirectory; }
bool HasBuildSettings() { return shell().hasBuildSettings; }
void SetHasBuildSettings(bool has) { shell().hasBuildSettings = has; }

bool LoadLevel(int level) {
    TracePlayerStepf("runtime: load level %d", level);
    LevelInfo info;
    // The lookup fills info, and objects are loaded only when it succeeds; an unknown level leaves
    // just the trace line and the error.
    if (!FindLevel("", level, &info)) {
        LogMessage(kLogError, "Level %d could not be loaded\n", level);
        return false;
    }
    LoadLevelObjects(info, false);
    return true;
}

void PostLoadSteps() { TracePlayerStep("runtime: post-load steps"); }

float GetFrameStep() { return shell().frameStep; }

void SetFrameStep(float seconds) {
    // A NaN fails this comparison too, so it is refused along with zero and negative steps.
    if (seconds > 0.0f) shell().frameStep = seconds;
}

void ProcessInput() { TracePlayerStep("runtime: input processing"); }
void PostProcessInput() { TracePlayerStep("runtime: input post-processing"); }

int GetPlayerPauseState() { return shell().pauseState; }
void SetPlayerPauseState(int state) { shell().pauseState = state; }

void PauseDeviceServices(bool paused) {
    TracePlayerStepf("runtime: wake locks, sensors, context, preferences (%s)", paused ? "pause" : "resume");
}

void PauseBookkeeping(int state) { TracePlayerStepf("runtime: pause bookkeeping %d", state); }

void PauseWork(int state) {
    TracePlayerStepf("runtime: pause work %d", state);
    // Only the return to running drops the input; for the other states the call just leaves its
    // trace line.
    if (state == kPlayerRunning) {
        GetInputManager().ClearTouches();
        GetInputManager().ResetKeysAndAxes();
    }
}

void BroadcastApplicationPause(bool paused) {
    TracePlayerStepf("runtime: application pause broadcast %s", paused ? "true" : "false");
}

void OnExternalScreenChange(int width, int height) {
    TracePlayerStepf("runtime: external screen change %d x %d", width, height);
    if (width > 0 && height > 0) GetScreenManager().SetSize(width, height);
}

void ResetScreenTimeout() { TracePlayerStep("runtime: screen time-out"); }

void SetSurfacePresent(bool present) {
    shell().surfacePresent = present;
    ScreenManager& screen = GetScreenManager();
    // A surface alone is not enough: if it arrives before the screen has a size, the screen stays
    // not ready until InvalidateSurface supplies one.
    screen.SetReady(present && screen.GetWidth() > 0 && screen.GetHeight() > 0);
}

bool IsSurfacePresent() { return shell().surfacePresent; }

void InvalidateSurface(int width, int height, int surfaceWidth, int surfaceHeight) {
    ShellState& s = shell();
    TracePlayerStepf("runtime: surface %d x %d", surfaceWidth, surfaceHeight);
    ScreenManager& screen = GetScreenManager();
    // The size is set before readiness is worked out, because the next line reads it back. With a
    // zero surface size the earlier screen size stays and still counts.
    if (surfaceWidth > 0 && surfaceHeight > 0) screen.SetSize(surfaceWidth, surfaceHeight);
    screen.SetReady(s.surfacePresent && screen.GetWidth() > 0 && screen.GetHeight() > 0);
    if (width > 0 && height > 0 && surfaceWidth > 0 && surfaceHeight > 0) {
        // A view 960 wide on a surface 1920 wide gives an x scale of 960 / 1920 = 0.5. All four
        // sizes must be positive, which keeps both the quotient and the later division in
        // InjectTouch away from zero.
        s.touchScale = Vector2f(static_cast<float>(width) / static_cast<float>(surfaceWidth),
                                static_cast<float>(height) / static_cast<float>(surfaceHeight));
    }
}

Vector2f GetTouchScale() { return shell().touchScale; }

void InjectTouch(int fingerId, float x, float y, int phase) {
    const Vector2f scale = shell().touchScale;
    // With a scale of 0.5, a touch at view x 480 becomes surface x 480 / 0.5 = 960.
    GetInputManager().SetTouch(fingerId, x / scale.x, y / scale.y, phase);
}

bool PlayerCleanup(bool forced) {
    ShellState& s = shell();
    TracePlayerStepf("runtime: clean-up (%s)", forced ? "forced" : "not forced");
    // A cancellation serves once: it is cleared as it refuses the quit, so the next unforced call
    // succeeds. A forced clean-up passes by and leaves the flag set.
    if (!forced && s.quitCancelled) {
        s.quitCancelled = false;
        TracePlayerStep("runtime: quit cancelled");
        return false;
    }
    return true;
}

void SetQuitCancelled(bool cancelled) { shell().quitCancelled = cancelled; }

void CleanupGlobalState() {
    ShellState& s = shell();
    TracePlayerStep("runtime: global clean-up");
    // Without a factory-made device there is nothing to withdraw, and the installed device is left
    // alone. Clearing the owned pointer also makes a second call skip this block.
    if (s.device) {
        SetGfxDevice(nullptr);
        s.device.reset();
    }
    SetGLESContextCreated(false);
    GetPreloadManager().Stop();
    ExecuteRuntimeCleanups();
}

void StopNativeSensors() { TracePlayerStep("runtime: native sensors stopped"); }

void ResetPlayerShell() {
    ShellState& s = shell();
    if (s.device) {
        SetGfxDevice(nullptr);
        s.device.reset();
    }
    // The factory is installed from outside and not by a start step, so it is saved across the
    // reset and the next start can still make its device.
    GfxDeviceFactory factory = s.factory;
    s = ShellState();
    s.factory = factory;
}

}  // namespace rt
