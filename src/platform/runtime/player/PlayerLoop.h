#pragma once
// One frame of the player loop, as far as the stand-in plays it: the preload manager
// completes the asynchronous operations whose work is done, the time moves on, the
// fixed-timestep loop (FixedBehaviourManager once per fixed step) and the GUI-event pass, then
// the frame hook (the host's per-frame message to the UI layer goes there), the delayed calls
// of mode 1, BehaviourManager (Update), the delayed calls of mode 2, the navigation agents'
// walk and the animation pass, LateBehaviourManager (LateUpdate), the cameras render (with
// their image filters), the frame's screenshots are taken, the graphics device ends the frame
// (where a device presents it: the OpenGL ES device waits there for the frame before), the
// objects whose delayed destruction is due go, the delayed calls of mode 4 run, and the
// touches and keys age for the next frame. The phases up to the render add their lines to the
// player trace. Tests and the desktop player step the game with it. The physics module, once
// installed, is called on every fixed step (after the behaviours' fixed updates), once a frame
// after the fixed-timestep loop, and on every frame whose time scale is below 0.000001 in size
// also by its paused hook. Main thread only.

namespace rt {

typedef void (*PlayerFrameHook)();
// Runs after the GUI-event pass, before the behaviour updates; null removes it.
void SetPlayerFrameHook(PlayerFrameHook hook);

// The physics module's hooks; a null one is not called.
struct PhysicsHooks {
    void (*fixedUpdate)() = nullptr;
    void (*update)() = nullptr;
    void (*refreshWhenPaused)() = nullptr;
};
void SetPhysicsHooks(const PhysicsHooks& hooks);

void PlayerLoopStep(float dt);

}  // namespace rt
