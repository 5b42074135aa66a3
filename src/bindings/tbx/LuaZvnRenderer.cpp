// ZVNEngine.Renderer (and MeshRenderer, which has only Renderer's members) and
// ZVNEngine.SkinnedMeshRenderer: the enabled flag, material slots and per-renderer instances,
// bounds, property blocks and the shadow switches.
#include <vector>

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/scene/Renderer.h"

namespace {

using rt::Renderer;
using rt::SkinnedMeshRenderer;
using tbx::method;
using zvb::property;

Renderer* self(lua_State* L, const char* fn) { return tbx_self<Renderer>(L, fn); }

// The materials of the array part of a table, in order; values of other kinds are skipped.
std::vector<rt::Material*> materialsOf(lua_State* L, int table) {
    std::vector<rt::Material*> out;
    const int n = static_cast<int>(lua_objlen(L, table));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, table, i);
        if (lua_isuserdata(L, -1) && tbx_isusertype(L, -1, TbxType<rt::Material>::name))
            if (rt::Material* m = tbx_topointer<rt::Material>(L, -1)) out.push_back(m);
        lua_pop(L, 1);
    }
    return out;
}

// Both list setters: the slots grow to take every material given (they never shrink), and
// slots past the given materials keep theirs.
int setMaterials(lua_State* L, const char* fn) {
    rt::Renderer* renderer = self(L, fn);
    if (!lua_istable(L, 2)) return 0;
    const std::vector<rt::Material*> materials = materialsOf(L, 2);
    const int count = static_cast<int>(materials.size());
    if (count > renderer->GetMaterialCount() && !renderer->SetMaterialCount(count)) return 0;
    for (int i = 0; i < count; ++i) renderer->SetMaterial(materials[static_cast<size_t>(i)], i);
    return 0;
}

// Both single setters: a renderer without slots gets one.
void setMaterial(Renderer* r, rt::Material* material) {
    if (r->GetMaterialCount() == 0) r->SetMaterialCount(1);
    r->SetMaterial(material, 0);
}

// Keys 1 to n, one per slot; an empty slot leaves its key without a value.
int materials(lua_State* L, const char* fn) {
    Renderer* renderer = self(L, fn);
    const int n = renderer->GetMaterialCount();
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        rt::Material* instance = renderer->GetMaterialInstance(i);
        if (!instance) continue;
        toluafix_pushusertype_tbxobject(L, instance);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

rt::Material* material(Renderer* r) { return r->GetMaterialInstance(0); }
rt::Material* sharedMaterial(Renderer* r) { return r->GetMaterial(0); }

// The stored materials in order; empty slots take no key.
std::vector<rt::Material*> sharedMaterials(Renderer* r) {
    std::vector<rt::Material*> out;
    for (int i = 0; i < r->GetMaterialCount(); ++i) out.push_back(r->GetMaterial(i));
    return out;
}

void setPropertyBlock(Renderer* r, rt::MaterialPropertyBlock* block) {
    if (block) {
        r->SetPropertyBlock(*block);
    } else {
        r->ClearPropertyBlock();
    }
}

// Copies the renderer's block out; nil has nowhere to copy to and does nothing.
void getPropertyBlock(Renderer* r, rt::MaterialPropertyBlock* block) {
    if (block) *block = r->GetPropertyBlock();
}

// A material grows the slots to reach `index`; nil cuts them at `index`. A negative index
// names no slot: it changes nothing and raises the "ferror"; one the runtime's slot limit
// cannot reach is refused by the runtime with its log line.
int setMaterialElement(lua_State* L, const char* fn) {
    Renderer* renderer = self(L, fn);
    const int index = tbx_checkint(L, 2, fn);
    rt::Material* material = tbx_checkobject<rt::Material>(L, 3, fn);
    if (index < 0) tbx_ferror(L, fn);
    if (material) {
        if (index >= renderer->GetMaterialCount() && !renderer->SetMaterialCount(index + 1)) return 0;
        renderer->SetMaterial(material, index);
    } else if (index < renderer->GetMaterialCount()) {
        renderer->SetMaterialCount(index);
    }
    return 0;
}

const zvb::Member kRendererMembers[] = {
    property("enable", "Renderer_Get_USER_PropEnabled", method<&Renderer::GetEnabled>,
             "Renderer_Set_USER_PropEnabled", method<&Renderer::SetEnabled>),
    property("materials", "Renderer_Get_USER_PropMaterials", tbx::body<&materials>, "Renderer_Set_USER_PropMaterials",
             tbx::body<&setMaterials>, "{ZVNEngine.Material}"),
    property("material", "Renderer_Get_USER_PropMaterial", method<&material>, "Renderer_Set_USER_PropMaterial",
             method<&setMaterial>),
    property("sharedMaterial", "Renderer_Get_USER_PropSharedMaterial", method<&sharedMaterial>,
             "Renderer_Set_USER_PropSharedMaterial", method<&setMaterial>),
    property("sharedMaterials", "Renderer_Get_USER_PropSharedMaterials", method<&sharedMaterials>,
             "Renderer_Set_USER_PropSharedMaterials", tbx::body<&setMaterials>, "{ZVNEngine.Material}"),
    property("bounds", "Renderer_Get_USER_PropBounds", method<&Renderer::GetWorldAABB>),
    {"SetPropertyBlock", method<&setPropertyBlock>, "Renderer_USER_SetPropertyBlock"},
    {"GetPropertyBlock", method<&getPropertyBlock>, "Renderer_USER_GetPropertyBlock"},
    {"SetMaterialElement", tbx::body<&setMaterialElement>, "Renderer_USER_SetMaterialElement",
     "method (index: integer, material: ZVNEngine.Material or nil)"},
    property("castShadows", "Renderer_Get_USER_PropCastShadows", method<&Renderer::GetCastShadows>,
             "Renderer_Set_USER_PropCastShadows", method<&Renderer::SetCastShadows>),
    property("receiveShadows", "Renderer_Get_USER_PropReceiveShadows", method<&Renderer::GetReceiveShadows>,
             "Renderer_Set_USER_PropReceiveShadows", method<&Renderer::SetReceiveShadows>),
};

const zvb::Member kSkinnedMeshRendererMembers[] = {
    property("localBounds", "SkinnedMeshRenderer_USER_INTERNAL_get_localBounds",
             method<&SkinnedMeshRenderer::GetLocalAABB>, "SkinnedMeshRenderer_USER_INTERNAL_set_localBounds",
             method<&SkinnedMeshRenderer::SetLocalAABB>),
    property("updateWhenOffscreen", "SkinnedMeshRenderer_Get_USER_PropUpdateWhenOffscreen",
             method<&SkinnedMeshRenderer::GetUpdateWhenOffscreen>,
             "SkinnedMeshRenderer_Set_USER_PropUpdateWhenOffscreen",
             method<&SkinnedMeshRenderer::SetUpdateWhenOffscreen>),
};

}  // namespace

int lua_register_zvn_Renderer(lua_State* L) {
    tbx_registerClass(L, "Renderer", "ZVNEngine.Renderer", "ZVNEngine.Component", rt::kClassRenderer, nullptr,
                      kRendererMembers);
    return 1;
}

int lua_register_zvn_MeshRenderer(lua_State* L) {
    // No members of its own: everything comes from Renderer.
    tbx_registerClass(L, "MeshRenderer", "ZVNEngine.MeshRenderer", "ZVNEngine.Renderer", rt::kClassMeshRenderer);
    return 1;
}

int lua_register_zvn_SkinnedMeshRenderer(lua_State* L) {
    tbx_registerClass(L, "SkinnedMeshRenderer", "ZVNEngine.SkinnedMeshRenderer", "ZVNEngine.Renderer",
                      rt::kClassSkinnedMeshRenderer, nullptr, kSkinnedMeshRendererMembers);
    return 1;
}
