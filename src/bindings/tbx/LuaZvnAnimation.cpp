// The module's animation classes: ZVNEngine.Animation (the legacy animation component),
// AnimationState, AnimationClip and AnimationEvent. None has a Lua base (an Animation value
// has no `gameObject`); all four answer a nil receiver with "invalid 'self'". An animation
// state is never in the class map: it reaches Lua only under its explicit type, and its
// proxy is cut when the state goes (its clip removed, its animation destroyed). Events that
// Lua creates belong to their Lua values.
#include <memory>
#include <string>

#include "bindings/tbx/TbxForms.h"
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

// Resolves the receiver through tbx_self and returns its legacy animation by reference. The
// functions that read the Lua stack by hand (the cross-fades, addClip, buildNameTable) call this
// first, so the receiver is checked before any other argument. The name in fn is the one an error
// reports.
rt::LegacyAnimation& animationOf(lua_State* L, const char* fn) {
    return tbx_self<rt::Animation>(L, fn)->GetLegacyAnimation();
}

// The optional mode at lo (the runtime's play modes; 0 when not given).
rt::PlayMode modeAt(lua_State* L, int lo, const char* fn) {
    // Presence is judged by the stack height alone, so an explicit nil at lo counts as given and
    // goes through tbx_checkint. With lo = 4 and three values on the stack the mode is 0; with
    // four, the fourth is read.
    return static_cast<rt::PlayMode>(lua_gettop(L) >= lo ? tbx_checkint(L, lo, fn) : 0);
}

// Animations share their clips; every clip Lua can hold is shared by the runtime (an asset or
// a clip of an animation), so none is refused here in practice.
std::shared_ptr<rt::AnimationClip> shared(rt::AnimationClip* clip) {
    // Locking weak_from_this joins the ownership the clip already has. Building a new shared_ptr
    // from the raw pointer would start a second count and delete the clip twice. For a clip that
    // no shared_ptr holds, lock gives null and does not throw.
    std::shared_ptr<rt::AnimationClip> s = clip ? clip->weak_from_this().lock() : nullptr;
    // A null clip passes through silently; only a real clip without an owner is logged. The caller
    // then goes on with a null pointer, as it would for nil.
    if (clip && !s) rt::LogMessage(rt::kLogError, "AnimationClip '%s' is held by nobody", clip->GetName().c_str());
    return s;
}

// Fade length (argument 3, default 0.3) and mode (argument 4, default 0) of the cross-fades.
void fadeArgs(lua_State* L, const char* fn, float* fade, rt::PlayMode* mode) {
    *fade = lua_gettop(L) >= 3 ? tbx_checkfloat(L, 3, fn) : 0.3f;
    *mode = modeAt(L, 4, fn);
}

using rt::Animation;
using rt::AnimationClip;
using rt::AnimationEvent;
using rt::AnimationState;
using rt::LegacyAnimation;
using tbx::method;
using tbx::methodByArity;
using tbx::NoneIfNull;
using tbx::Tracked;
using zvb::Field;
using zvb::property;

// A member of the component's legacy animation, called through the component.
template <auto F, class = decltype(F)>
struct Legacy;
// The defaulted second parameter of the primary template is the type of F, so writing Legacy<F>
// matches this specialization by signature and yields R and A. A binding built this way has the
// same parameters as the member, with the component put in front.
template <auto F, class R, class... A>
struct Legacy<F, R (LegacyAnimation::*)(A...)> {
    // The legacy animation is fetched from the component at each call, so no reference to it is
    // kept between calls. For SetWrapMode this becomes a plain function that takes an Animation*
    // and the wrap mode.
    static R call(Animation* a, A... args) { return (a->GetLegacyAnimation().*F)(args...); }
};
// A pointer to a const member function is a different type from a non-const one, so const members
// need this second match. Without it Legacy<F> would stay an incomplete type for them.
template <auto F, class R, class... A>
struct Legacy<F, R (LegacyAnimation::*)(A...) const> {
    static R call(Animation* a, A... args) { return (a->GetLegacyAnimation().*F)(args...); }
};
// A constant that holds the function pointer, so that it can itself be a template argument, as in
// method<legacy<&LegacyAnimation::GetClip>>. It works only where the member name stands for a
// single function; members called both with and without a name go through the small wrappers
// below.
template <auto F>
constexpr auto legacy = &Legacy<F>::call;

// ---- Animation -----------------------------------------------------------------------

void setClip(Animation* a, AnimationClip* clip) { a->GetLegacyAnimation().SetClip(shared(clip)); }
// IsPlaying is called here without an argument and in isPlayingName with one. Each wrapper fixes
// one call form, and the member table exposes them as the property isPlaying and the method
// IsPlaying, which differ only in the case of the first letter.
bool isPlaying(Animation* a) { return a->GetLegacyAnimation().IsPlaying(); }
bool isPlayingName(Animation* a, std::string name) { return a->GetLegacyAnimation().IsPlaying(name); }
// Reduces the culling type to a yes or no: true for kCullBasedOnRenderers alone, false for each
// other type. A script that needs the exact type reads cullingType instead.
bool animateOnlyIfVisible(Animation* a) {
    return a->GetLegacyAnimation().GetCullingType() == rt::kCullBasedOnRenderers;
}
// Stop and Rewind follow the pattern of isPlaying: one wrapper without a name, one with it. Lua
// sees them under separate names (Stop and StopByName, Rewind and RewindByName), so no choice by
// argument count is needed.
void stop(Animation* a) { a->GetLegacyAnimation().Stop(); }
void stopByName(Animation* a, std::string name) { a->GetLegacyAnimation().Stop(name); }
void rewind(Animation* a) { a->GetLegacyAnimation().Rewind(); }
void rewindByName(Animation* a, std::string name) { a->GetLegacyAnimation().Rewind(name); }

// Every play form with only the receiver plays the default clip with mode 0.
bool playDefault(Animation* a) { return a->GetLegacyAnimation().PlayDefaultAnimation(rt::kStopSameLayer); }
// The full form behind Play. The member table lists playDefault, playName and this function in
// order of argument count: Play() takes the default clip, Play("run") comes here through playName
// with kStopSameLayer, and Play("run", mode) comes here directly. The result is what the runtime's
// Play returns.
bool play(Animation* a, std::string name, rt::PlayMode mode) { return a->GetLegacyAnimation().Play(name, mode); }
bool playName(Animation* a, std::string name) { return play(a, name, rt::kStopSameLayer); }
// An index outside the states plays nothing (false).
bool playAt(Animation* a, int index, rt::PlayMode mode) { return a->GetLegacyAnimation().PlayAtIndex(index, mode); }
// Leaves the mode at kStopSameLayer and hands the index on to playAt, so PlayIdx(2) and PlayIdx(2,
// 0) take the same path when mode 0 is kStopSameLayer.
bool playIndex(Animation* a, int index) { return playAt(a, index, rt::kStopSameLayer); }
// Plays a state object rather than a name or an index. It gives no result, whereas PlayState with
// only the receiver goes to playDefault and does return a boolean.
void playState(Animation* a, AnimationState* state, rt::PlayMode mode) {
    // The runtime's Play takes the state by reference, so a null must be stopped before it is
    // dereferenced. It is reported as an error in the log and the Lua call returns normally.
    if (!state) {
        rt::ErrorString("Animation_PlayState state null");
        return;
    }
    a->GetLegacyAnimation().Play(*state, mode);
}
void playStateOnly(Animation* a, AnimationState* state) { playState(a, state, rt::kStopSameLayer); }

// The cross-fades read their fade length (argument 3, default 0.3) and mode (argument 4,
// default 0) before what they fade to.
int crossFade(lua_State* L, const char* fn) {
    // Receiver first, then fade and mode, and the name last. If both the fade and the name are
    // wrong, the error is therefore raised for the fade. CrossFade("run") ends as a fade of 0.3
    // with mode 0, and CrossFade("run", 1) as a fade of 1 with mode 0.
    rt::LegacyAnimation& anim = animationOf(L, fn);
    float fade;
    rt::PlayMode mode;
    fadeArgs(L, fn, &fade, &mode);
    anim.CrossFade(tbx_checkstring(L, 2, fn), fade, mode);
    return 0;
}

// Keeps the same order as crossFade: the index in argument 2 is checked only after the optional
// arguments 3 and 4. Indices count from 0, as in the table made by buildNameTable.
int crossFadeIdx(lua_State* L, const char* fn) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    float fade;
    rt::PlayMode mode;
    fadeArgs(L, fn, &fade, &mode);
    // An index outside the states fades nothing.
    anim.CrossFadeAtIndex(tbx_checkint(L, 2, fn), fade, mode);
    return 0;
}

// The cross-fade to a state object. It returns nothing to Lua on either path, so a script cannot
// tell from the result whether a fade began.
int crossFadeState(lua_State* L, const char* fn) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    float fade;
    rt::PlayMode mode;
    fadeArgs(L, fn, &fade, &mode);
    // Read after the fade arguments, as in the other two forms, so a wrong fade or mode raises its
    // error even when the state is nil.
    rt::AnimationState* state = tbx_checkobject<rt::AnimationState>(L, 2, fn);
    // CrossFade needs a reference to a state, so null ends here with a logged error and no Lua
    // error. The animation is left as it was.
    if (!state) {
        rt::ErrorString("Animation_CrossFadeState state null");
        return 0;
    }
    anim.CrossFade(*state, fade, mode);
    return 0;
}

// Sets no defaults of its own: weight and fade are both plain parameters, unlike the fade of the
// cross-fades, which falls back to 0.3.
void blend(Animation* a, std::string name, float weight, float fade) {
    a->GetLegacyAnimation().Blend(name, weight, fade);
}
// The queue mode and the play mode arrive as plain integers and are cast to the runtime's enums
// here. Both are ints side by side, so swapping them would still compile; the order is name, fade,
// queue, mode.
void crossFadeQueued(Animation* a, std::string name, float fade, int queue, int mode) {
    a->GetLegacyAnimation().CrossFadeQueued(name, fade, static_cast<rt::QueueMode>(queue),
                                            static_cast<rt::PlayMode>(mode));
}
// A queued play is a queued cross-fade with a fade length of 0. PlayQueued("run", q, m) becomes
// CrossFadeQueued("run", 0, q, m), so a change to crossFadeQueued affects both.
void playQueued(Animation* a, std::string name, int queue, int mode) { crossFadeQueued(a, name, 0.0f, queue, mode); }

// Reads the stack by hand so that a nil clip can end the call before the remaining arguments are
// looked at; a wrapper that converts all parameters up front could not do that.
int addClip(lua_State* L, const char* fn) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    rt::AnimationClip* clip = tbx_checkobject<rt::AnimationClip>(L, 2, fn);
    // This return stands before the checks of arguments 3 to 6, so AddClip(nil) with nothing after
    // it raises no error. Moving it down would make such calls fail.
    if (!clip) return 0;  // no clip: nothing to add
    const std::string name = tbx_checkstring(L, 3, fn);
    const int firstFrame = tbx_checkint(L, 4, fn);
    const int lastFrame = tbx_checkint(L, 5, fn);
    const bool addLoopFrame = tbx_checkboolean(L, 6, fn);
    // The animation is given a share in the clip's ownership, not the raw pointer from Lua. The
    // name and the frame range are handed to the runtime as they were read.
    anim.AddClip(shared(clip), name, firstFrame, lastFrame, addLoopFrame);
    return 0;
}

// nil removes nothing; the states of the clip go, and their proxies with them.
void removeClip(Animation* a, AnimationClip* clip) { a->GetLegacyAnimation().RemoveClip(clip); }
void removeClipByName(Animation* a, std::string name) { a->GetLegacyAnimation().RemoveClip(name); }
// The inner braces fill Tracked, the outer ones NoneIfNull. Tracked matters because the animation
// owns the state: the Lua value has to be cut off when the state goes, or it would point to freed
// memory. A name without a state travels on as a null pointer and raises no error here.
NoneIfNull<Tracked<AnimationState>> state(Animation* a, std::string name) {
    return {{a->GetLegacyAnimation().GetState(name)}};
}
// Looks the state up by its index from 0 and returns it in the same wrapping as state does, so
// both give Lua the same kind of value.
NoneIfNull<Tracked<AnimationState>> stateAt(Animation* a, int index) {
    return {{a->GetLegacyAnimation().GetStateAtIndex(index)}};
}
int stateCount(Animation* a) {
    LegacyAnimation& anim = a->GetLegacyAnimation();
    // The states are built before they are counted, so that the number fits the clips the
    // animation has now. buildNameTable makes the same call for the same reason.
    anim.BuildAnimationStates();
    return anim.GetStateCount();
}

// Maps each state name to its index, so that a script can look a name up once and then use the
// calls that take an index. For the states "idle" and "run" the result is {idle = 0, run = 1}, and
// PlayIdx(1) then plays "run".
int buildNameTable(lua_State* L, const char* fn) {
    rt::LegacyAnimation& anim = animationOf(L, fn);
    anim.BuildAnimationStates();
    const int count = anim.GetStateCount();
    // With no states the call returns no value at all, not an empty table. A Lua caller that
    // stores the result gets nil and has to test for it before indexing.
    if (count == 0) return 0;
    // The keys are strings, so the space is reserved in the hash part (second size) and none in
    // the array part. This only saves regrowth; the table would work without it.
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        // The state is used without a null test because i stays below the count taken after the
        // build. Nothing in the loop may add or remove states, or that would no longer hold.
        tbx_pushstring(L, anim.GetStateAtIndex(i)->GetName());
        lua_pushinteger(L, i);
        // Key and value lie above the table, which puts it at -3. The call pops both, so each
        // round starts with the table on top again. If two states share a name, the later index
        // replaces the earlier one.
        lua_rawset(L, -3);
    }
    return 1;
}

// ---- AnimationState ------------------------------------------------------------------

// The curve path of a mixing transform: where it stands below the state's animated object.
// A transform elsewhere (or a state of no component) has none; that is logged.
bool mixingPath(const rt::AnimationState& state, const rt::Transform& t, std::string* path) {
    // OwnerOf finds the component that holds the state, as the path can only be measured from that
    // component. It gives null for a state of no component, and the test below then skips
    // GetPathOf.
    const rt::Animation* owner = rt::Animation::OwnerOf(&state);
    if (owner && owner->GetPathOf(t, path)) return true;
    rt::LogMessage(rt::kLogWarning, "Mixing transform '%s' is not part of the animated object of state '%s'",
                   t.GetName().c_str(), state.GetName().c_str());
    // Both causes, no owner and a transform outside the object, end in the same warning and in
    // false. The callers then leave the state's mixing unchanged.
    return false;
}

// The state stores a path and not the transform itself, so the path is worked out first and the
// call goes ahead only if there is one. A nil transform is ignored without a warning; one outside
// the animated object is logged by mixingPath.
void addMixingTransform(AnimationState* state, rt::Transform* t, bool recursive) {
    std::string path;
    if (t && mixingPath(*state, *t, &path)) state->AddMixingTransform(path, recursive);
}
// The form with one argument, chosen by argument count in the member table: AddMixingTransform(t)
// is the same as AddMixingTransform(t, true).
void addMixingTransformTree(AnimationState* state, rt::Transform* t) { addMixingTransform(state, t, true); }
// Works out the path again from where the transform stands at this moment. It matches the path
// used when adding only while the transform keeps its place and name below the animated object.
void removeMixingTransform(AnimationState* state, rt::Transform* t) {
    std::string path;
    if (t && mixingPath(*state, *t, &path)) state->RemoveMixingTransform(path);
}

// ---- AnimationClip -------------------------------------------------------------------

// A clip of the runtime's asset list: it lives on when Lua lets go of it.
AnimationClip* newClip() { return rt::CreateAnimationClipAsset().get(); }
// Since the clip keeps its own copy, the script may change or drop its event afterwards without
// touching the clip. To alter an event already added, changing the Lua value is not enough.
void addEvent(AnimationClip* clip, AnimationEvent* event) {
    if (event) clip->AddEvent(*event);  // a copy; nil adds nothing
}

// ---- AnimationEvent ------------------------------------------------------------------

tbx::Owned<AnimationEvent> newEvent() { return {}; }
// The state that fired the event, while it lives (nil for events made by scripts).
Tracked<AnimationState> firingState(AnimationEvent* e) {
    // The event holds a plain pointer, which by itself does not show whether the state still
    // exists. OwnerOf serves as the test: the pointer is handed out only while some Animation owns
    // the state, and otherwise null is returned.
    return {Animation::OwnerOf(e->animationState) ? e->animationState : nullptr};
}

// ---- registration --------------------------------------------------------------------

const zvb::Member kAnimationEventMembers[] = {
    {"new", tbx::function<&newEvent>, "lua_AnimationEvent_constructor"},
    {"Create", tbx::function<&newEvent>, "lua_AnimationEvent_constructor"},
    property("data", "AnimationEvent_Get_PropData", method<&Field<&AnimationEvent::data>::get>,
             "AnimationEvent_Set_PropData", method<&Field<&AnimationEvent::data>::set>),
    property("stringParameter", "AnimationEvent_Get_PropStringParameter",
             method<&Field<&AnimationEvent::stringParameter>::get>, "AnimationEvent_Set_PropStringParameter",
             method<&Field<&AnimationEvent::stringParameter>::set>),
    property("floatParameter", "AnimationEvent_Get_PropFloatParameter",
             method<&Field<&AnimationEvent::floatParameter>::get>, "AnimationEvent_Set_PropFloatParameter",
             method<&Field<&AnimationEvent::floatParameter>::set>),
    property("intParameter", "AnimationEvent_Get_PropIntParameter", method<&Field<&AnimationEvent::intParameter>::get>,
             "AnimationEvent_Set_PropIntParameter", method<&Field<&AnimationEvent::intParameter>::set>),
    property("objectReferenceParameter", "AnimationEvent_Get_PropObjectReferenceParameter",
             method<&AnimationEvent::GetObjectReferenceParameter>, "AnimationEvent_Set_PropObjectReferenceParameter",
             method<&AnimationEvent::SetObjectReferenceParameter>),
    property("functionName", "AnimationEvent_Get_PropFunctionName", method<&Field<&AnimationEvent::functionName>::get>,
             "AnimationEvent_Set_PropFunctionName", method<&Field<&AnimationEvent::functionName>::set>),
    property("time", "AnimationEvent_Get_PropTime", method<&Field<&AnimationEvent::time>::get>,
             "AnimationEvent_Set_PropTime", method<&Field<&AnimationEvent::time>::set>),
    property("messageOptions", "AnimationEvent_Get_PropMessageOptions",
             method<&Field<&AnimationEvent::messageOptions>::get>, "AnimationEvent_Set_PropMessageOptions",
             method<&Field<&AnimationEvent::messageOptions>::set>),
    property("animationState", "AnimationEvent_GetPropAnimationState", method<&firingState>),
};

// A property with a single name and function can only be read, as length, startTime and stopTime
// are here; those that can be set carry a second pair. The string beside each function is the name
// passed to it for error messages.
const zvb::Member kAnimationClipMembers[] = {
    {"New", tbx::function<&newClip>, "lua_AnimationClip_constructor"},
    property("length", "AnimationClip_Get_PropLength", method<&AnimationClip::GetLength>),
    property("startTime", "AnimationClip_Get_PropStartTime", method<&AnimationClip::GetStartTime>),
    property("stopTime", "AnimationClip_Get_USER_PropStopTime", method<&AnimationClip::GetStopTime>),
    property("frameRate", "AnimationClip_Get_PropFrameRate", method<&AnimationClip::GetFrameRate>,
             "AnimationClip_Set_PropFrameRate", method<&AnimationClip::SetFrameRate>),
    property("wrapMode", "AnimationClip_Get_PropWrapMode", method<&AnimationClip::GetWrapMode>,
             "AnimationClip_Set_PropWrapMode", method<&AnimationClip::SetWrapMode>),
    {"EnsureQuaternionContinuity", method<&AnimationClip::EnsureQuaternionContinuity>,
     "AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity"},
    {"ClearCurves", method<&AnimationClip::ClearCurves>, "AnimationClip_INTERNAL_CALL_ClearCurves"},
    {"AddEvent", method<&addEvent>, "AnimationClip_AddEvent"},
};

// There is no constructor in this table: a script gets a state from an animation (GetState,
// GetStateAtIndex) or from the event it fired. The entries length and clip have no setter.
// AddMixingTransform lists its forms from fewest to most arguments, which must stay so for the
// choice by count.
const zvb::Member kAnimationStateMembers[] = {
    property("enabled", "AnimationState_Get_PropEnabled", method<&AnimationState::GetEnabled>,
             "AnimationState_Set_PropEnabled", method<&AnimationState::SetEnabled>),
    property("weight", "AnimationState_Get_PropWeight", method<&AnimationState::GetWeight>,
             "AnimationState_Set_PropWeight", method<&AnimationState::SetWeight>),
    property("wrapMode", "AnimationState_Get_PropWrapMode", method<&AnimationState::GetWrapMode>,
             "AnimationState_Set_PropWrapMode", method<&AnimationState::SetWrapMode>),
    property("time", "AnimationState_Get_PropTime", method<&AnimationState::GetTime>, "AnimationState_Set_PropTime",
             method<&AnimationState::SetTime>),
    property("normalizedTime", "AnimationState_Get_PropNormalizedTime", method<&AnimationState::GetNormalizedTime>,
             "AnimationState_Set_PropNormalizedTime", method<&AnimationState::SetNormalizedTime>),
    property("speed", "AnimationState_Get_PropSpeed", method<&AnimationState::GetSpeed>,
             "AnimationState_Set_PropSpeed", method<&AnimationState::SetSpeed>),
    property("normalizedSpeed", "AnimationState_Get_PropNormalizedSpeed", method<&AnimationState::GetNormalizedSpeed>,
             "AnimationState_Set_PropNormalizedSpeed", method<&AnimationState::SetNormalizedSpeed>),
    property("length", "AnimationState_Get_PropLength", method<&AnimationState::GetLength>),
    property("layer", "AnimationState_Get_PropLayer", method<&AnimationState::GetLayer>,
             "AnimationState_Set_PropLayer", method<&AnimationState::SetLayer>),
    property("clip", "AnimationState_Get_PropClip", method<&AnimationState::GetClip>),
    property("name", "AnimationState_Get_PropName", method<&AnimationState::GetName>, "AnimationState_Set_PropName",
             method<&AnimationState::SetName>),
    property("blendMode", "AnimationState_Get_PropBlendMode", method<&AnimationState::GetBlendMode>,
             "AnimationState_Set_PropBlendMode", method<&AnimationState::SetBlendMode>),
    {"AddMixingTransform", methodByArity<&addMixingTransformTree, &addMixingTransform>,
     "AnimationState_AddMixingTransform"},
    {"RemoveMixingTransform", method<&removeMixingTransform>, "AnimationState_RemoveMixingTransform"},
};

// Entries come in three kinds: legacy<...> forwards straight to a member of the legacy animation,
// the small functions above fix one call form or convert values, and tbx::body entries read the
// stack themselves. The last kind carries its signature as text, because it cannot be derived from
// a function type; keep that text in step with the code. localBounds is bound to the component
// itself.
const zvb::Member kAnimationMembers[] = {
    property("clip", "Animation_Get_PropClip", method<legacy<&LegacyAnimation::GetClip>>, "Animation_Set_PropClip",
             method<&setClip>),
    property("automatically", "Animation_Get_PropPlayAutomatically",
             method<legacy<&LegacyAnimation::GetPlayAutomatically>>, "Animation_Set_PropPlayAutomatically",
             method<legacy<&LegacyAnimation::SetPlayAutomatically>>),
    property("wrapMode", "Animation_Get_PropWrapMode", method<legacy<&LegacyAnimation::GetWrapMode>>,
             "Animation_Set_PropWrapMode", method<legacy<&LegacyAnimation::SetWrapMode>>),
    property("isPlaying", "Animation_Get_PropIsPlaying", method<&isPlaying>),
    property("animatePhysics", "Animation_Get_PropAnimatePhysics", method<legacy<&LegacyAnimation::GetAnimatePhysics>>,
             "Animation_Set_PropAnimatePhysics", method<legacy<&LegacyAnimation::SetAnimatePhysics>>),
    property("animateOnlyIfVisible", "Animation_Get_PropAnimateOnlyIfVisible", method<&animateOnlyIfVisible>,
             "Animation_Set_PropAnimateOnlyIfVisible", method<legacy<&LegacyAnimation::SetCullingType>>),
    property("cullingType", "Animation_Get_PropCullingType", method<legacy<&LegacyAnimation::GetCullingType>>,
             "Animation_Set_PropCullingType", method<legacy<&LegacyAnimation::SetCullingType>>),
    property("localBounds", "Animation_USER_INTERNAL_get_localBounds", method<&Animation::GetLocalBounds>,
             "Animation_USER_INTERNAL_set_localBounds", method<&Animation::SetLocalBounds>),
    {"Stop", method<&stop>, "Animation_INTERNAL_CALL_Stop"},
    {"StopByName", method<&stopByName>, "Animation_Internal_StopByName"},
    {"RewindByName", method<&rewindByName>, "Animation_Internal_RewindByName"},
    {"Rewind", method<&rewind>, "Animation_INTERNAL_CALL_Rewind"},
    {"Sample", method<legacy<&LegacyAnimation::Sample>>, "Animation_INTERNAL_CALL_Sample"},
    {"IsPlaying", method<&isPlayingName>, "Animation_IsPlaying"},
    {"Play", methodByArity<&playDefault, &playName, &play>, "Animation_Play"},
    {"PlayIdx", methodByArity<&playDefault, &playIndex, &playAt>, "Animation_Playi"},
    {"PlayState", methodByArity<&playDefault, &playStateOnly, &playState>, "Animation_PlayState"},
    {"CrossFade", tbx::body<&crossFade>, "Animation_CrossFade", "method (name: string [, fade: number [, mode: integer]])"},
    {"CrossFadeIdx", tbx::body<&crossFadeIdx>, "Animation_CrossFadeIdx",
     "method (index: integer [, fade: number [, mode: integer]])"},
    {"CrossFadeState", tbx::body<&crossFadeState>, "Animation_CrossFadeState",
     "method (state: ZVNEngine.AnimationState [, fade: number [, mode: integer]])"},
    {"Blend", method<&blend>, "Animation_Blend"},
    {"CrossFadeQueued", method<&crossFadeQueued>, "Animation_CrossFadeQueued"},
    {"PlayQueued", method<&playQueued>, "Animation_PlayQueued"},
    {"AddClip", tbx::body<&addClip>, "Animation_AddClip",
     "method (clip: ZVNEngine.AnimationClip, name: string, firstFrame: integer, lastFrame: integer, addLoopFrame: "
     "boolean)"},
    {"RemoveClip", method<&removeClip>, "Animation_RemoveClip"},
    {"GetClipCount", method<legacy<&LegacyAnimation::GetClipCount>>, "Animation_GetClipCount"},
    {"RemoveClip2", method<&removeClipByName>, "Animation_RemoveClip2"},
    {"PlayDefaultAnimation", method<legacy<&LegacyAnimation::PlayDefaultAnimation>>, "Animation_PlayDefaultAnimation"},
    {"SyncLayer", method<legacy<&LegacyAnimation::SyncLayer>>, "Animation_INTERNAL_CALL_SyncLayer"},
    {"GetState", method<&state>, "Animation_GetState"},
    {"GetStateAtIndex", method<&stateAt>, "Animation_GetStateAtIndex"},
    {"GetStateCount", method<&stateCount>, "Animation_GetStateCount"},
    {"BuildNameTable", tbx::body<&buildNameTable>, "Animation_BuildNameTable",
     "method () -> {[state name] = index from 0} or nothing"},
};

}  // namespace

// Collectors: an event Lua created goes with its Lua value.
int lua_AnimationEvent_finalize(lua_State* L) {
    // The counterpart of newEvent, whose Owned result hands the event to Lua. Clips hold copies of
    // their events, so deleting this one leaves them intact.
    return zvb::deleteCollected<AnimationEvent>(L, TbxType<AnimationEvent>::name);
}

int lua_register_zvn_AnimationEvent(lua_State* L) {
    // Registered with -1 in place of a runtime class id, as AnimationState is, while clips and
    // animations pass their own. It is the only one of the four with a collector, because only
    // events are owned by their Lua values.
    tbx_registerClass(L, "AnimationEvent", "ZVNEngine.AnimationEvent", "", -1, lua_AnimationEvent_finalize,
                      kAnimationEventMembers);
    return 1;
}

// No collector is given: a clip made by New stays in the runtime's asset list, so deleting it
// along with its Lua value would leave the list with a dangling entry.
int lua_register_zvn_AnimationClip(lua_State* L) {
    tbx_registerClass(L, "AnimationClip", "ZVNEngine.AnimationClip", "", rt::kClassAnimationClip, nullptr,
                      kAnimationClipMembers);
    return 1;
}

// A state belongs to its animation, so there is no collector here and a collected Lua value leaves
// the state in place. The -1 keeps the class out of the class map, which is why states are pushed
// with an explicit type.
int lua_register_zvn_AnimationState(lua_State* L) {
    tbx_registerClass(L, "AnimationState", "ZVNEngine.AnimationState", "", -1, nullptr, kAnimationStateMembers);
    return 1;
}

// Registered under its runtime class id and without a collector: the Lua value only refers to the
// component, and its collection does not end the component's life.
int lua_register_zvn_Animation(lua_State* L) {
    tbx_registerClass(L, "Animation", "ZVNEngine.Animation", "", rt::kClassAnimation, nullptr, kAnimationMembers);
    return 1;
}
