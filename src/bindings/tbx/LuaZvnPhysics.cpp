// The module's physics classes: the query class Physics (base "NULL", a type nothing
// defines, so it has none) with its raycast, and the colliders with their bounds and the
// capsule's shape.
#include <cmath>

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/physics/CapsuleCollider.h"
#include "platform/runtime/physics/PhysicsManager.h"

namespace {

using rt::CapsuleCollider;
using tbx::method;
using zvb::property;

// Physics.Raycast(origin, direction, maxDistance, layerMask) or (ray, maxDistance, layerMask):
// true and the hit, or nothing. The direction is normalised in both forms; a direction of
// no length (or not finite) and a negative or not-a-number distance find nothing.
int raycast(lua_State* L, const char* fn) {
    rt::Ray ray;
    float maxDistance = 0.0f;
    uint32_t layerMask = 0;
    const int top = lua_gettop(L);
    if (top == 4) {
        ray.origin = tbx_checkvector3(L, 1, fn);
        ray.direction = tbx_checkvector3(L, 2, fn);
        maxDistance = tbx_checkfloat(L, 3, fn);
        layerMask = tbx_checkuint(L, 4, fn);
    } else if (top == 3) {
        if (!luaval_to_Ray(L, 1, &ray)) tbx_ferror(L, fn);
        maxDistance = tbx_checkfloat(L, 2, fn);
        layerMask = tbx_checkuint(L, 3, fn);
    } else {
        tbx_ferror(L, fn);
    }
    const float length = rt::Magnitude(ray.direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return 0;
    ray.direction = ray.direction / length;
    rt::RaycastHit hit;
    if (!rt::GetPhysicsManager().Raycast(ray, maxDistance, hit, static_cast<int>(layerMask))) return 0;
    lua_pushboolean(L, 1);
    tolua_pushRaycastHit(L, hit);
    return 2;
}

const zvb::Member kPhysicsMembers[] = {
    {"Raycast", tbx::body<&raycast>, "Physics_USER_INTERNAL_CALL_Internal_Raycast"},
};

const zvb::Member kColliderMembers[] = {
    property("bounds", "Collider_USER_INTERNAL_get_bounds", method<&rt::Collider::GetBounds>),
};

const zvb::Member kCapsuleColliderMembers[] = {
    property("center", "CapsuleCollider_USER_INTERNAL_get_center", method<&CapsuleCollider::GetCenter>,
             "CapsuleCollider_USER_INTERNAL_set_center", method<&CapsuleCollider::SetCenter>),
    property("radius", "CapsuleCollider_Get_USER_PropRadius", method<&CapsuleCollider::GetRadius>,
             "CapsuleCollider_Set_USER_PropRadius", method<&CapsuleCollider::SetRadius>),
    property("height", "CapsuleCollider_Get_USER_PropHeight", method<&CapsuleCollider::GetHeight>,
             "CapsuleCollider_Set_USER_PropHeight", method<&CapsuleCollider::SetHeight>),
    property("direction", "CapsuleCollider_Get_USER_PropDirection", method<&CapsuleCollider::GetDirection>,
             "CapsuleCollider_Set_USER_PropDirection", method<&CapsuleCollider::SetDirection>),
};

}  // namespace
int lua_register_zvn_Physics(lua_State* L) {
    tbx_registerClass(L, "Physics", "ZVNEngine.Physics", "NULL", -1, nullptr, kPhysicsMembers);
    return 1;
}

int lua_register_zvn_Collider(lua_State* L) {
    tbx_registerClass(L, "Collider", "ZVNEngine.Collider", "ZVNEngine.Component", rt::kClassCollider, nullptr,
                      kColliderMembers);
    return 1;
}

int lua_register_zvn_CapsuleCollider(lua_State* L) {
    tbx_registerClass(L, "CapsuleCollider", "ZVNEngine.CapsuleCollider", "ZVNEngine.Collider",
                      rt::kClassCapsuleCollider, nullptr, kCapsuleColliderMembers);
    return 1;
}
