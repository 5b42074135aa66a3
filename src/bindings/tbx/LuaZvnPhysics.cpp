// The module's physics classes: the query class (base "NULL", a type nothing defines, so it
// has none) and the colliders. Their members come with the physics bindings.
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"

namespace {
enum : int { kClassCollider = 56, kClassCapsuleCollider = 136 };
}  // namespace

int lua_register_zvn_Physics(lua_State* L) {
    tbx_registerClass(L, "Physics", "ZVNEngine.Physics", "NULL", -1);
    return 1;
}

int lua_register_zvn_Collider(lua_State* L) {
    tbx_registerClass(L, "Collider", "ZVNEngine.Collider", "ZVNEngine.Component", kClassCollider);
    return 1;
}

int lua_register_zvn_CapsuleCollider(lua_State* L) {
    tbx_registerClass(L, "CapsuleCollider", "ZVNEngine.CapsuleCollider", "ZVNEngine.Collider", kClassCapsuleCollider);
    return 1;
}
