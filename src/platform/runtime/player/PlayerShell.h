#pragma once
// The 3D runtime's own steps of its Android player, as far as the stand-in plays them: what
// the player layer's start, level load, frame, pause, resize and shutdown do around the
// system's hooks (host/player). Steps with nothing to show on this desktop only add their line
// to the player trace (PlayerTrace.h), so their order stays observable; the others change
// the stand-in's state as named. Main thread only.
#include <memory>
#include <string>

#include "platform/runtime/math/Vector.h"

namespace rt {

class GfxDevice;

// The runtime's own flag that its library was loaded (the load hook sets it).
void SetRuntimeLibraryLoaded(bool loaded);
bool IsRuntimeLibraryLoaded();

// ---- Start ----------------------------------------------------------------------------
// The runtime's global state: its initialise-and-cleanup list runs.
bool InitializeGlobalState();
// The processor log line on the runtime's console.
void LogProcessorInfo();
// The runtime's part of the start without graphics, after the system's mount: the path-name
// registry, the current directory of the file layer set to `dataFolder`, the default
// resources, the engine's initialisation and the player settings read from "mainData" through
// the persistent manager. False, with the runtime's log line, when the settings cannot be read.
bool PlayerInitEngineNoGraphicsRuntime(const char* dataFolder);
bool InitializeScreenManager();
// The OpenGL ES context: from here on the context counts as created.
bool InitializeGfxContext();
// The graphics device: made by the installed factory for the screen's size (the process's
// recording device without one) and installed.
bool InitializeGfxDevice();
bool PlayerInitEngineGraphics();
bool InitializeInput();
// The start-up call the runtime makes on the Java player object.
void CallStartupJavaMethod();

// Makes the device for a width x height target; null when it cannot (the start then fails).
typedef std::unique_ptr<GfxDevice> (*GfxDeviceFactory)(int width, int height);
void SetGfxDeviceFactory(GfxDeviceFactory factory);

// The file layer's current directory ("" before the start).
std::string GetRuntimeCurrentDirectory();
// Whether the build settings were read (the pause routine does nothing before).
bool HasBuildSettings();
void SetHasBuildSettings(bool has);

// ---- Levels ---------------------------------------------------------------------------
// Loads a level. Level 0 of the stand-in holds the main camera: an object "Main Camera"
// tagged "MainCamera" with a camera of the runtime's defaults (clearing to its background
// colour). False for any other level (the stand-in has no level files).
bool LoadLevel(int level);
// The runtime's steps after the first level is there.
void PostLoadSteps();

// ---- Frame ----------------------------------------------------------------------------
// The virtual clock's step: each frame moves the runtime's time by exactly this (1/60 s at
// the start); steps of 0 or less are refused.
float GetFrameStep();
void SetFrameStep(float seconds);
void ProcessInput();
void PostProcessInput();

// ---- Pause ----------------------------------------------------------------------------
enum PlayerPauseState { kPlayerRunning = 0, kPlayerPausing = 1, kPlayerPaused = 2 };
int GetPlayerPauseState();
void SetPlayerPauseState(int state);
// Wake locks, sensors, context handling and the preference flush of a pause or resume.
void PauseDeviceServices(bool paused);
// The pause routine's bookkeeping, then its work for paused and running (running resets the
// input: touches of before the pause are gone), then the application-pause broadcast.
void PauseBookkeeping(int state);
void PauseWork(int state);
void BroadcastApplicationPause(bool paused);

// ---- Screen ---------------------------------------------------------------------------
// The screen manager's reaction to an outside change of the screen: it takes the size.
void OnExternalScreenChange(int width, int height);
void ResetScreenTimeout();
// The Java side's surface: present or gone (nativeRecreateGfxState).
void SetSurfacePresent(bool present);
bool IsSurfacePresent();
// The surface changed size: the screen takes the surface's size and is ready once a surface
// is there and sized; the touch scale becomes width / surface width and height / surface
// height. Zero or negative sizes leave the previous scale (a scale of zero would make every
// touch divide by it).
void InvalidateSurface(int width, int height, int surfaceWidth, int surfaceHeight);
Vector2f GetTouchScale();
// A touch from the Java side, in view pixels (y down): into the input manager in surface
// pixels (divided by the touch scale).
void InjectTouch(int fingerId, float x, float y, int phase);

// ---- Shutdown -------------------------------------------------------------------------
// The runtime's clean-up at shutdown; false when the game cancelled a quit that is not forced.
bool PlayerCleanup(bool forced);
// Tests: the game cancels the next quit that is not forced.
void SetQuitCancelled(bool cancelled);
// The global clean-up: the graphics device goes (back to the recording device), the context
// is gone, the initialise-and-cleanup list runs its clean-ups.
void CleanupGlobalState();
void StopNativeSensors();

// Back to the state before the first start (tests).
void ResetPlayerShell();

}  // namespace rt
