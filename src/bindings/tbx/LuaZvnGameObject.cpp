// ZVNEngine.GameObject: creating and finding objects, their components, tag, layer and
// activity, and the hierarchy-wide layer and speed.
#include <cstdio>
#include <vector>

#include "bindings/tbx/LuaZvnObject.h"
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxHierarchySpeed.h"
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

using rt::GameObject;
using tbx::function;
using tbx::method;
using tbx::Typed;
using zvb::property;

Typed<GameObject> create0() { return {GameObject::Create("New Game Object")}; }
Typed<GameObject> create1(std::string name) { return {GameObject::Create(name)}; }
Typed<GameObject> find(std::string name) { return {GameObject::Find(name)}; }
rt::Component* addComponent(GameObject* go, std::string className) { return go->AddComponent(className); }
Typed<rt::Transform> transformOf(GameObject* go) { return {&go->GetTransform()}; }
void setLayers(GameObject* go, int layer) { setLayerInHierarchy(*go, layer); }
void setSpeeds(GameObject* go, float speed) { setSpeedInHierarchy(*go, speed); }
bool compareTag(GameObject* go, std::string name) {
    const int tag = rt::StringToTag(name);
    return tag != -1 && tag == go->GetTagIndex();
}
// The receiver is checked, not used.
GameObject* createPrimitive(GameObject*, int type) { return GameObject::CreatePrimitive(type); }

int getComponent(lua_State* L, const char* fn) {
    GameObject* self = tbx_self<GameObject>(L, fn);
    const int classID = queriedComponentClass(L, fn);
    toluafix_pushusertype_tbxobject(L, classID == -1 ? nullptr : self->QueryComponentByClassID(classID));
    return 1;
}

int getComponentInChildren(lua_State* L, const char* fn) {
    GameObject* self = tbx_self<GameObject>(L, fn);
    const int classID = queriedComponentClass(L, fn);
    toluafix_pushusertype_tbxobject(L, classID == -1 ? nullptr : componentInChildren(*self, classID));
    return 1;
}

// Registered as the setter too: an assignment to `tag` changes nothing (and, for an object
// whose tag has no name, writes the same line).
int tag(lua_State* L, const char* fn) {
    const std::string& name = tbx_self<GameObject>(L, fn)->GetTag();
    if (name.empty()) {
        std::printf("GameObject has undefined tag!\n");
        std::fflush(stdout);
        return 0;
    }
    tbx_pushstring(L, name);
    return 1;
}

int findGameObjectsWithTag(lua_State* L, const char* fn) {
    tbx_self<GameObject>(L, fn);  // checked, not used
    const int tag = rt::StringToTag(tbx_checkstring(L, 2, fn));
    if (tag == -1) return 0;
    // One array for the process: this runs every frame in some games.
    static std::vector<GameObject*>* found = new std::vector<GameObject*>();
    found->clear();
    GameObject::FindGameObjectsWithTag(tag, *found);
    lua_createtable(L, static_cast<int>(found->size()), 0);
    int key = 1;
    for (GameObject* go : *found) {
        if (!go) continue;
        toluafix_pushusertype_tbxobject(L, go);
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

// A class name at 2, or (with three arguments) a class id at 3 and argument 2 not looked at.
const char kComponentQuery[] = "method (className: string) | (_, classID: integer) -> ZVNEngine.Component or nil";
const char kComponentsQuery[] =
    "method (className: string) | (_, classID: integer) -> {ZVNEngine.Component} or nothing";

const zvb::Member kGameObjectMembers[] = {
    kTbxObjectLifetimeMembers[0],
    kTbxObjectLifetimeMembers[1],
    kTbxObjectLifetimeMembers[2],
    kTbxObjectLifetimeMembers[3],
    {"New", tbx::functionByArity<&create0, &create1>, "GameObject_USER_Internal_CreateGameObject"},
    {"Find", function<&find>, "GameObject_USER_Find"},
    {"AddComponent", method<&addComponent>, "GameObject_USER_AddComponent"},
    {"GetComponent", tbx::body<&getComponent>, "GameObject_USER_GetComponent", kComponentQuery},
    {"GetComponentInChildren", tbx::body<&getComponentInChildren>, "GameObject_USER_GetComponentInChildren",
     kComponentQuery},
    {"GetComponents", tbx::body<&pushComponents>, "GameObject_USER_GetComponents", kComponentsQuery},
    {"GetComponentsInChildren", tbx::body<&pushComponents>, "GameObject_USER_GetComponentsInChildren",
     kComponentsQuery},
    property("transform", "GameObject_Get_USER_PropTransform", method<&transformOf>),
    property("layer", "GameObject_Get_USER_PropLayer", method<&GameObject::GetLayer>, "GameObject_Set_USER_PropLayer",
             method<&GameObject::SetLayer>),
    property("tag", "GameObject_Get_USER_PropTag", tbx::body<&tag>, "GameObject_Get_USER_PropTag", tbx::body<&tag>,
             "string or nothing"),
    property("active", "GameObject_Get_USER_PropActive", method<&GameObject::IsActiveInHierarchy>,
             "GameObject_Set_USER_PropActive", method<&GameObject::SetActive>),
    property("activeSelf", "GameObject_Get_USER_PropActiveSelf", method<&GameObject::IsActive>),
    property("activeInHierarchy", "GameObject_Get_USER_PropActiveInHierarchy",
             method<&GameObject::IsActiveInHierarchy>),
    property("staticBatchable", "GameObject_Get_USER_PropIsStaticBatchable", method<&GameObject::IsStaticBatchable>),
    {"SetActiveRecursively", method<&GameObject::SetActiveRecursively>, "GameObject_USER_SetActiveRecursively"},
    {"SetActive", method<&GameObject::SetActive>, "GameObject_USER_SetActive"},
    {"FindGameObjectsWithTag", tbx::body<&findGameObjectsWithTag>, "GameObject_USER_FindGameObjectsWithTag",
     "method (tag: string) -> {ZVNEngine.GameObject} or nothing"},
    {"SetLayerInHierarchy", method<&setLayers>, "GameObject_USER_SetLayerInHierarchy"},
    {"SetSpeedInHierarchy", method<&setSpeeds>, "GameObject_USER_SetSpeedInHierarchy"},
    {"CompareTag", method<&compareTag>, "GameObject_USER_CompareTag"},
    {"CreatePrimitive", method<&createPrimitive>, "GameObject_USER_CreatePrimitive"},
};

}  // namespace

int lua_register_zvn_GameObject(lua_State* L) {
    tbx_registerClass(L, "GameObject", "ZVNEngine.GameObject", "ZVNEngine.Object", rt::kClassGameObject, nullptr,
                      kGameObjectMembers);
    return 1;
}
