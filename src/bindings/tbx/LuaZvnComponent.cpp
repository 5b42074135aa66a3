// ZVNEngine.Component: a component's game object and transform.
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"

TBX_BINDING(Component_USER_InternalGetGameObject) {
    toluafix_pushusertype_tbxobject(L, tbx_self<rt::Component>(L, fn)->GetGameObject());
    return 1;
}

TBX_BINDING(Component_USER_InternalGetTransform) {
    toluafix_pushusertype_tbxobject(L, tbx_self<rt::Component>(L, fn)->GetTransform());
    return 1;
}

namespace {
const TbxMember kComponentMembers[] = {
    TBX_PROPERTY("gameObject", Component_USER_InternalGetGameObject, nullptr),
    TBX_PROPERTY("transform", Component_USER_InternalGetTransform, nullptr),
};
}  // namespace

int lua_register_zvn_Component(lua_State* L) {
    tbx_registerClass(L, "Component", "ZVNEngine.Component", "ZVNEngine.Object", rt::kClassComponent, nullptr,
                      kComponentMembers);
    return 1;
}
