#include "runtime_ext/physics/PhysicsBindings.h"

#include <cmath>

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxConversions.h"
#include "runtime_ext/ModuleMembers.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/PhysicsManager.h"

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

// Physics.Raycast(origin, direction, maxDistance, layerMask) or (ray, maxDistance, layerMask):
// true and the hit, or nothing. The direction is normalised in both forms; a direction of
// no length (or not finite) and a negative or not-a-number distance find nothing.
TBX_BINDING(Physics_USER_INTERNAL_CALL_Internal_Raycast) {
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
    if (!GetPhysicsManager().Raycast(ray, maxDistance, hit, static_cast<int>(layerMask))) return 0;
    lua_pushboolean(L, 1);
    tolua_pushRaycastHit(L, hit);
    return 2;
}

TBX_BINDING(Collider_USER_INTERNAL_get_bounds) {
    const rt::AABB bounds = tbx_self<Collider>(L, fn)->GetBounds();
    tolua_pushAABB(L, bounds.center, bounds.extent);
    return 1;
}

TBX_BINDING(CapsuleCollider_USER_INTERNAL_get_center) {
    tbx_pushvector3(L, tbx_self<CapsuleCollider>(L, fn)->GetCenter());
    return 1;
}

TBX_BINDING(CapsuleCollider_USER_INTERNAL_set_center) {
    CapsuleCollider* self = tbx_self<CapsuleCollider>(L, fn);
    self->SetCenter(tbx_checkvector3(L, 2, fn));
    return 0;
}

TBX_BINDING(CapsuleCollider_Get_USER_PropRadius) {
    lua_pushnumber(L, tbx_self<CapsuleCollider>(L, fn)->GetRadius());
    return 1;
}

TBX_BINDING(CapsuleCollider_Set_USER_PropRadius) {
    CapsuleCollider* self = tbx_self<CapsuleCollider>(L, fn);
    self->SetRadius(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(CapsuleCollider_Get_USER_PropHeight) {
    lua_pushnumber(L, tbx_self<CapsuleCollider>(L, fn)->GetHeight());
    return 1;
}

TBX_BINDING(CapsuleCollider_Set_USER_PropHeight) {
    CapsuleCollider* self = tbx_self<CapsuleCollider>(L, fn);
    self->SetHeight(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(CapsuleCollider_Get_USER_PropDirection) {
    lua_pushinteger(L, tbx_self<CapsuleCollider>(L, fn)->GetDirection());
    return 1;
}

TBX_BINDING(CapsuleCollider_Set_USER_PropDirection) {
    CapsuleCollider* self = tbx_self<CapsuleCollider>(L, fn);
    self->SetDirection(tbx_checkint(L, 2, fn));
    return 0;
}

const TbxMember kPhysicsMembers[] = {
    TBX_FUNCTION("Raycast", Physics_USER_INTERNAL_CALL_Internal_Raycast),
};

const TbxMember kColliderMembers[] = {
    TBX_PROPERTY("bounds", Collider_USER_INTERNAL_get_bounds, nullptr),
};

const TbxMember kCapsuleColliderMembers[] = {
    TBX_PROPERTY("center", CapsuleCollider_USER_INTERNAL_get_center, CapsuleCollider_USER_INTERNAL_set_center),
    TBX_PROPERTY("radius", CapsuleCollider_Get_USER_PropRadius, CapsuleCollider_Set_USER_PropRadius),
    TBX_PROPERTY("height", CapsuleCollider_Get_USER_PropHeight, CapsuleCollider_Set_USER_PropHeight),
    TBX_PROPERTY("direction", CapsuleCollider_Get_USER_PropDirection, CapsuleCollider_Set_USER_PropDirection),
};

void addPhysicsMembers(lua_State* L) {
    addModuleMembers(L, "Physics", kPhysicsMembers);
    addModuleMembers(L, "Collider", kColliderMembers);
    addModuleMembers(L, "CapsuleCollider", kCapsuleColliderMembers);
}

}  // namespace

int lua_register_runtime_ext_physics_members(lua_State* L) {
    withModule(L, addPhysicsMembers);
    return 1;
}
