#pragma once
// One frame of the player loop, as far as the stand-in plays it: input and time move on,
// the frame hook runs (the host's per-frame message to the UI layer goes there), the
// cameras render, the objects whose delayed destruction is due go, and the touches age for
// the next frame. Tests and the desktop player
// step the game with it. Main thread only.

namespace rt {

typedef void (*PlayerFrameHook)();
// Runs between the time step and the render; null removes it.
void SetPlayerFrameHook(PlayerFrameHook hook);

void PlayerLoopStep(float dt);

}  // namespace rt
