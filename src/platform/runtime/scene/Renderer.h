#pragma once
// Renderers of the scene: the base all of them share, the mesh renderer that draws its
// object's mesh filter and the skinned mesh renderer that draws its own mesh.
//
// A renderer holds material slots (by instance id, so a destroyed material reads as none),
// at most kMaxMaterialSlots of them. Slot i draws sub-mesh i (the last sub-mesh for slots
// past them). A per-renderer instance of a slot is a copy of its material, named
// "<name> (Instance)", made on first request and put in the slot; the renderer owns its
// instances and destroys them with itself. A property block set on the renderer overrides
// its materials' values when it draws. Main thread only.
#include <vector>

#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/math/AABB.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class Material;
class Mesh;

enum : int { kMaxMaterialSlots = 1024 };

class Renderer : public Component {
public:
    explicit Renderer(int classID) : Component(classID) {}
    ~Renderer() override;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    // The lightmap the renderer is baked into: 0 .. 253 a lightmap of the lightmap settings,
    // 254 and 255 (the default) none.
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    bool IsLightmapped() const { return m_LightmapIndex >= 0 && m_LightmapIndex < 0xFE; }

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // New slots are empty. A count below 0 or above kMaxMaterialSlots is refused (false,
    // logged).
    bool SetMaterialCount(int count);
    // Null for an empty slot or one outside the slots.
    Material* GetMaterial(int index) const;
    // Slots outside 0 .. count - 1 are refused (false, logged).
    bool SetMaterial(Material* material, int index);
    // The renderer's own instance of slot `index`; null for an empty slot or one outside.
    Material* GetMaterialInstance(int index);

    bool HasPropertyBlock() const { return !m_PropertyBlock.IsEmpty(); }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_PropertyBlock; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_PropertyBlock = block; }
    void ClearPropertyBlock() { m_PropertyBlock.Clear(); }
    // The block itself, for a change in place; ComputeCustomPropertiesHash afterwards.
    MaterialPropertyBlock& GetPropertyBlockForChange() { return m_PropertyBlock; }
    // The hash of the block's contents that draws compare, recomputed here (0 for none).
    void ComputeCustomPropertiesHash();
    unsigned GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }

    // Whether the renderer is in the scene: a hidden one is not drawn, whatever its enabled
    // flag says. Shown on construction; not taken by clones.
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }

    // The mesh it draws (null: none).
    virtual Mesh* GetMesh() const { return nullptr; }
    // Bounds in the renderer's own space: its mesh's, or a point at the origin.
    virtual AABB GetLocalAABB() const;
    // The local bounds through the object's placement (still axis aligned).
    AABB GetWorldAABB() const;

    void CopyPropertiesFrom(const Component& source) override;

private:
    bool m_Enabled = true;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    int m_LightmapIndex = 0xFF;
    std::vector<int> m_Materials;  // instance ids, 0 for an empty slot
    std::vector<int> m_Instances;  // instance ids of the copies this renderer made
    MaterialPropertyBlock m_PropertyBlock;
    unsigned m_CustomPropertiesHash = 0;
    bool m_Visible = true;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(kClassMeshRenderer) {}
    // The mesh of the object's mesh filter.
    Mesh* GetMesh() const override;
};

class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() : Renderer(kClassSkinnedMeshRenderer) {}

    Mesh* GetMesh() const override { return m_Mesh; }
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    // The bounds the skinned mesh keeps in its own space.
    AABB GetLocalAABB() const override { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds) { m_LocalAABB = bounds; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }

    void CopyPropertiesFrom(const Component& source) override;

private:
    Mesh* m_Mesh = nullptr;  // shared, never owned
    AABB m_LocalAABB;
    bool m_UpdateWhenOffscreen = false;
};

}  // namespace rt
