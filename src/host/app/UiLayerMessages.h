#pragma once
// The UI layer's single entry from the 3D player, `onPalyerMessage(type, a, b)`, the set-up of
// the layer on its first frame, and the start of the crash agent.
//
// While the Java side has not granted the permission the layer needs, every message only asks
// for it again and is dropped (also the one whose answer was yes). After that:
//   type 0: a = 1 pauses (the host's background), any other a resumes (its foreground)
//   type 1: a = 0 ends the game (the host's onEnd), any other a deletes the host
//   type 2: resize to (a, b)
//   type 3: one frame (UiLayerUpdate, which sets the layer up on its set-up frame)
// Pause, resume, end, delete and resize do nothing while there is no host.
// Render thread only.

class UiAppHost;

// The Java side's answer, false until it said yes.
extern bool permissionOK;
// The one host, from the set-up until it is deleted.
extern UiAppHost* g_app;

void onPalyerMessage(int type, int a, int b);

void uiLayerPause();
void uiLayerResume();
void uiLayerPreCleanup();
void uiLayerCleanup();
// "uiResize width-height %d, %d" to the debug log; the GL view's frame becomes (width,
// height) with the design resolution 1024 x 640 under the system's policy; the viewport is
// updated; then the scripts' "onResize" when the script engine has a Lua stack.
void uiLayerResize(int width, int height);

// The set-up, called once by UiLayerUpdate: the host, the director, the GL view "game" of the
// render size with the design resolution, and the host's launch.
void UiLayerSetup();

// The application identifier the crash agent reports under (a build setting).
extern const char* const kCrashAppId;
// Starts the crash agent: the first step of the application's start.
void initCrashReport();

// Back to the state at load: no permission, no host (a deleted one is deleted first; tests).
void resetUiLayerMessages();
