#pragma once
// Player-wide state of the 3D runtime that the system reads or sets: whether the OpenGL ES
// context exists, the quit flag (raised to end the game), and the target frame rate.
// Main thread only.

namespace rt {

bool IsGLESContextCreated();
void SetGLESContextCreated(bool created);

// Raised once the game should end; the player loop stops after the frame.
bool GetQuitFlag();
void SetQuitFlag(bool quit);

// Frames per second the player aims at; -1 is the platform's default.
int GetTargetFrameRate();
void SetTargetFrameRate(int fps);

// Everything above back to the start (tests).
void ResetPlayerState();

}  // namespace rt
