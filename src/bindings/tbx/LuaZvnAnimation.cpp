// The module's animation classes: ZVNEngine.Animation (the legacy animation component),
// AnimationState, AnimationClip and AnimationEvent. None has a Lua base (an Animation value
// has no `gameObject`); all four answer a nil receiver with "invalid 'self'". An animation
// state is never in the class map: it reaches Lua only under its explicit type, and its
// proxy is cut when the state goes (its clip removed, its animation destroyed). Events that
// Lua creates belong to their Lua values.
#include <memory>
#include <string>

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/animation/AnimationEvent.h"
#include "platform/runtime/animation/AnimationState.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/core/RuntimeErrors.h"
#include "platform/runtime/scene/Transform.h"

namespace {

rt::LegacyAnimation& animationOf(lua_State* L, const char* fn) {
    return tbx_self<rt::Animation>(L, fn)->GetLegacyAnimation();
}

// The optional mode at lo (the runtime's play modes; 0 when not given).
rt::PlayMode modeAt(lua_State* L, int lo, const char* fn) {
    return static_cast<rt::PlayMode>(lua_gettop(L) >= lo ? tbx_checkint(L, lo, fn) : 0);
}

// Animations share their clips; every clip Lua can hold is shared by the runtime (an asset or
// a clip of an animation), so none is refused here in practice.
std::shared_ptr<rt::AnimationClip> shared(rt::AnimationClip* clip) {
    std::shared_ptr<rt::AnimationClip> s = clip ? clip->weak_from_this().lock() : nullptr;
    if (clip && !s) rt::LogMessage(rt::kLogError, "AnimationClip '%s' is held by nobody", clip->GetName().c_str());
    return s;
}

// The play of the default clip with mode 0: what each play form does with only the receiver.
int playDefault(lua_State* L, rt::LegacyAnimation& anim) {
    lua_pushboolean(L, anim.PlayDefaultAnimation(rt::kStopSameLayer));
    return 1;
}

// Fade length (argument 3, default 0.3) and mode (argument 4, default 0) of the cross-fades.
void fadeArgs(lua_State* L, const char* fn, float* fade, rt::PlayMode* mode) {
    *fade = lua_gettop(L) >= 3 ? tbx_checkfloat(L, 3, fn) : 0.3f;
    *mode = modeAt(L, 4, fn);
}

}  // namespace

// ---- Animation -----------------------------------------------------------------------

TBX_BINDING(Animation_Get_PropClip) {
    toluafix_pushusertype_tbxobject(L, animationOf(L, fn).GetClip());
    return 1;
}

TBX_BINDING(Animation_Set_PropClip) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    anim.SetClip(shared(tbx_checkobject<rt::AnimationClip>(L, 2, fn)));
    return 0;
}

TBX_BINDING(Animation_Get_PropPlayAutomatically) {
    lua_pushboolean(L, animationOf(L, fn).GetPlayAutomatically());
    return 1;
}

TBX_BINDING(Animation_Set_PropPlayAutomatically) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.SetPlayAutomatically(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_Get_PropWrapMode) {
    lua_pushinteger(L, animationOf(L, fn).GetWrapMode());
    return 1;
}

TBX_BINDING(Animation_Set_PropWrapMode) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.SetWrapMode(static_cast<rt::WrapMode>(tbx_checkint(L, 2, fn)));
    return 0;
}

TBX_BINDING(Animation_Get_PropIsPlaying) {
    lua_pushboolean(L, animationOf(L, fn).IsPlaying());
    return 1;
}

TBX_BINDING(Animation_Get_PropAnimatePhysics) {
    lua_pushboolean(L, animationOf(L, fn).GetAnimatePhysics());
    return 1;
}

TBX_BINDING(Animation_Set_PropAnimatePhysics) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.SetAnimatePhysics(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_Get_PropAnimateOnlyIfVisible) {
    lua_pushboolean(L, animationOf(L, fn).GetCullingType() == rt::kCullBasedOnRenderers);
    return 1;
}

TBX_BINDING(Animation_Set_PropAnimateOnlyIfVisible) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.SetCullingType(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_Get_PropCullingType) {
    lua_pushinteger(L, animationOf(L, fn).GetCullingType());
    return 1;
}

TBX_BINDING(Animation_Set_PropCullingType) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.SetCullingType(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_USER_INTERNAL_get_localBounds) {
    const rt::AABB& b = tbx_self<rt::Animation>(L, fn)->GetLocalBounds();
    tolua_pushAABB(L, b.center, b.extent);
    return 1;
}

TBX_BINDING(Animation_USER_INTERNAL_set_localBounds) {
    rt::Animation* self = tbx_self<rt::Animation>(L, fn);
    rt::AABB b;
    if (!luaval_to_AABB(L, 2, &b)) tbx_ferror(L, fn);
    self->SetLocalBounds(b);
    return 0;
}

TBX_BINDING(Animation_INTERNAL_CALL_Stop) {
    animationOf(L, fn).Stop();
    return 0;
}

TBX_BINDING(Animation_Internal_StopByName) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.Stop(tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_Internal_RewindByName) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.Rewind(tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_INTERNAL_CALL_Rewind) {
    animationOf(L, fn).Rewind();
    return 0;
}

TBX_BINDING(Animation_INTERNAL_CALL_Sample) {
    animationOf(L, fn).Sample();
    return 0;
}

TBX_BINDING(Animation_IsPlaying) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    lua_pushboolean(L, anim.IsPlaying(tbx_checkstring(L, 2, fn)));
    return 1;
}

TBX_BINDING(Animation_Play) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    if (lua_gettop(L) == 1) return playDefault(L, anim);
    const std::string name = tbx_checkstring(L, 2, fn);
    lua_pushboolean(L, anim.Play(name, modeAt(L, 3, fn)));
    return 1;
}

TBX_BINDING(Animation_Playi) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    if (lua_gettop(L) == 1) return playDefault(L, anim);
    const int index = tbx_checkint(L, 2, fn);
    // An index outside the states plays nothing (false).
    lua_pushboolean(L, anim.PlayAtIndex(index, modeAt(L, 3, fn)));
    return 1;
}

TBX_BINDING(Animation_PlayState) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    if (lua_gettop(L) == 1) return playDefault(L, anim);
    rt::AnimationState* state = tbx_checkobject<rt::AnimationState>(L, 2, fn);
    const rt::PlayMode mode = modeAt(L, 3, fn);
    if (!state) {
        rt::ErrorString("Animation_PlayState state null");
        return 0;
    }
    anim.Play(*state, mode);
    return 0;
}

TBX_BINDING(Animation_CrossFade) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    float fade;
    rt::PlayMode mode;
    fadeArgs(L, fn, &fade, &mode);
    anim.CrossFade(tbx_checkstring(L, 2, fn), fade, mode);
    return 0;
}

TBX_BINDING(Animation_CrossFadeIdx) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    float fade;
    rt::PlayMode mode;
    fadeArgs(L, fn, &fade, &mode);
    // An index outside the states fades nothing.
    anim.CrossFadeAtIndex(tbx_checkint(L, 2, fn), fade, mode);
    return 0;
}

TBX_BINDING(Animation_CrossFadeState) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    float fade;
    rt::PlayMode mode;
    fadeArgs(L, fn, &fade, &mode);
    rt::AnimationState* state = tbx_checkobject<rt::AnimationState>(L, 2, fn);
    if (!state) {
        rt::ErrorString("Animation_CrossFadeState state null");
        return 0;
    }
    anim.CrossFade(*state, fade, mode);
    return 0;
}

TBX_BINDING(Animation_Blend) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    const std::string name = tbx_checkstring(L, 2, fn);
    const float weight = tbx_checkfloat(L, 3, fn);
    anim.Blend(name, weight, tbx_checkfloat(L, 4, fn));
    return 0;
}

TBX_BINDING(Animation_CrossFadeQueued) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    const std::string name = tbx_checkstring(L, 2, fn);
    const float fade = tbx_checkfloat(L, 3, fn);
    const int queue = tbx_checkint(L, 4, fn);
    const int mode = tbx_checkint(L, 5, fn);
    anim.CrossFadeQueued(name, fade, static_cast<rt::QueueMode>(queue), static_cast<rt::PlayMode>(mode));
    return 0;
}

TBX_BINDING(Animation_PlayQueued) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    const std::string name = tbx_checkstring(L, 2, fn);
    const int queue = tbx_checkint(L, 3, fn);
    const int mode = tbx_checkint(L, 4, fn);
    anim.CrossFadeQueued(name, 0.0f, static_cast<rt::QueueMode>(queue), static_cast<rt::PlayMode>(mode));
    return 0;
}

TBX_BINDING(Animation_AddClip) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    rt::AnimationClip* clip = tbx_checkobject<rt::AnimationClip>(L, 2, fn);
    if (!clip) return 0;  // no clip: nothing to add
    const std::string name = tbx_checkstring(L, 3, fn);
    const int firstFrame = tbx_checkint(L, 4, fn);
    const int lastFrame = tbx_checkint(L, 5, fn);
    const bool addLoopFrame = tbx_checkboolean(L, 6, fn);
    anim.AddClip(shared(clip), name, firstFrame, lastFrame, addLoopFrame);
    return 0;
}

TBX_BINDING(Animation_RemoveClip) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    // nil removes nothing; the states of the clip go, and their proxies with them.
    anim.RemoveClip(tbx_checkobject<rt::AnimationClip>(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_GetClipCount) {
    lua_pushinteger(L, animationOf(L, fn).GetClipCount());
    return 1;
}

TBX_BINDING(Animation_RemoveClip2) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.RemoveClip(tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(Animation_PlayDefaultAnimation) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    lua_pushboolean(L, anim.PlayDefaultAnimation(static_cast<rt::PlayMode>(tbx_checkint(L, 2, fn))));
    return 1;
}

TBX_BINDING(Animation_INTERNAL_CALL_SyncLayer) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.SyncLayer(tbx_checkint(L, 2, fn));  // a sorted set: a layer is in it once
    return 0;
}

TBX_BINDING(Animation_GetState) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    rt::AnimationState* state = anim.GetState(tbx_checkstring(L, 2, fn));
    if (!state) return 0;
    tbx_pushtracked(L, state);
    return 1;
}

TBX_BINDING(Animation_GetStateAtIndex) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    rt::AnimationState* state = anim.GetStateAtIndex(tbx_checkint(L, 2, fn));
    if (!state) return 0;
    tbx_pushtracked(L, state);
    return 1;
}

TBX_BINDING(Animation_GetStateCount) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.BuildAnimationStates();
    lua_pushinteger(L, anim.GetStateCount());
    return 1;
}

TBX_BINDING(Animation_BuildNameTable) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.BuildAnimationStates();
    const int count = anim.GetStateCount();
    if (count == 0) return 0;
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        tbx_pushstring(L, anim.GetStateAtIndex(i)->GetName());
        lua_pushinteger(L, i);
        lua_rawset(L, -3);
    }
    return 1;
}

// ---- AnimationState ------------------------------------------------------------------

TBX_BINDING(AnimationState_Get_PropEnabled) {
    lua_pushboolean(L, tbx_self<rt::AnimationState>(L, fn)->GetEnabled());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropEnabled) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetEnabled(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropWeight) {
    lua_pushnumber(L, tbx_self<rt::AnimationState>(L, fn)->GetWeight());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropWeight) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetWeight(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropWrapMode) {
    lua_pushinteger(L, tbx_self<rt::AnimationState>(L, fn)->GetWrapMode());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropWrapMode) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetWrapMode(static_cast<rt::WrapMode>(tbx_checkint(L, 2, fn)));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropTime) {
    lua_pushnumber(L, tbx_self<rt::AnimationState>(L, fn)->GetTime());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropTime) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetTime(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropNormalizedTime) {
    lua_pushnumber(L, tbx_self<rt::AnimationState>(L, fn)->GetNormalizedTime());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropNormalizedTime) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetNormalizedTime(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropSpeed) {
    lua_pushnumber(L, tbx_self<rt::AnimationState>(L, fn)->GetSpeed());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropSpeed) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetSpeed(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropNormalizedSpeed) {
    lua_pushnumber(L, tbx_self<rt::AnimationState>(L, fn)->GetNormalizedSpeed());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropNormalizedSpeed) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetNormalizedSpeed(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropLength) {
    lua_pushnumber(L, tbx_self<rt::AnimationState>(L, fn)->GetLength());
    return 1;
}

TBX_BINDING(AnimationState_Get_PropLayer) {
    lua_pushinteger(L, tbx_self<rt::AnimationState>(L, fn)->GetLayer());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropLayer) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetLayer(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropClip) {
    toluafix_pushusertype_tbxobject(L, tbx_self<rt::AnimationState>(L, fn)->GetClip());
    return 1;
}

TBX_BINDING(AnimationState_Get_PropName) {
    tbx_pushstring(L, tbx_self<rt::AnimationState>(L, fn)->GetName());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropName) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetName(tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationState_Get_PropBlendMode) {
    lua_pushinteger(L, tbx_self<rt::AnimationState>(L, fn)->GetBlendMode());
    return 1;
}

TBX_BINDING(AnimationState_Set_PropBlendMode) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    self->SetBlendMode(static_cast<rt::AnimationBlendMode>(tbx_checkint(L, 2, fn)));
    return 0;
}

namespace {

// The curve path of a mixing transform: where it stands below the state's animated object.
// A transform elsewhere (or a state of no component) has none; that is logged.
bool mixingPath(const rt::AnimationState& state, const rt::Transform& t, std::string* path) {
    const rt::Animation* owner = rt::Animation::OwnerOf(&state);
    if (owner && owner->GetPathOf(t, path)) return true;
    rt::LogMessage(rt::kLogWarning, "Mixing transform '%s' is not part of the animated object of state '%s'",
                   t.GetName().c_str(), state.GetName().c_str());
    return false;
}

}  // namespace

TBX_BINDING(AnimationState_AddMixingTransform) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    rt::Transform* t = tbx_checkobject<rt::Transform>(L, 2, fn);
    const bool recursive = lua_gettop(L) >= 3 ? tbx_checkboolean(L, 3, fn) : true;
    std::string path;
    if (t && mixingPath(*self, *t, &path)) self->AddMixingTransform(path, recursive);
    return 0;
}

TBX_BINDING(AnimationState_RemoveMixingTransform) {
    rt::AnimationState* self = tbx_self<rt::AnimationState>(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    rt::Transform* t = tbx_checkobject<rt::Transform>(L, 2, fn);
    std::string path;
    if (t && mixingPath(*self, *t, &path)) self->RemoveMixingTransform(path);
    return 0;
}

// ---- AnimationClip -------------------------------------------------------------------

TBX_BINDING(lua_AnimationClip_constructor) {
    // A clip of the runtime's asset list: it lives on when Lua lets go of it.
    toluafix_pushusertype_tbxobject(L, rt::CreateAnimationClipAsset().get());
    return 1;
}

TBX_BINDING(AnimationClip_Get_PropLength) {
    lua_pushnumber(L, tbx_self<rt::AnimationClip>(L, fn)->GetLength());
    return 1;
}

TBX_BINDING(AnimationClip_Get_PropStartTime) {
    lua_pushnumber(L, tbx_self<rt::AnimationClip>(L, fn)->GetStartTime());
    return 1;
}

TBX_BINDING(AnimationClip_Get_USER_PropStopTime) {
    lua_pushnumber(L, tbx_self<rt::AnimationClip>(L, fn)->GetStopTime());
    return 1;
}

TBX_BINDING(AnimationClip_Get_PropFrameRate) {
    lua_pushnumber(L, tbx_self<rt::AnimationClip>(L, fn)->GetFrameRate());
    return 1;
}

TBX_BINDING(AnimationClip_Set_PropFrameRate) {
    rt::AnimationClip* self = tbx_self<rt::AnimationClip>(L, fn);
    self->SetFrameRate(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(AnimationClip_Get_PropWrapMode) {
    lua_pushinteger(L, tbx_self<rt::AnimationClip>(L, fn)->GetWrapMode());
    return 1;
}

TBX_BINDING(AnimationClip_Set_PropWrapMode) {
    rt::AnimationClip* self = tbx_self<rt::AnimationClip>(L, fn);
    self->SetWrapMode(static_cast<rt::WrapMode>(tbx_checkint(L, 2, fn)));
    return 0;
}

TBX_BINDING(AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity) {
    tbx_self<rt::AnimationClip>(L, fn)->EnsureQuaternionContinuity();
    return 0;
}

TBX_BINDING(AnimationClip_INTERNAL_CALL_ClearCurves) {
    tbx_self<rt::AnimationClip>(L, fn)->ClearCurves();
    return 0;
}

TBX_BINDING(AnimationClip_AddEvent) {
    rt::AnimationClip* self = tbx_self<rt::AnimationClip>(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    rt::AnimationEvent* event = tbx_checkobject<rt::AnimationEvent>(L, 2, fn);
    if (event) self->AddEvent(*event);  // a copy; nil adds nothing
    return 0;
}

// ---- AnimationEvent ------------------------------------------------------------------

TBX_BINDING(lua_AnimationEvent_constructor) {
    tolua_pushusertype(L, new rt::AnimationEvent(), TbxType<rt::AnimationEvent>::name);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_AnimationEvent_finalize(lua_State* L) {
    delete static_cast<rt::AnimationEvent*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// A field of the event as a property: read with `push`, written with `check`.
#define TBX_EVENT_FIELD(Prop, field, push, check)                       \
    TBX_BINDING(AnimationEvent_Get_Prop##Prop) {                        \
        push(L, tbx_self<rt::AnimationEvent>(L, fn)->field);            \
        return 1;                                                       \
    }                                                                   \
    TBX_BINDING(AnimationEvent_Set_Prop##Prop) {                        \
        rt::AnimationEvent* self = tbx_self<rt::AnimationEvent>(L, fn); \
        self->field = check(L, 2, fn);                                  \
        return 0;                                                       \
    }

TBX_EVENT_FIELD(Data, data, tbx_pushstring, tbx_checkstring)
TBX_EVENT_FIELD(StringParameter, stringParameter, tbx_pushstring, tbx_checkstring)
TBX_EVENT_FIELD(FunctionName, functionName, tbx_pushstring, tbx_checkstring)
TBX_EVENT_FIELD(FloatParameter, floatParameter, lua_pushnumber, tbx_checkfloat)
TBX_EVENT_FIELD(IntParameter, intParameter, lua_pushinteger, tbx_checkint)
TBX_EVENT_FIELD(Time, time, lua_pushnumber, tbx_checkfloat)
TBX_EVENT_FIELD(MessageOptions, messageOptions, lua_pushinteger, tbx_checkint)

#undef TBX_EVENT_FIELD

TBX_BINDING(AnimationEvent_Get_PropObjectReferenceParameter) {
    toluafix_pushusertype_tbxobject(L, tbx_self<rt::AnimationEvent>(L, fn)->GetObjectReferenceParameter());
    return 1;
}

TBX_BINDING(AnimationEvent_Set_PropObjectReferenceParameter) {
    rt::AnimationEvent* self = tbx_self<rt::AnimationEvent>(L, fn);
    rt::Object* object = tbx_checkobject<rt::Object>(L, 2, fn);
    self->SetObjectReferenceParameter(object);
    return 0;
}

TBX_BINDING(AnimationEvent_GetPropAnimationState) {
    rt::AnimationEvent* self = tbx_self<rt::AnimationEvent>(L, fn);
    // The state that fired the event, while it lives (nil for events made by scripts).
    rt::AnimationState* state = rt::Animation::OwnerOf(self->animationState) ? self->animationState : nullptr;
    tbx_pushtracked(L, state);
    return 1;
}

// ---- registration --------------------------------------------------------------------

namespace {

const TbxMember kAnimationEventMembers[] = {
    TBX_FUNCTION("new", lua_AnimationEvent_constructor),
    TBX_FUNCTION("Create", lua_AnimationEvent_constructor),
    TBX_PROPERTY("data", AnimationEvent_Get_PropData, AnimationEvent_Set_PropData),
    TBX_PROPERTY("stringParameter", AnimationEvent_Get_PropStringParameter, AnimationEvent_Set_PropStringParameter),
    TBX_PROPERTY("floatParameter", AnimationEvent_Get_PropFloatParameter, AnimationEvent_Set_PropFloatParameter),
    TBX_PROPERTY("intParameter", AnimationEvent_Get_PropIntParameter, AnimationEvent_Set_PropIntParameter),
    TBX_PROPERTY("objectReferenceParameter", AnimationEvent_Get_PropObjectReferenceParameter,
                 AnimationEvent_Set_PropObjectReferenceParameter),
    TBX_PROPERTY("functionName", AnimationEvent_Get_PropFunctionName, AnimationEvent_Set_PropFunctionName),
    TBX_PROPERTY("time", AnimationEvent_Get_PropTime, AnimationEvent_Set_PropTime),
    TBX_PROPERTY("messageOptions", AnimationEvent_Get_PropMessageOptions, AnimationEvent_Set_PropMessageOptions),
    TBX_PROPERTY("animationState", AnimationEvent_GetPropAnimationState, nullptr),
};

const TbxMember kAnimationClipMembers[] = {
    TBX_FUNCTION("New", lua_AnimationClip_constructor),
    TBX_PROPERTY("length", AnimationClip_Get_PropLength, nullptr),
    TBX_PROPERTY("startTime", AnimationClip_Get_PropStartTime, nullptr),
    TBX_PROPERTY("stopTime", AnimationClip_Get_USER_PropStopTime, nullptr),
    TBX_PROPERTY("frameRate", AnimationClip_Get_PropFrameRate, AnimationClip_Set_PropFrameRate),
    TBX_PROPERTY("wrapMode", AnimationClip_Get_PropWrapMode, AnimationClip_Set_PropWrapMode),
    TBX_FUNCTION("EnsureQuaternionContinuity", AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity),
    TBX_FUNCTION("ClearCurves", AnimationClip_INTERNAL_CALL_ClearCurves),
    TBX_FUNCTION("AddEvent", AnimationClip_AddEvent),
};

const TbxMember kAnimationStateMembers[] = {
    TBX_PROPERTY("enabled", AnimationState_Get_PropEnabled, AnimationState_Set_PropEnabled),
    TBX_PROPERTY("weight", AnimationState_Get_PropWeight, AnimationState_Set_PropWeight),
    TBX_PROPERTY("wrapMode", AnimationState_Get_PropWrapMode, AnimationState_Set_PropWrapMode),
    TBX_PROPERTY("time", AnimationState_Get_PropTime, AnimationState_Set_PropTime),
    TBX_PROPERTY("normalizedTime", AnimationState_Get_PropNormalizedTime, AnimationState_Set_PropNormalizedTime),
    TBX_PROPERTY("speed", AnimationState_Get_PropSpeed, AnimationState_Set_PropSpeed),
    TBX_PROPERTY("normalizedSpeed", AnimationState_Get_PropNormalizedSpeed, AnimationState_Set_PropNormalizedSpeed),
    TBX_PROPERTY("length", AnimationState_Get_PropLength, nullptr),
    TBX_PROPERTY("layer", AnimationState_Get_PropLayer, AnimationState_Set_PropLayer),
    TBX_PROPERTY("clip", AnimationState_Get_PropClip, nullptr),
    TBX_PROPERTY("name", AnimationState_Get_PropName, AnimationState_Set_PropName),
    TBX_PROPERTY("blendMode", AnimationState_Get_PropBlendMode, AnimationState_Set_PropBlendMode),
    TBX_FUNCTION("AddMixingTransform", AnimationState_AddMixingTransform),
    TBX_FUNCTION("RemoveMixingTransform", AnimationState_RemoveMixingTransform),
};

const TbxMember kAnimationMembers[] = {
    TBX_PROPERTY("clip", Animation_Get_PropClip, Animation_Set_PropClip),
    TBX_PROPERTY("automatically", Animation_Get_PropPlayAutomatically, Animation_Set_PropPlayAutomatically),
    TBX_PROPERTY("wrapMode", Animation_Get_PropWrapMode, Animation_Set_PropWrapMode),
    TBX_PROPERTY("isPlaying", Animation_Get_PropIsPlaying, nullptr),
    TBX_PROPERTY("animatePhysics", Animation_Get_PropAnimatePhysics, Animation_Set_PropAnimatePhysics),
    TBX_PROPERTY("animateOnlyIfVisible", Animation_Get_PropAnimateOnlyIfVisible,
                 Animation_Set_PropAnimateOnlyIfVisible),
    TBX_PROPERTY("cullingType", Animation_Get_PropCullingType, Animation_Set_PropCullingType),
    TBX_PROPERTY("localBounds", Animation_USER_INTERNAL_get_localBounds, Animation_USER_INTERNAL_set_localBounds),
    TBX_FUNCTION("Stop", Animation_INTERNAL_CALL_Stop),
    TBX_FUNCTION("StopByName", Animation_Internal_StopByName),
    TBX_FUNCTION("RewindByName", Animation_Internal_RewindByName),
    TBX_FUNCTION("Rewind", Animation_INTERNAL_CALL_Rewind),
    TBX_FUNCTION("Sample", Animation_INTERNAL_CALL_Sample),
    TBX_FUNCTION("IsPlaying", Animation_IsPlaying),
    TBX_FUNCTION("Play", Animation_Play),
    TBX_FUNCTION("PlayIdx", Animation_Playi),
    TBX_FUNCTION("PlayState", Animation_PlayState),
    TBX_FUNCTION("CrossFade", Animation_CrossFade),
    TBX_FUNCTION("CrossFadeIdx", Animation_CrossFadeIdx),
    TBX_FUNCTION("CrossFadeState", Animation_CrossFadeState),
    TBX_FUNCTION("Blend", Animation_Blend),
    TBX_FUNCTION("CrossFadeQueued", Animation_CrossFadeQueued),
    TBX_FUNCTION("PlayQueued", Animation_PlayQueued),
    TBX_FUNCTION("AddClip", Animation_AddClip),
    TBX_FUNCTION("RemoveClip", Animation_RemoveClip),
    TBX_FUNCTION("GetClipCount", Animation_GetClipCount),
    TBX_FUNCTION("RemoveClip2", Animation_RemoveClip2),
    TBX_FUNCTION("PlayDefaultAnimation", Animation_PlayDefaultAnimation),
    TBX_FUNCTION("SyncLayer", Animation_INTERNAL_CALL_SyncLayer),
    TBX_FUNCTION("GetState", Animation_GetState),
    TBX_FUNCTION("GetStateAtIndex", Animation_GetStateAtIndex),
    TBX_FUNCTION("GetStateCount", Animation_GetStateCount),
    TBX_FUNCTION("BuildNameTable", Animation_BuildNameTable),
};

}  // namespace

int lua_register_zvn_AnimationEvent(lua_State* L) {
    tbx_registerClass(L, "AnimationEvent", "ZVNEngine.AnimationEvent", "", -1, lua_AnimationEvent_finalize,
                      kAnimationEventMembers);
    return 1;
}

int lua_register_zvn_AnimationClip(lua_State* L) {
    tbx_registerClass(L, "AnimationClip", "ZVNEngine.AnimationClip", "", rt::kClassAnimationClip, nullptr,
                      kAnimationClipMembers);
    return 1;
}

int lua_register_zvn_AnimationState(lua_State* L) {
    tbx_registerClass(L, "AnimationState", "ZVNEngine.AnimationState", "", -1, nullptr, kAnimationStateMembers);
    return 1;
}

int lua_register_zvn_Animation(lua_State* L) {
    tbx_registerClass(L, "Animation", "ZVNEngine.Animation", "", rt::kClassAnimation, nullptr, kAnimationMembers);
    return 1;
}
