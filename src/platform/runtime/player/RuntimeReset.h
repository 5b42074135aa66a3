#pragma once
// The 3D runtime's world back to its start: the frame's intermediate renderers, every game
// object, the delayed calls, the layer names, time, touches, the screen and the player-wide
// state. For whoever tears a player down (the process reset, test harnesses). Main thread only.

namespace rt {

void ResetRuntimeWorld();

}  // namespace rt
