// ZVNEngine.Object: cloning, destruction, level-load survival, name and hide flags of any
// runtime object. GameObject registers the first four again (LuaZvnGameObject.cpp).
#include "bindings/tbx/LuaZvnObject.h"

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/core/Object.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/ObjectUtility.h"

namespace {

using rt::Object;
using tbx::method;
using tbx::methodByArity;

int cloneSingle(lua_State* L, const char* fn) {
    rt::Object* self = tbx_self<rt::Object>(L, fn);
    rt::Object* clone = nullptr;
    const int top = lua_gettop(L);
    if (top == 1) {
        clone = rt::CloneObject(*self);
    } else if (top == 3) {
        // A placement that does not convert is reported by its conversion and taken as the
        // origin and the identity rotation (never the zero quaternion).
        rt::Vector3f position;
        rt::Quaternionf rotation;
        if (!luaval_to_Vector3f(L, 2, &position, fn)) position = rt::Vector3f();
        if (!luaval_to_Quaternionf(L, 3, &rotation, fn)) rotation = rt::Quaternionf::identity();
        clone = rt::CloneObject(*self, position, rotation);
    } else {
        return 0;
    }
    toluafix_pushusertype_tbxobject(L, clone);
    return 1;
}

// Without their optional argument: no assets destroyed, no delay.
void destroyImmediate(Object* o) { rt::DestroyObjectHighLevel(o); }
void destroyAtFrameEnd(Object* o) { rt::DestroyObjectDelayed(o); }

}  // namespace

const zvb::Member kTbxObjectLifetimeMembers[4] = {
    {"Instantiate", tbx::body<&cloneSingle>, "Object_USER_Internal_CloneSingle",
     "method () | (position: Vector3, rotation: Quaternion) -> the copy (its own class) or nothing"},
    {"DestroyImmediate", methodByArity<&destroyImmediate, &rt::DestroyObjectHighLevel>,
     "Object_USER_DestroyImmediate"},
    {"Destroy", methodByArity<&destroyAtFrameEnd, &rt::DestroyObjectDelayed>, "Object_USER_Destroy"},
    {"DontDestroyOnLoad", method<&rt::DontDestroyOnLoad>, "Object_USER_DontDestroyOnLoad"},
};

namespace {
const zvb::Member kObjectMembers[] = {
    kTbxObjectLifetimeMembers[0],
    kTbxObjectLifetimeMembers[1],
    kTbxObjectLifetimeMembers[2],
    kTbxObjectLifetimeMembers[3],
    zvb::property("name", "Object_Get_USER_PropName", method<&Object::GetName>, "Object_Set_USER_PropName",
                  method<&Object::SetName>),
    zvb::property("hideFlags", "Object_Get_USER_PropHideFlags", method<&Object::GetHideFlags>,
                  "Object_Set_USER_PropHideFlags", method<&Object::SetHideFlags>),
};
}  // namespace

int lua_register_zvn_Object(lua_State* L) {
    tbx_registerClass(L, "Object", "ZVNEngine.Object", "", rt::kClassObject, nullptr, kObjectMembers);
    return 1;
}
