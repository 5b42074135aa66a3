#pragma once
// The Lua type and the nil-receiver form of each bound runtime class. The scene's classes
// all answer a nil receiver with "invalid 'cobj'"; the classes of the other binding files
// add theirs here as they are bound.
#include "bindings/tbx/TbxBinding.h"

namespace rt {
class Object;
class GameObject;
class Component;
class Transform;
class Animation;
class AnimationState;
class AnimationClip;
struct AnimationEvent;
class NavMeshAgent;
class OffMeshLink;
class NavMeshObstacle;
}  // namespace rt

#define TBX_TYPE(Cpp, LuaName, Form)                         \
    template <>                                              \
    struct TbxType<Cpp> {                                    \
        static constexpr const char* name = LuaName;         \
        static constexpr TbxNullForm nullForm = Form;        \
    }

TBX_TYPE(rt::Object, "ZVNEngine.Object", kTbxInvalidCobj);
TBX_TYPE(rt::GameObject, "ZVNEngine.GameObject", kTbxInvalidCobj);
TBX_TYPE(rt::Component, "ZVNEngine.Component", kTbxInvalidCobj);
TBX_TYPE(rt::Transform, "ZVNEngine.Transform", kTbxInvalidCobj);

// The animation classes answer a nil receiver with "invalid 'self'".
TBX_TYPE(rt::Animation, "ZVNEngine.Animation", kTbxInvalidSelf);
TBX_TYPE(rt::AnimationState, "ZVNEngine.AnimationState", kTbxInvalidSelf);
TBX_TYPE(rt::AnimationClip, "ZVNEngine.AnimationClip", kTbxInvalidSelf);
TBX_TYPE(rt::AnimationEvent, "ZVNEngine.AnimationEvent", kTbxInvalidSelf);
// The navigation components with "invalid 'cobj'" (the agent's Warp, Raycast and baseOffset
// pass the "ferror" form instead).
TBX_TYPE(rt::NavMeshAgent, "ZVNEngine.NavMeshAgent", kTbxInvalidCobj);
TBX_TYPE(rt::OffMeshLink, "ZVNEngine.OffMeshLink", kTbxInvalidCobj);
TBX_TYPE(rt::NavMeshObstacle, "ZVNEngine.NavMeshObstacle", kTbxInvalidCobj);
