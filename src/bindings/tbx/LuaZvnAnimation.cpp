// The module's animation classes. None has a Lua base (an Animation value has no
// `gameObject`), and an animation state is never in the class map: it reaches Lua only
// under its explicit type. Their members come with the animation bindings; the events Lua
// creates already have their collector.
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/animation/AnimationEvent.h"

namespace {
enum : int { kClassAnimation = 111 };
}  // namespace

int lua_AnimationEvent_finalize(lua_State* L) {
    delete static_cast<rt::AnimationEvent*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int lua_register_zvn_AnimationEvent(lua_State* L) {
    tbx_registerClass(L, "AnimationEvent", "ZVNEngine.AnimationEvent", "", -1, lua_AnimationEvent_finalize);
    return 1;
}

int lua_register_zvn_AnimationClip(lua_State* L) {
    tbx_registerClass(L, "AnimationClip", "ZVNEngine.AnimationClip", "", rt::kClassAnimationClip);
    return 1;
}

int lua_register_zvn_AnimationState(lua_State* L) {
    tbx_registerClass(L, "AnimationState", "ZVNEngine.AnimationState", "", -1);
    return 1;
}

int lua_register_zvn_Animation(lua_State* L) {
    tbx_registerClass(L, "Animation", "ZVNEngine.Animation", "", kClassAnimation);
    return 1;
}
