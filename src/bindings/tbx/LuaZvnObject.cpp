// ZVNEngine.Object: cloning, destruction, level-load survival, name and hide flags of any
// runtime object. GameObject registers the first four again (LuaZvnGameObject.cpp).
#include "bindings/tbx/LuaZvnObject.h"

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/core/Object.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/ObjectUtility.h"

TBX_BINDING(Object_USER_Internal_CloneSingle) {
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

TBX_BINDING(Object_USER_DestroyImmediate) {
    rt::Object* self = tbx_self<rt::Object>(L, fn);
    const bool allowAssets = lua_gettop(L) > 1 ? tbx_checkboolean(L, 2, fn) : false;
    rt::DestroyObjectHighLevel(self, allowAssets);
    return 0;
}

TBX_BINDING(Object_USER_Destroy) {
    rt::Object* self = tbx_self<rt::Object>(L, fn);
    const float delay = lua_gettop(L) > 1 ? tbx_checkfloat(L, 2, fn) : 0.0f;
    rt::DestroyObjectDelayed(self, delay);
    return 0;
}

TBX_BINDING(Object_USER_DontDestroyOnLoad) {
    rt::DontDestroyOnLoad(tbx_self<rt::Object>(L, fn));
    return 0;
}

TBX_BINDING(Object_Get_USER_PropName) {
    tbx_pushstring(L, tbx_self<rt::Object>(L, fn)->GetName());
    return 1;
}

TBX_BINDING(Object_Set_USER_PropName) {
    rt::Object* self = tbx_self<rt::Object>(L, fn);
    self->SetName(tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(Object_Get_USER_PropHideFlags) {
    lua_pushinteger(L, tbx_self<rt::Object>(L, fn)->GetHideFlags());
    return 1;
}

TBX_BINDING(Object_Set_USER_PropHideFlags) {
    rt::Object* self = tbx_self<rt::Object>(L, fn);
    self->SetHideFlags(tbx_checkint(L, 2, fn));
    return 0;
}

const TbxMember kTbxObjectLifetimeMembers[4] = {
    TBX_FUNCTION("Instantiate", Object_USER_Internal_CloneSingle),
    TBX_FUNCTION("DestroyImmediate", Object_USER_DestroyImmediate),
    TBX_FUNCTION("Destroy", Object_USER_Destroy),
    TBX_FUNCTION("DontDestroyOnLoad", Object_USER_DontDestroyOnLoad),
};

namespace {
const TbxMember kObjectMembers[] = {
    kTbxObjectLifetimeMembers[0],
    kTbxObjectLifetimeMembers[1],
    kTbxObjectLifetimeMembers[2],
    kTbxObjectLifetimeMembers[3],
    TBX_PROPERTY("name", Object_Get_USER_PropName, Object_Set_USER_PropName),
    TBX_PROPERTY("hideFlags", Object_Get_USER_PropHideFlags, Object_Set_USER_PropHideFlags),
};
}  // namespace

int lua_register_zvn_Object(lua_State* L) {
    tbx_registerClass(L, "Object", "ZVNEngine.Object", "", rt::kClassObject, nullptr, kObjectMembers);
    return 1;
}
