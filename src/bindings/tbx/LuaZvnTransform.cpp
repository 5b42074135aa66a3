// ZVNEngine.Transform: placement in world and local space, conversions between them, the
// hierarchy and the matrices.
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"
#include "script/libs/QMath.h"

namespace {

using rt::Transform;
using rt::Vector3f;
using tbx::method;
using tbx::Typed;
using zvb::property;

// A Vector3, or a number n for (n, n, n).
struct VectorOrNumber {
    // A type of its own keeps the number shorthand to the parameters that ask for it, those of
    // setLocalPosition and setLocalScale. The setters for position and the other vectors take a
    // plain Vector3f and are not affected.
    Vector3f v;
};

}  // namespace

// The specialization cannot stand inside the unnamed namespace, which is therefore closed above
// and reopened below. It also has to come before the member table, where method<&setLocalPosition>
// first needs it.
template <>
struct tbx::Arg<VectorOrNumber> {
    using Storage = VectorOrNumber;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        // Testing the type itself, not convertibility, sends a string such as "2" on to the vector
        // check, while the number 2 becomes (2, 2, 2).
        if (lua_type(L, lo) == LUA_TNUMBER) {
            const float n = static_cast<float>(lua_tonumber(L, lo));
            out->v = Vector3f(n, n, n);
        } else {
            out->v = tbx_checkvector3(L, lo, fn);
        }
        // The result is true on both paths; a value that is neither form is dealt with by
        // tbx_checkvector3, not by returning false.
        return true;
    }
};

namespace {

Transform* findWithName(Transform* t, const std::string& name) {
    // A transform without a game object cannot match by name, but its children are still searched.
    const rt::GameObject* go = t->GetGameObject();
    if (go && go->GetName() == name) return t;
    // The search goes depth first, in child order, and stops at the first match. A grandchild
    // under the first child is therefore found before a second child of the same name.
    for (Transform* child : t->GetChildren())
        if (Transform* found = findWithName(child, name)) return found;
    return nullptr;
}

// Child 0 is taken every time because detaching removes it from the list and the next one moves
// up; counting an index upward would skip children. Only direct children are released, each
// keeping its world placement and its own subtree.
void detachChildren(Transform* t) {
    while (t->GetChildCount() > 0) t->GetChild(0)->SetParent(nullptr, rt::kWorldPositionStays);
}
// Among the wrappers here that return a transform, this is the one with NoneIfNull around Typed,
// so a missing child is returned differently from a null parent or a failed search. The inner
// braces build the Typed, the outer ones the wrapper.
tbx::NoneIfNull<Typed<Transform>> child(Transform* t, int index) { return {{t->GetChild(index)}}; }
// Can return the transform itself, since findWithName tests its starting point before the
// children.
Typed<Transform> withName(Transform* t, std::string name) { return {findWithName(t, name)}; }
Typed<Transform> find(Transform* t, std::string path) { return {t->Find(path)}; }

void lookAt(Transform* t, Vector3f target, Vector3f up) {
    // Both points are in world space, and so is the rotation set from them; the parent's own
    // rotation needs no handling here.
    const Vector3f forward = target - t->GetPosition();
    rt::Quaternionf rotation;
    // The up vector matters only if this succeeds. The code below runs when no rotation can be
    // made from the two directions.
    if (rt::LookRotationToQuaternion(forward, up, &rotation)) {
        t->SetRotation(rotation);
        return;
    }
    const float length = rt::Magnitude(forward);
    // The fallback turns the z axis straight onto the target direction and ignores up. With
    // forward (0, 5, 0) the length is 5 and z is turned onto (0, 1, 0). When the target lies
    // practically at the transform's own position, the rotation is left alone, which also avoids
    // dividing by a length near zero.
    if (length > 0.00001f) t->SetRotation(rt::FromToRotation(Vector3f(0, 0, 1), forward / length));
}
// Serves LookAt(target), the form with one argument after the receiver, with y as the up
// direction.
void lookAtUpright(Transform* t, Vector3f target) { lookAt(t, target, Vector3f(0, 1, 0)); }

// A parent below the transform itself is refused by the runtime, which then changes nothing.
void setParent(Transform* t, Transform* parent, bool worldPositionStays) {
    t->SetParent(parent, worldPositionStays ? rt::kWorldPositionStays : rt::kLocalPositionStays);
}
// Reached from t:SetParent(p) and from assigning t.parent = p, both of which carry one argument.
// Passing false as a second argument to SetParent keeps the local placement instead.
void setParentKeepingWorld(Transform* t, Transform* parent) { setParent(t, parent, true); }
// Position, rotation and scale relative to the parent are replaced in one call; the parent itself
// does not change, so the transform ends up placed exactly as its parent is.
void resetLocalTRS(Transform* t) { t->SetLocalTRS(Vector3f(), rt::Quaternionf::identity(), Vector3f(1, 1, 1)); }

// Matrices Lua owns (the class's collector deletes them).
tbx::Owned<rt::Matrix4x4f> worldToLocal(Transform* t) { return {t->GetWorldToLocalMatrix()}; }
tbx::Owned<rt::Matrix4x4f> localToWorld(Transform* t) { return {t->GetLocalToWorldMatrix()}; }

// VectorOrNumber makes t.localPosition = 3 mean (3, 3, 3); only the unpacked vector goes to the
// runtime.
void setLocalPosition(Transform* t, VectorOrNumber p) { t->SetLocalPosition(p.v); }
void setLocalScale(Transform* t, VectorOrNumber s) { t->SetLocalScale(s.v); }

// A number n turns the transform n degrees about y, with the fast sine and cosine.
int setLocalEulerAngles(lua_State* L, const char* fn) {
    Transform* self = tbx_self<Transform>(L, fn);
    // The number form skips the general Euler conversion, as a turn about a single axis needs only
    // one sine and one cosine.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        // A quaternion holds the sine and cosine of half the angle, hence the 0.5; 0.017453292
        // converts degrees to radians. For 90 degrees h is about 0.7854, and s and c are both
        // about 0.7071.
        const float h = static_cast<float>(lua_tonumber(L, 2)) * 0.5f * 0.017453292f;
        float s = 0.0f, c = 1.0f;
        fastSinCos(&s, &c, h);
        // The whole local rotation is replaced, so earlier turns about x and z are lost; the angle
        // is not added to the current one.
        self->SetLocalRotation(rt::Quaternionf(0.0f, s, 0.0f, c));
        return 0;
    }
    self->SetLocalEulerAngles(tbx_checkvector3(L, 2, fn));
    return 0;
}

Typed<Transform> parent(Transform* t) { return {t->GetParent()}; }
Typed<Transform> root(Transform* t) { return {t->GetRoot()}; }

// SetParent and the setter of parent share the same pair of functions, so a change to either
// alters both. Entries chosen by arity depend on the number of arguments, not their types: LookAt
// with two vectors selects lookAt, with one lookAtUpright. position and rotation bind the
// runtime's methods directly, so the number shorthands work only on the local properties that have
// wrappers.
const zvb::Member kTransformMembers[] = {
    {"InverseTransformPoint", method<&Transform::InverseTransformPoint>,
     "Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint"},
    {"TransformPoint", method<&Transform::TransformPoint>, "Transform_CUSTOM_INTERNAL_CALL_TransformPoint"},
    {"InverseTransformDirection", method<&Transform::InverseTransformDirection>,
     "Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection"},
    {"TransformDirection", method<&Transform::TransformDirection>, "Transform_CUSTOM_INTERNAL_CALL_TransformDirection"},
    {"IsChildOf", method<&Transform::IsChildOf>, "Transform_CUSTOM_IsChildOf"},
    {"RotateAroundLocal", method<&Transform::RotateAroundLocal>, "Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal"},
    {"RotateAround", method<&Transform::RotateAround>, "Transform_CUSTOM_INTERNAL_CALL_RotateAround"},
    {"DetachChildren", method<&detachChildren>, "Transform_CUSTOM_DetachChildren"},
    {"GetChild", method<&child>, "Transform_CUSTOM_GetChild"},
    {"FindWithName", method<&withName>, "Transform_CUSTOM_FindWithName"},
    {"Find", method<&find>, "Transform_CUSTOM_Find"},
    {"LookAt", tbx::methodByArity<&lookAtUpright, &lookAt>, "Transform_CUSTOM_INTERNAL_CALL_LookAt"},
    {"SetParent", tbx::methodByArity<&setParentKeepingWorld, &setParent>, "Transform_Set_Custom_PropParent"},
    {"ResetLocalTRS", method<&resetLocalTRS>, "Transform_Set_Custom_ResetLocalTRS"},
    property("worldToLocalMatrix", "Transform_INTERNAL_get_worldToLocalMatrix", method<&worldToLocal>),
    property("localToWorldMatrix", "Transform_INTERNAL_get_localToWorldMatrix", method<&localToWorld>),
    property("position", "Transform_CUSTOM_INTERNAL_get_position", method<&Transform::GetPosition>,
             "Transform_CUSTOM_INTERNAL_set_position", method<&Transform::SetPosition>),
    property("localPosition", "Transform_CUSTOM_INTERNAL_get_localPosition", method<&Transform::GetLocalPosition>,
             "Transform_CUSTOM_INTERNAL_set_localPosition", method<&setLocalPosition>),
    property("localScale", "Transform_CUSTOM_INTERNAL_get_localScale", method<&Transform::GetLocalScale>,
             "Transform_CUSTOM_INTERNAL_set_localScale", method<&setLocalScale>),
    property("localEulerAngles", "Transform_CUSTOM_INTERNAL_get_localEulerAngles",
             method<&Transform::GetLocalEulerAngles>, "Transform_CUSTOM_INTERNAL_set_localEulerAngles",
             tbx::body<&setLocalEulerAngles>, "Vector3, or a number: the turn about y alone"),
    property("parent", "Transform_Get_Custom_PropParent", method<&parent>, "Transform_Set_Custom_PropParent",
             tbx::methodByArity<&setParentKeepingWorld, &setParent>),
    property("childCount", "Transform_CUSTOM_GetChildCount", method<&Transform::GetChildCount>),
    property("root", "Transform_Get_Custom_PropRoot", method<&root>),
    property("lossyScale", "Transform_CUSTOM_INTERNAL_get_lossyScale", method<&Transform::GetWorldScaleLossy>),
    property("changed", "Transform_Get_Custom_PropHasChanged", method<&Transform::GetHasChanged>,
             "Transform_Set_Custom_PropHasChanged", method<&Transform::SetHasChanged>),
    property("rotation", "Transform_CUSTOM_INTERNAL_get_rotation", method<&Transform::GetRotation>,
             "Transform_CUSTOM_INTERNAL_set_rotation", method<&Transform::SetRotation>),
    property("localRotation", "Transform_CUSTOM_INTERNAL_get_localRotation", method<&Transform::GetLocalRotation>,
             "Transform_CUSTOM_INTERNAL_set_localRotation", method<&Transform::SetLocalRotation>),
    property("right", "Transform_CUSTOM_INTERNAL_get_right", method<&Transform::GetRight>),
    property("up", "Transform_CUSTOM_INTERNAL_get_up", method<&Transform::GetUp>),
    property("forward", "Transform_CUSTOM_INTERNAL_get_forward", method<&Transform::GetForward>),
};

}  // namespace

int lua_register_zvn_Transform(lua_State* L) {
    // The base is found by the name ZVNEngine.Component, which must match its own registration for
    // a transform to inherit the members of a component.
    tbx_registerClass(L, "Transform", "ZVNEngine.Transform", "ZVNEngine.Component", rt::kClassTransform, nullptr,
                      kTransformMembers);
    return 1;
}
