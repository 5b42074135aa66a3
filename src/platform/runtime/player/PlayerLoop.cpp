/*
 * Runs a frame as one straight sequence of calls, in which each phase works on what the earlier
 * ones left behind. PlayerLoopStep moves the shared time manager on before anything asks it for
 * fixed steps, the time scale or the delta time. The frame and physics hooks sit in file-level
 * variables that are read at their place in the sequence, so a newly set hook counts from the next
 * time that place is reached.
 */
#include "platform/runtime/player/PlayerLoop.h"

#include <cmath>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/app/Application.h"
#include "platform/runtime/app/PreloadManager.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/RenderManager.h"

namespace rt {

namespace {
PlayerFrameHook s_frameHook = nullptr;
PhysicsHooks s_physics;
}

void SetPlayerFrameHook(PlayerFrameHook hook) { s_frameHook = hook; }
void SetPhysicsHooks(const PhysicsHooks& hooks) { s_physics = hooks; }

// The phases the stand-in has no work for only add their trace line, so the place of the
// frame hook among them stays observable.
void PlayerLoopStep(float dt) {
    GetPreloadManager().UpdatePreloading();
    TimeManager& time = GetTimeManager();
    time.Step(dt);
    TracePlayerStep("runtime: time update");
    TracePlayerStep("runtime: fixed-timestep loop");
    // The loop can pass zero, one or several times in a frame, as the time manager decides.
    while (time.NextFixedStep()) {
        GetFixedBehaviourManager().Update();
        if (s_physics.fixedUpdate) s_physics.fixedUpdate();
    }
    if (s_physics.update) s_physics.update();
    // The size is compared with a small limit instead of exact zero: a scale of 0.0000005 or
    // -0.0000005 counts as paused, 0.01 does not.
    if (std::fabs(time.GetTimeScale()) < 0.000001f && s_physics.refreshWhenPaused) s_physics.refreshWhenPaused();
    TracePlayerStep("runtime: GUI events");
    if (s_frameHook) s_frameHook();
    DelayedCallManager& delayed = GetDelayedCallManager();
    delayed.Update(kRunBeforeUpdate);
    TracePlayerStep("runtime: behaviour Update");
    GetBehaviourManager().Update();
    delayed.Update(kRunAfterUpdate);
    // Agents walk towards the destinations the scripts' updates just gave them.
    UpdateNavMeshAgents(GetTimeManager().GetDeltaTime());
    TracePlayerStep("runtime: animation");
    UpdateSceneAnimations(GetTimeManager().GetDeltaTime());
    TracePlayerStep("runtime: behaviour LateUpdate");
    GetLateBehaviourManager().Update();
    TracePlayerStep("runtime: render");
    RenderCameras();
    TakePendingScreenshots();
    GetGfxDevice().EndFrame();
    // Destruction waits until rendering, screenshots and the device's end of frame are done with
    // the objects.
    ProcessDelayedDestruction();
    delayed.Update(kRunEndOfFrame);
    GetInputManager().NextFrame();
}

}  // namespace rt
