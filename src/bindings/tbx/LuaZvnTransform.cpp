// ZVNEngine.Transform: placement in world and local space, conversions between them, the
// hierarchy and the matrices.
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"
#include "script/libs/QMath.h"

namespace {

const char* const kMatrixType = "ZVNEngine.Matrix4x4";

// A new matrix owned by its Lua value (the class's collector deletes it).
void pushOwnedMatrix(lua_State* L, const rt::Matrix4x4f& m) {
    tolua_pushusertype(L, new rt::Matrix4x4f(m), kMatrixType);
    tolua_register_gc(L, lua_gettop(L));
}

// A Vector3, or a number n for (n, n, n).
rt::Vector3f vectorOrNumber(lua_State* L, int lo, const char* fn) {
    if (lua_type(L, lo) == LUA_TNUMBER) {
        const float n = static_cast<float>(lua_tonumber(L, lo));
        return rt::Vector3f(n, n, n);
    }
    return tbx_checkvector3(L, lo, fn);
}

rt::Transform* findWithName(rt::Transform* t, const std::string& name) {
    const rt::GameObject* go = t->GetGameObject();
    if (go && go->GetName() == name) return t;
    for (rt::Transform* child : t->GetChildren())
        if (rt::Transform* found = findWithName(child, name)) return found;
    return nullptr;
}

int setParent(lua_State* L, const char* fn) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    rt::Transform* parent = nullptr;
    if (lua_gettop(L) < 2 || !luaval_to_tbxobject(L, 2, TbxType<rt::Transform>::name, &parent)) tbx_ferror(L, fn);
    const bool worldPositionStays = lua_gettop(L) > 2 ? tbx_checkboolean(L, 3, fn) : true;
    // A parent below the transform itself is refused by the runtime, which then changes nothing.
    self->SetParent(parent, worldPositionStays ? rt::kWorldPositionStays : rt::kLocalPositionStays);
    return 0;
}

}  // namespace

// A point or direction (argument 2) taken through the transform's matrices.
#define TBX_TRANSFORM_VECTOR(Method)                                  \
    TBX_BINDING(Transform_CUSTOM_INTERNAL_CALL_##Method) {            \
        rt::Transform* self = tbx_self<rt::Transform>(L, fn);         \
        tbx_pushvector3(L, self->Method(tbx_checkvector3(L, 2, fn))); \
        return 1;                                                     \
    }

TBX_TRANSFORM_VECTOR(InverseTransformPoint)
TBX_TRANSFORM_VECTOR(TransformPoint)
TBX_TRANSFORM_VECTOR(InverseTransformDirection)
TBX_TRANSFORM_VECTOR(TransformDirection)

#undef TBX_TRANSFORM_VECTOR

TBX_BINDING(Transform_CUSTOM_IsChildOf) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    rt::Transform* parent = nullptr;
    if (lua_gettop(L) < 2 || !luaval_to_tbxobject(L, 2, TbxType<rt::Transform>::name, &parent) || !parent)
        tbx_ferror(L, fn);
    lua_pushboolean(L, self->IsChildOf(*parent));
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    const rt::Vector3f axis = tbx_checkvector3(L, 2, fn);
    self->RotateAroundLocal(axis, tbx_checkfloat(L, 3, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_CALL_RotateAround) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    const rt::Vector3f axis = tbx_checkvector3(L, 2, fn);
    self->RotateAround(axis, tbx_checkfloat(L, 3, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_DetachChildren) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    while (self->GetChildCount() > 0) self->GetChild(0)->SetParent(nullptr, rt::kWorldPositionStays);
    return 0;
}

TBX_BINDING(Transform_CUSTOM_GetChild) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    rt::Transform* child = self->GetChild(tbx_checkint(L, 2, fn));
    if (!child) return 0;
    tbx_pushtyped(L, child);
    return 1;
}

TBX_BINDING(Transform_CUSTOM_FindWithName) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    tbx_pushtyped(L, findWithName(self, tbx_checkstring(L, 2, fn)));
    return 1;
}

TBX_BINDING(Transform_CUSTOM_Find) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    tbx_pushtyped(L, self->Find(tbx_checkstring(L, 2, fn)));
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_CALL_LookAt) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    const rt::Vector3f target = tbx_checkvector3(L, 2, fn);
    const rt::Vector3f up = lua_gettop(L) > 2 ? tbx_checkvector3(L, 3, fn) : rt::Vector3f(0, 1, 0);
    const rt::Vector3f forward = target - self->GetPosition();
    rt::Quaternionf rotation;
    if (rt::LookRotationToQuaternion(forward, up, &rotation)) {
        self->SetRotation(rotation);
        return 0;
    }
    const float length = rt::Magnitude(forward);
    if (length > 0.00001f) self->SetRotation(rt::FromToRotation(rt::Vector3f(0, 0, 1), forward / length));
    return 0;
}

TBX_BINDING(Transform_Set_Custom_PropParent) { return setParent(L, fn); }

TBX_BINDING(Transform_Set_Custom_ResetLocalTRS) {
    tbx_self<rt::Transform>(L, fn)->SetLocalTRS(rt::Vector3f(), rt::Quaternionf::identity(), rt::Vector3f(1, 1, 1));
    return 0;
}

TBX_BINDING(Transform_INTERNAL_get_worldToLocalMatrix) {
    pushOwnedMatrix(L, tbx_self<rt::Transform>(L, fn)->GetWorldToLocalMatrix());
    return 1;
}

TBX_BINDING(Transform_INTERNAL_get_localToWorldMatrix) {
    pushOwnedMatrix(L, tbx_self<rt::Transform>(L, fn)->GetLocalToWorldMatrix());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_position) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetPosition());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_set_position) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    self->SetPosition(tbx_checkvector3(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_localPosition) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetLocalPosition());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_set_localPosition) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    self->SetLocalPosition(vectorOrNumber(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_localScale) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetLocalScale());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_set_localScale) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    self->SetLocalScale(vectorOrNumber(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_localEulerAngles) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetLocalEulerAngles());
    return 1;
}

// A number n turns the transform n degrees about y, with the fast sine and cosine.
TBX_BINDING(Transform_CUSTOM_INTERNAL_set_localEulerAngles) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const float h = static_cast<float>(lua_tonumber(L, 2)) * 0.5f * 0.017453292f;
        float s = 0.0f, c = 1.0f;
        fastSinCos(&s, &c, h);
        self->SetLocalRotation(rt::Quaternionf(0.0f, s, 0.0f, c));
        return 0;
    }
    self->SetLocalEulerAngles(tbx_checkvector3(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_Get_Custom_PropParent) {
    tbx_pushtyped(L, tbx_self<rt::Transform>(L, fn)->GetParent());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_GetChildCount) {
    lua_pushinteger(L, tbx_self<rt::Transform>(L, fn)->GetChildCount());
    return 1;
}

TBX_BINDING(Transform_Get_Custom_PropRoot) {
    tbx_pushtyped(L, tbx_self<rt::Transform>(L, fn)->GetRoot());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_lossyScale) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetWorldScaleLossy());
    return 1;
}

TBX_BINDING(Transform_Get_Custom_PropHasChanged) {
    lua_pushboolean(L, tbx_self<rt::Transform>(L, fn)->GetHasChanged());
    return 1;
}

TBX_BINDING(Transform_Set_Custom_PropHasChanged) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    self->SetHasChanged(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_rotation) {
    tbx_pushquaternion(L, tbx_self<rt::Transform>(L, fn)->GetRotation());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_set_rotation) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    self->SetRotation(tbx_checkquaternion(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_localRotation) {
    tbx_pushquaternion(L, tbx_self<rt::Transform>(L, fn)->GetLocalRotation());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_set_localRotation) {
    rt::Transform* self = tbx_self<rt::Transform>(L, fn);
    self->SetLocalRotation(tbx_checkquaternion(L, 2, fn));
    return 0;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_right) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetRight());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_up) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetUp());
    return 1;
}

TBX_BINDING(Transform_CUSTOM_INTERNAL_get_forward) {
    tbx_pushvector3(L, tbx_self<rt::Transform>(L, fn)->GetForward());
    return 1;
}

namespace {
const TbxMember kTransformMembers[] = {
    TBX_FUNCTION("InverseTransformPoint", Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    TBX_FUNCTION("TransformPoint", Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    TBX_FUNCTION("InverseTransformDirection", Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    TBX_FUNCTION("TransformDirection", Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    TBX_FUNCTION("IsChildOf", Transform_CUSTOM_IsChildOf),
    TBX_FUNCTION("RotateAroundLocal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    TBX_FUNCTION("RotateAround", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    TBX_FUNCTION("DetachChildren", Transform_CUSTOM_DetachChildren),
    TBX_FUNCTION("GetChild", Transform_CUSTOM_GetChild),
    TBX_FUNCTION("FindWithName", Transform_CUSTOM_FindWithName),
    TBX_FUNCTION("Find", Transform_CUSTOM_Find),
    TBX_FUNCTION("LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt),
    TBX_FUNCTION("SetParent", Transform_Set_Custom_PropParent),
    TBX_FUNCTION("ResetLocalTRS", Transform_Set_Custom_ResetLocalTRS),
    TBX_PROPERTY("worldToLocalMatrix", Transform_INTERNAL_get_worldToLocalMatrix, nullptr),
    TBX_PROPERTY("localToWorldMatrix", Transform_INTERNAL_get_localToWorldMatrix, nullptr),
    TBX_PROPERTY("position", Transform_CUSTOM_INTERNAL_get_position, Transform_CUSTOM_INTERNAL_set_position),
    TBX_PROPERTY("localPosition", Transform_CUSTOM_INTERNAL_get_localPosition,
                 Transform_CUSTOM_INTERNAL_set_localPosition),
    TBX_PROPERTY("localScale", Transform_CUSTOM_INTERNAL_get_localScale, Transform_CUSTOM_INTERNAL_set_localScale),
    TBX_PROPERTY("localEulerAngles", Transform_CUSTOM_INTERNAL_get_localEulerAngles,
                 Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    TBX_PROPERTY("parent", Transform_Get_Custom_PropParent, Transform_Set_Custom_PropParent),
    TBX_PROPERTY("childCount", Transform_CUSTOM_GetChildCount, nullptr),
    TBX_PROPERTY("root", Transform_Get_Custom_PropRoot, nullptr),
    TBX_PROPERTY("lossyScale", Transform_CUSTOM_INTERNAL_get_lossyScale, nullptr),
    TBX_PROPERTY("changed", Transform_Get_Custom_PropHasChanged, Transform_Set_Custom_PropHasChanged),
    TBX_PROPERTY("rotation", Transform_CUSTOM_INTERNAL_get_rotation, Transform_CUSTOM_INTERNAL_set_rotation),
    TBX_PROPERTY("localRotation", Transform_CUSTOM_INTERNAL_get_localRotation,
                 Transform_CUSTOM_INTERNAL_set_localRotation),
    TBX_PROPERTY("right", Transform_CUSTOM_INTERNAL_get_right, nullptr),
    TBX_PROPERTY("up", Transform_CUSTOM_INTERNAL_get_up, nullptr),
    TBX_PROPERTY("forward", Transform_CUSTOM_INTERNAL_get_forward, nullptr),
};
}  // namespace

int lua_register_zvn_Transform(lua_State* L) {
    tbx_registerClass(L, "Transform", "ZVNEngine.Transform", "ZVNEngine.Component", rt::kClassTransform, nullptr,
                      kTransformMembers);
    return 1;
}
