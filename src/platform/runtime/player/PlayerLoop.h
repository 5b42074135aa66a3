#pragma once
// One frame of the player loop, as far as the stand-in plays it: the preload manager
// completes the asynchronous operations whose work is done, the time moves on, the
// fixed-timestep loop (FixedBehaviourManager once per fixed step) and the GUI-event pass, then
// the frame hook (the host's per-frame message to the UI layer goes there), the delayed calls
// of mode 1, BehaviourManager (Update), the delayed calls of mode 2, the navigation agents'
// walk and the animation pass, LateBehaviourManager (LateUpdate), the cameras render (with
// their image filters), the frame's screenshots are taken, the objects whose delayed
// destruction is due go, the delayed calls of mode 4 run, and the touches and keys age for the
// next frame. The phases up to the render add their lines to the player trace. Tests and the
// desktop player step the game with it. Main thread only.

namespace rt {

typedef void (*PlayerFrameHook)();
// Runs after the GUI-event pass, before the behaviour updates; null removes it.
void SetPlayerFrameHook(PlayerFrameHook hook);

void PlayerLoopStep(float dt);

}  // namespace rt
