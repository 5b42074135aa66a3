/*
 * Holds three independent process-wide values behind plain getters and setters; no setter acts on
 * its value, so code that depends on one has to ask for it.
 */
#include "platform/runtime/player/PlayerState.h"

namespace rt {

namespace {
bool s_glesCreated = false;
bool s_quit = false;
int s_targetFrameRate = -1;
}  // namespace

bool IsGLESContextCreated() { return s_glesCreated; }
void SetGLESContextCreated(bool created) { s_glesCreated = created; }
bool GetQuitFlag() { return s_quit; }
void SetQuitFlag(bool quit) { s_quit = quit; }
int GetTargetFrameRate() { return s_targetFrameRate; }
void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }

void ResetPlayerState() {
    s_glesCreated = false;
    s_quit = false;
    s_targetFrameRate = -1;
}

}  // namespace rt
