// ZVNEngine.GameObject: creating and finding objects, their components, tag, layer and
// activity, and the hierarchy-wide layer and speed.
#include <cstdio>
#include <vector>

#include "bindings/tbx/LuaZvnObject.h"
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxHierarchySpeed.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/TagManager.h"

namespace {

// The class a component query asks for: argument 3 when more than two arguments are given
// (argument 2 is then not looked at), else the class name at 2. -1 when no class has the
// name; also -1 for a class that is no component, which the queries answer with nothing.
int queriedComponentClass(lua_State* L, const char* fn) {
    const int classID = lua_gettop(L) > 2 ? tbx_checkint(L, 3, fn) : rt::StringToClassID(tbx_checkstring(L, 2, fn));
    return classID != -1 && rt::IsDerivedFromClassID(classID, rt::kClassComponent) ? classID : -1;
}

rt::Component* componentInChildren(const rt::GameObject& go, int classID) {
    if (rt::Component* c = go.QueryComponentByClassID(classID)) return c;
    for (rt::Transform* child : go.GetTransform().GetChildren()) {
        const rt::GameObject* childObject = child->GetGameObject();
        if (!childObject) continue;
        if (rt::Component* c = componentInChildren(*childObject, classID)) return c;
    }
    return nullptr;
}

// Objects active in their hierarchy add their components; inactive ones add none, but their
// descendants are still visited.
void componentsInChildren(const rt::GameObject& go, int classID, std::vector<rt::Component*>& out) {
    if (go.IsActiveInHierarchy()) go.GetComponentsByClassID(classID, out);
    for (rt::Transform* child : go.GetTransform().GetChildren())
        if (const rt::GameObject* childObject = child->GetGameObject()) componentsInChildren(*childObject, classID, out);
}

int pushComponents(lua_State* L, const char* fn) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    const int classID = queriedComponentClass(L, fn);
    if (classID == -1) return 0;
    std::vector<rt::Component*> components;
    componentsInChildren(*self, classID, components);
    tbxvector_to_luaval(L, components);
    return 1;
}

void setLayerInHierarchy(rt::GameObject& go, int layer) {
    go.SetLayer(layer);  // the runtime refuses (and logs) a layer outside 0-31
    rt::Transform* t = go.QueryComponent<rt::Transform>();
    if (!t) return;
    for (rt::Transform* child : t->GetChildren())
        if (rt::GameObject* childObject = child->GetGameObject()) setLayerInHierarchy(*childObject, layer);
}

void setSpeedInHierarchy(rt::GameObject& go, float speed) {
    // A copy: a handler may add components, which are then not visited.
    const std::vector<rt::Component*> components = go.GetComponents();
    for (rt::Component* c : components)
        if (TbxSpeedHandler handler = tbx_hierarchySpeedHandler(c->GetClassID())) handler(c, speed);
    rt::Transform* t = go.QueryComponent<rt::Transform>();
    if (!t) return;
    const std::vector<rt::Transform*> children = t->GetChildren();
    for (rt::Transform* child : children)
        if (rt::GameObject* childObject = child->GetGameObject()) setSpeedInHierarchy(*childObject, speed);
}

}  // namespace

TBX_BINDING(GameObject_USER_Internal_CreateGameObject) {
    const std::string name = lua_gettop(L) > 0 ? tbx_checkstring(L, 1, fn) : std::string("New Game Object");
    tbx_pushtyped(L, rt::GameObject::Create(name));
    return 1;
}

TBX_BINDING(GameObject_USER_Find) {
    tbx_pushtyped(L, rt::GameObject::Find(tbx_checkstring(L, 1, fn)));
    return 1;
}

TBX_BINDING(GameObject_USER_AddComponent) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    toluafix_pushusertype_tbxobject(L, self->AddComponent(tbx_checkstring(L, 2, fn)));
    return 1;
}

TBX_BINDING(GameObject_USER_GetComponent) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    const int classID = queriedComponentClass(L, fn);
    toluafix_pushusertype_tbxobject(L, classID == -1 ? nullptr : self->QueryComponentByClassID(classID));
    return 1;
}

TBX_BINDING(GameObject_USER_GetComponentInChildren) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    const int classID = queriedComponentClass(L, fn);
    toluafix_pushusertype_tbxobject(L, classID == -1 ? nullptr : componentInChildren(*self, classID));
    return 1;
}

TBX_BINDING(GameObject_USER_GetComponents) { return pushComponents(L, fn); }

TBX_BINDING(GameObject_USER_GetComponentsInChildren) { return pushComponents(L, fn); }

TBX_BINDING(GameObject_Get_USER_PropTransform) {
    tbx_pushtyped(L, &tbx_self<rt::GameObject>(L, fn)->GetTransform());
    return 1;
}

TBX_BINDING(GameObject_Get_USER_PropLayer) {
    lua_pushinteger(L, tbx_self<rt::GameObject>(L, fn)->GetLayer());
    return 1;
}

TBX_BINDING(GameObject_Set_USER_PropLayer) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    self->SetLayer(tbx_checkint(L, 2, fn));
    return 0;
}

// Registered as the setter too: an assignment to `tag` changes nothing (and, for an object
// whose tag has no name, writes the same line).
TBX_BINDING(GameObject_Get_USER_PropTag) {
    const std::string& tag = tbx_self<rt::GameObject>(L, fn)->GetTag();
    if (tag.empty()) {
        std::printf("GameObject has undefined tag!\n");
        std::fflush(stdout);
        return 0;
    }
    tbx_pushstring(L, tag);
    return 1;
}

TBX_BINDING(GameObject_Get_USER_PropActive) {
    lua_pushboolean(L, tbx_self<rt::GameObject>(L, fn)->IsActiveInHierarchy());
    return 1;
}

TBX_BINDING(GameObject_Set_USER_PropActive) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    self->SetActive(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(GameObject_Get_USER_PropActiveSelf) {
    lua_pushboolean(L, tbx_self<rt::GameObject>(L, fn)->IsActive());
    return 1;
}

TBX_BINDING(GameObject_Get_USER_PropActiveInHierarchy) {
    lua_pushboolean(L, tbx_self<rt::GameObject>(L, fn)->IsActiveInHierarchy());
    return 1;
}

TBX_BINDING(GameObject_Get_USER_PropIsStaticBatchable) {
    lua_pushboolean(L, tbx_self<rt::GameObject>(L, fn)->IsStaticBatchable());
    return 1;
}

TBX_BINDING(GameObject_USER_SetActiveRecursively) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    self->SetActiveRecursively(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(GameObject_USER_SetActive) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    self->SetActive(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(GameObject_USER_FindGameObjectsWithTag) {
    tbx_self<rt::GameObject>(L, fn);  // checked, not used
    const int tag = rt::StringToTag(tbx_checkstring(L, 2, fn));
    if (tag == -1) return 0;
    // One array for the process: this runs every frame in some games.
    static std::vector<rt::GameObject*>* found = new std::vector<rt::GameObject*>();
    found->clear();
    rt::GameObject::FindGameObjectsWithTag(tag, *found);
    lua_createtable(L, static_cast<int>(found->size()), 0);
    int key = 1;
    for (rt::GameObject* go : *found) {
        if (!go) continue;
        toluafix_pushusertype_tbxobject(L, go);
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

TBX_BINDING(GameObject_USER_SetLayerInHierarchy) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    setLayerInHierarchy(*self, tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(GameObject_USER_SetSpeedInHierarchy) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    setSpeedInHierarchy(*self, tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(GameObject_USER_CompareTag) {
    rt::GameObject* self = tbx_self<rt::GameObject>(L, fn);
    const int tag = rt::StringToTag(tbx_checkstring(L, 2, fn));
    lua_pushboolean(L, tag != -1 && tag == self->GetTagIndex());
    return 1;
}

TBX_BINDING(GameObject_USER_CreatePrimitive) {
    tbx_self<rt::GameObject>(L, fn);  // checked, not used
    toluafix_pushusertype_tbxobject(L, rt::GameObject::CreatePrimitive(tbx_checkint(L, 2, fn)));
    return 1;
}

namespace {
const TbxMember kGameObjectMembers[] = {
    kTbxObjectLifetimeMembers[0],
    kTbxObjectLifetimeMembers[1],
    kTbxObjectLifetimeMembers[2],
    kTbxObjectLifetimeMembers[3],
    TBX_FUNCTION("New", GameObject_USER_Internal_CreateGameObject),
    TBX_FUNCTION("Find", GameObject_USER_Find),
    TBX_FUNCTION("AddComponent", GameObject_USER_AddComponent),
    TBX_FUNCTION("GetComponent", GameObject_USER_GetComponent),
    TBX_FUNCTION("GetComponentInChildren", GameObject_USER_GetComponentInChildren),
    TBX_FUNCTION("GetComponents", GameObject_USER_GetComponents),
    TBX_FUNCTION("GetComponentsInChildren", GameObject_USER_GetComponentsInChildren),
    TBX_PROPERTY("transform", GameObject_Get_USER_PropTransform, nullptr),
    TBX_PROPERTY("layer", GameObject_Get_USER_PropLayer, GameObject_Set_USER_PropLayer),
    TBX_PROPERTY("tag", GameObject_Get_USER_PropTag, GameObject_Get_USER_PropTag),
    TBX_PROPERTY("active", GameObject_Get_USER_PropActive, GameObject_Set_USER_PropActive),
    TBX_PROPERTY("activeSelf", GameObject_Get_USER_PropActiveSelf, nullptr),
    TBX_PROPERTY("activeInHierarchy", GameObject_Get_USER_PropActiveInHierarchy, nullptr),
    TBX_PROPERTY("staticBatchable", GameObject_Get_USER_PropIsStaticBatchable, nullptr),
    TBX_FUNCTION("SetActiveRecursively", GameObject_USER_SetActiveRecursively),
    TBX_FUNCTION("SetActive", GameObject_USER_SetActive),
    TBX_FUNCTION("FindGameObjectsWithTag", GameObject_USER_FindGameObjectsWithTag),
    TBX_FUNCTION("SetLayerInHierarchy", GameObject_USER_SetLayerInHierarchy),
    TBX_FUNCTION("SetSpeedInHierarchy", GameObject_USER_SetSpeedInHierarchy),
    TBX_FUNCTION("CompareTag", GameObject_USER_CompareTag),
    TBX_FUNCTION("CreatePrimitive", GameObject_USER_CreatePrimitive),
};
}  // namespace

int lua_register_zvn_GameObject(lua_State* L) {
    tbx_registerClass(L, "GameObject", "ZVNEngine.GameObject", "ZVNEngine.Object", rt::kClassGameObject, nullptr,
                      kGameObjectMembers);
    return 1;
}
