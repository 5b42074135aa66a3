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
