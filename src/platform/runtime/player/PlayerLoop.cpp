#include "platform/runtime/player/PlayerLoop.h"

#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/RenderManager.h"

namespace rt {

namespace {
PlayerFrameHook s_frameHook = nullptr;
}

void SetPlayerFrameHook(PlayerFrameHook hook) { s_frameHook = hook; }

void PlayerLoopStep(float dt) {
    GetTimeManager().Step(dt);
    if (s_frameHook) s_frameHook();
    RenderCameras();
    ProcessDelayedDestruction();
    GetInputManager().NextFrame();
}

}  // namespace rt
