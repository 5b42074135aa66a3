// ZVNEngine.Renderer (and MeshRenderer, which has only Renderer's members) and
// ZVNEngine.SkinnedMeshRenderer: the enabled flag, material slots and per-renderer instances,
// bounds, property blocks and the shadow switches.
#include <vector>

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/scene/Renderer.h"

namespace {

rt::Renderer* self(lua_State* L, const char* fn) { return tbx_self<rt::Renderer>(L, fn); }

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
int setMaterial(lua_State* L, const char* fn) {
    rt::Renderer* renderer = self(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    rt::Material* material = tbx_checkobject<rt::Material>(L, 2, fn);
    if (renderer->GetMaterialCount() == 0) renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    return 0;
}

}  // namespace

TBX_BINDING(Renderer_Get_USER_PropEnabled) {
    lua_pushboolean(L, self(L, fn)->GetEnabled());
    return 1;
}

TBX_BINDING(Renderer_Set_USER_PropEnabled) {
    rt::Renderer* renderer = self(L, fn);
    renderer->SetEnabled(tbx_checkboolean(L, 2, fn));
    return 0;
}

// Keys 1 to n, one per slot; an empty slot leaves its key without a value.
TBX_BINDING(Renderer_Get_USER_PropMaterials) {
    rt::Renderer* renderer = self(L, fn);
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

TBX_BINDING(Renderer_Set_USER_PropMaterials) { return setMaterials(L, fn); }

TBX_BINDING(Renderer_Get_USER_PropMaterial) {
    toluafix_pushusertype_tbxobject(L, self(L, fn)->GetMaterialInstance(0));
    return 1;
}

TBX_BINDING(Renderer_Set_USER_PropMaterial) { return setMaterial(L, fn); }

TBX_BINDING(Renderer_Get_USER_PropSharedMaterial) {
    toluafix_pushusertype_tbxobject(L, self(L, fn)->GetMaterial(0));
    return 1;
}

TBX_BINDING(Renderer_Set_USER_PropSharedMaterial) { return setMaterial(L, fn); }

// The stored materials in order; empty slots take no key.
TBX_BINDING(Renderer_Get_USER_PropSharedMaterials) {
    rt::Renderer* renderer = self(L, fn);
    std::vector<rt::Material*> materials;
    for (int i = 0; i < renderer->GetMaterialCount(); ++i) materials.push_back(renderer->GetMaterial(i));
    tbxvector_to_luaval(L, materials);
    return 1;
}

TBX_BINDING(Renderer_Set_USER_PropSharedMaterials) { return setMaterials(L, fn); }

TBX_BINDING(Renderer_Get_USER_PropBounds) {
    const rt::AABB bounds = self(L, fn)->GetWorldAABB();
    tolua_pushAABB(L, bounds.center, bounds.extent);
    return 1;
}

TBX_BINDING(Renderer_USER_SetPropertyBlock) {
    rt::Renderer* renderer = self(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    if (rt::MaterialPropertyBlock* block = tbx_checkobject<rt::MaterialPropertyBlock>(L, 2, fn)) {
        renderer->SetPropertyBlock(*block);
    } else {
        renderer->ClearPropertyBlock();
    }
    return 0;
}

// Copies the renderer's block out; nil has nowhere to copy to and does nothing.
TBX_BINDING(Renderer_USER_GetPropertyBlock) {
    rt::Renderer* renderer = self(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    if (rt::MaterialPropertyBlock* block = tbx_checkobject<rt::MaterialPropertyBlock>(L, 2, fn))
        *block = renderer->GetPropertyBlock();
    return 0;
}

// A material grows the slots to reach `index`; nil cuts them at `index`. A negative index
// names no slot: it changes nothing and raises the "ferror"; one the runtime's slot limit
// cannot reach is refused by the runtime with its log line.
TBX_BINDING(Renderer_USER_SetMaterialElement) {
    rt::Renderer* renderer = self(L, fn);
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

TBX_BINDING(Renderer_Get_USER_PropCastShadows) {
    lua_pushboolean(L, self(L, fn)->GetCastShadows());
    return 1;
}

TBX_BINDING(Renderer_Set_USER_PropCastShadows) {
    rt::Renderer* renderer = self(L, fn);
    renderer->SetCastShadows(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(Renderer_Get_USER_PropReceiveShadows) {
    lua_pushboolean(L, self(L, fn)->GetReceiveShadows());
    return 1;
}

TBX_BINDING(Renderer_Set_USER_PropReceiveShadows) {
    rt::Renderer* renderer = self(L, fn);
    renderer->SetReceiveShadows(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(SkinnedMeshRenderer_USER_INTERNAL_get_localBounds) {
    const rt::AABB bounds = tbx_self<rt::SkinnedMeshRenderer>(L, fn)->GetLocalAABB();
    tolua_pushAABB(L, bounds.center, bounds.extent);
    return 1;
}

TBX_BINDING(SkinnedMeshRenderer_USER_INTERNAL_set_localBounds) {
    rt::SkinnedMeshRenderer* renderer = tbx_self<rt::SkinnedMeshRenderer>(L, fn);
    rt::AABB bounds;
    if (!luaval_to_AABB(L, 2, &bounds)) tbx_ferror(L, fn);
    renderer->SetLocalAABB(bounds);
    return 0;
}

TBX_BINDING(SkinnedMeshRenderer_Get_USER_PropUpdateWhenOffscreen) {
    lua_pushboolean(L, tbx_self<rt::SkinnedMeshRenderer>(L, fn)->GetUpdateWhenOffscreen());
    return 1;
}

TBX_BINDING(SkinnedMeshRenderer_Set_USER_PropUpdateWhenOffscreen) {
    rt::SkinnedMeshRenderer* renderer = tbx_self<rt::SkinnedMeshRenderer>(L, fn);
    renderer->SetUpdateWhenOffscreen(tbx_checkboolean(L, 2, fn));
    return 0;
}

namespace {
const TbxMember kRendererMembers[] = {
    TBX_PROPERTY("enable", Renderer_Get_USER_PropEnabled, Renderer_Set_USER_PropEnabled),
    TBX_PROPERTY("materials", Renderer_Get_USER_PropMaterials, Renderer_Set_USER_PropMaterials),
    TBX_PROPERTY("material", Renderer_Get_USER_PropMaterial, Renderer_Set_USER_PropMaterial),
    TBX_PROPERTY("sharedMaterial", Renderer_Get_USER_PropSharedMaterial, Renderer_Set_USER_PropSharedMaterial),
    TBX_PROPERTY("sharedMaterials", Renderer_Get_USER_PropSharedMaterials, Renderer_Set_USER_PropSharedMaterials),
    TBX_PROPERTY("bounds", Renderer_Get_USER_PropBounds, nullptr),
    TBX_FUNCTION("SetPropertyBlock", Renderer_USER_SetPropertyBlock),
    TBX_FUNCTION("GetPropertyBlock", Renderer_USER_GetPropertyBlock),
    TBX_FUNCTION("SetMaterialElement", Renderer_USER_SetMaterialElement),
    TBX_PROPERTY("castShadows", Renderer_Get_USER_PropCastShadows, Renderer_Set_USER_PropCastShadows),
    TBX_PROPERTY("receiveShadows", Renderer_Get_USER_PropReceiveShadows, Renderer_Set_USER_PropReceiveShadows),
};

const TbxMember kSkinnedMeshRendererMembers[] = {
    TBX_PROPERTY("localBounds", SkinnedMeshRenderer_USER_INTERNAL_get_localBounds,
                 SkinnedMeshRenderer_USER_INTERNAL_set_localBounds),
    TBX_PROPERTY("updateWhenOffscreen", SkinnedMeshRenderer_Get_USER_PropUpdateWhenOffscreen,
                 SkinnedMeshRenderer_Set_USER_PropUpdateWhenOffscreen),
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
