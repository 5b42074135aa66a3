#pragma once
// The application host: the game's 2D application object on the 3D player. Its launch reads
// "engine.ini", builds the Lua state (through the script engine) and runs the game's
// require ("main"); background and foreground pause and resume the 2D layer and call the
// scripts' "Deactive" and "BeforeActive"; the end calls "Stop" and releases the UI
// singletons. Made by the UI layer's set-up (UiLayerMessages.h), one per life of the layer.
// Render thread only.
#include "host/android/Application.h"

class UiAppHost : public e2d::Application {
public:
    // Registers the host as the one application, then makes the autorelease pool's instance
    // when there is none.
    UiAppHost();
    // Destroys the pool's instance, then the application goes.
    ~UiAppHost() override;

    // "engine.ini" (section "system": "log", "format") into the director's start-up
    // settings, the script engine (and so the Lua state), the crash agent's Lua error
    // handler, then require ("main"). True whatever the script did: its errors are reported
    // by the script engine and the crash agent.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void onEnd() override;
    virtual void onSize(int width, int height);
};

namespace host {

// The UI singletons of the layers above the host, released by the host's end in the order
// they were added (the radio-button, control-factory and property managers of the controls).
typedef void (*UiSingletonRelease)();
void addUiSingletonRelease(const char* name, UiSingletonRelease release);

}  // namespace host
