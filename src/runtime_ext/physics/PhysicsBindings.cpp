// The physics classes' members: rows of the module's convention (bindings/tbx/TbxForms.h),
// added to the classes the bindings register.
#include "runtime_ext/physics/PhysicsBindings.h"

#include <cmath>

#include "bindings/tbx/TbxForms.h"
#include "runtime_ext/ModuleMembers.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/PhysicsManager.h"

// These specialisations must come before the member tables below, whose method templates may need
// them; the names are used again in addPhysicsMembers.
template <>
struct TbxType<Collider> {
    static constexpr const char* name = "ZVNEngine.Collider";
    static constexpr TbxNullForm nullForm = kTbxInvalidCobj;
};
template <>
struct TbxType<CapsuleCollider> {
    static constexpr const char* name = "ZVNEngine.CapsuleCollider";
    static constexpr TbxNullForm nullForm = kTbxInvalidCobj;
};

namespace {

using tbx::method;
using zvb::property;

// Physics.Raycast(origin, direction, maxDistance, layerMask) or (ray, maxDistance, layerMask):
// true and the hit, or nothing. The direction is normalised in both forms; a direction of
// no length (or not finite) and a negative or not-a-number distance find nothing.
int raycast(lua_State* L, const char* fn) {
    rt::Ray ray;
    float maxDistance = 0.0f;
    uint32_t layerMask = 0;
    // The argument count alone picks the form. Lua counts an explicit nil that is passed, so
    // (origin, direction, 10, nil) is still the four-argument form.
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
    // The negated comparisons also catch values that are not numbers. A distance of 0 is let
    // through, and so is an infinite one, which PhysicsManager::Raycast cuts to FLT_MAX. Returning
    // 0 gives Lua no values, which a condition reads as false.
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return 0;
    // PhysX needs a unit direction: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). maxDistance
    // is not scaled along with it, so it stays a world distance.
    ray.direction = ray.direction / length;
    rt::RaycastHit hit;
    // The manager brings the shapes up to date first, so an object moved earlier in the same frame
    // is tested at its new place.
    if (!GetPhysicsManager().Raycast(ray, maxDistance, hit, static_cast<int>(layerMask))) return 0;
    lua_pushboolean(L, 1);
    tolua_pushRaycastHit(L, hit);
    // Lua takes the top two stack values in the order they were pushed: true, then the hit.
    return 2;
}

const zvb::Member kPhysicsMembers[] = {
    {"Raycast", tbx::body<&raycast>, "Physics_USER_INTERNAL_CALL_Internal_Raycast",
     "function (origin: Vector3, direction: Vector3, maxDistance: number, layerMask: integer) | (ray: Ray, "
     "maxDistance: number, layerMask: integer) -> true, RaycastHit or nothing"},
};

// bounds has a getter and no setter.
const zvb::Member kColliderMembers[] = {
    property("bounds", "Collider_USER_INTERNAL_get_bounds", method<&Collider::GetBounds>),
};

// The setters are the class's own, so a write from a script changes a live shape at once, and a
// direction such as 3 is logged and leaves the old one in place.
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

void addPhysicsMembers(lua_State* L) {
    tbx_addMembers(L, "Physics", "ZVNEngine.Physics", kPhysicsMembers);
    tbx_addMembers(L, "Collider", TbxType<Collider>::name, kColliderMembers);
    tbx_addMembers(L, "CapsuleCollider", TbxType<CapsuleCollider>::name, kCapsuleColliderMembers);
}

}  // namespace

int lua_register_runtime_ext_physics_members(lua_State* L) {
    withModule(L, addPhysicsMembers);
    // Hands Lua the one value on top of the stack.
    return 1;
}
