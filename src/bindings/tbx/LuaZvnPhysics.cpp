// The module's physics classes: the query class Physics (base "NULL", a type nothing
// defines, so it has none) and the colliders. Their members belong to the physics module,
// which adds them (runtime_ext/physics/PhysicsBindings.cpp).
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/scene/ClassIDs.h"

int lua_register_zvn_Physics(lua_State* L) {
    tbx_registerClass(L, "Physics", "ZVNEngine.Physics", "NULL", -1);
    return 1;
}

int lua_register_zvn_Collider(lua_State* L) {
    tbx_registerClass(L, "Collider", "ZVNEngine.Collider", "ZVNEngine.Component", rt::kClassCollider);
    return 1;
}

int lua_register_zvn_CapsuleCollider(lua_State* L) {
    tbx_registerClass(L, "CapsuleCollider", "ZVNEngine.CapsuleCollider", "ZVNEngine.Collider",
                      rt::kClassCapsuleCollider);
    return 1;
}
