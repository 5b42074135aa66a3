/*
 * Resets process-wide state in a fixed sequence. The time and screen managers are static objects
 * overwritten in place, so references to them stay valid across a reset.
 */
#include "platform/runtime/player/RuntimeReset.h"

#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/IntermediateRenderer.h"
#include "platform/runtime/scene/TagManager.h"

namespace rt {

void ResetRuntimeWorld() {
    GetIntermediateRenderers().Clear();
    GameObject::DestroyAll();
    // Comes after the objects are gone, so calls still queued at that point are dropped too.
    GetDelayedCallManager().Clear();
    ResetLayerTable();
    GetTimeManager().Reset();
    GetInputManager().ClearTouches();
    GetScreenManager().Reset();
    ResetPlayerState();
}

}  // namespace rt
