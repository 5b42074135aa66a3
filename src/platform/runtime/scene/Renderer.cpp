/*
 * Keeps a renderer's material slots, bounds and property block hash. Slots hold instance ids
 * instead of pointers, so a material destroyed elsewhere reads as an empty slot.
 * GetMaterialInstance replaces a shared material by a private copy, and the renderer owns those
 * copies until its destructor deletes them. World bounds are derived from the mesh and the
 * object's transform at each call, so nothing needs refreshing when either changes.
 */
#include "platform/runtime/scene/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/MeshFilter.h"

namespace rt {

namespace {
Material* materialOf(int instanceID) { return dynamic_cast<Material*>(Object::IDToPointer(instanceID)); }
}  // namespace

Renderer::~Renderer() {
    // Deletes only the copies made by GetMaterialInstance, never shared materials. A copy already
    // destroyed resolves to null, and deleting null does nothing.
    for (int id : m_Instances) delete materialOf(id);
}

bool Renderer::SetMaterialCount(int count) {
    if (count < 0 || count > kMaxMaterialSlots) {
        LogMessage(kLogError, "Renderer '%s': %d material slots refused (at most %d)", GetName().c_str(), count,
                   kMaxMaterialSlots);
        return false;
    }
    // Added slots start at 0, meaning empty. Instances in slots that are cut off stay in
    // m_Instances and are deleted with the renderer.
    m_Materials.resize(static_cast<size_t>(count), 0);
    return true;
}

// Null covers an index out of range, an empty slot and a destroyed material alike, so callers need
// a single check.
Material* Renderer::GetMaterial(int index) const {
    if (index < 0 || index >= GetMaterialCount()) return nullptr;
    return materialOf(m_Materials[static_cast<size_t>(index)]);
}

bool Renderer::SetMaterial(Material* material, int index) {
    if (index < 0 || index >= GetMaterialCount()) {
        LogMessage(kLogError, "Renderer '%s': no material slot %d (it has %d)", GetName().c_str(), index,
                   GetMaterialCount());
        return false;
    }
    m_Materials[static_cast<size_t>(index)] = material ? material->GetInstanceID() : 0;
    return true;
}

Material* Renderer::GetMaterialInstance(int index) {
    Material* shared = GetMaterial(index);
    if (!shared) return nullptr;
    // Already one of this renderer's copies, so repeated calls do not copy again. If slot 0 holds
    // material 12, the first call puts copy 40 there and the next returns 40; after SetMaterial
    // puts 12 back, another call makes a new copy.
    if (std::find(m_Instances.begin(), m_Instances.end(), shared->GetInstanceID()) != m_Instances.end()) return shared;
    Material* instance = Material::CreateMaterialCopy(*shared, shared->GetHideFlags());
    instance->SetName(shared->GetName() + " (Instance)");
    m_Instances.push_back(instance->GetInstanceID());
    m_Materials[static_cast<size_t>(index)] = instance->GetInstanceID();
    return instance;
}

AABB Renderer::GetLocalAABB() const {
    if (const Mesh* mesh = GetMesh()) return mesh->GetBounds();
    return AABB();
}

AABB Renderer::GetWorldAABB() const {
    const AABB local = GetLocalAABB();
    if (!GetGameObject()) return local;
    const Matrix4x4f m = GetGameObject()->GetTransform().GetLocalToWorldMatrix();
    AABB world;
    world.center = m.MultiplyPoint3(local.center);
    // Absolute matrix entries give the smallest axis-aligned box around the transformed local box.
    // Turned 90 degrees about z, extents (2, 1, 0) become (1, 2, 0).
    for (int row = 0; row < 3; ++row)
        world.extent[row] = std::fabs(m.Get(row, 0)) * local.extent.x + std::fabs(m.Get(row, 1)) * local.extent.y +
                            std::fabs(m.Get(row, 2)) * local.extent.z;
    return world;
}

// m_Instances is left out on purpose of ownership: the source alone deletes its copies, and asking
// this renderer for an instance makes one of its own.
void Renderer::CopyPropertiesFrom(const Component& source) {
    const Renderer* r = dynamic_cast<const Renderer*>(&source);
    if (!r) return;
    m_Enabled = r->m_Enabled;
    m_CastShadows = r->m_CastShadows;
    m_ReceiveShadows = r->m_ReceiveShadows;
    m_LightmapIndex = r->m_LightmapIndex;
    m_Materials = r->m_Materials;  // a copy shares the materials, instances included
    m_PropertyBlock = r->m_PropertyBlock;
}

Mesh* MeshRenderer::GetMesh() const {
    const MeshFilter* filter = GetGameObject() ? GetGameObject()->QueryComponent<MeshFilter>() : nullptr;
    return filter ? filter->GetSharedMesh() : nullptr;
}

void SkinnedMeshRenderer::CopyPropertiesFrom(const Component& source) {
    Renderer::CopyPropertiesFrom(source);
    // A source of another renderer kind still passes on the shared settings above, while the mesh
    // and bounds here stay as they were.
    if (const SkinnedMeshRenderer* s = dynamic_cast<const SkinnedMeshRenderer*>(&source)) {
        m_Mesh = s->m_Mesh;
        m_LocalAABB = s->m_LocalAABB;
        m_UpdateWhenOffscreen = s->m_UpdateWhenOffscreen;
    }
}

}  // namespace rt

namespace rt {

void Renderer::ComputeCustomPropertiesHash() {
    if (m_PropertyBlock.IsEmpty()) {
        // 0 is reserved for an empty block.
        m_CustomPropertiesHash = 0;
        return;
    }
    // FNV-1a over the ids and value bits, in the block's order.
    unsigned h = 2166136261u;
    // Each byte depends on the hash so far, so the same properties in another order normally give
    // a different hash. Unsigned overflow wraps, as the hash requires.
    auto mix = [&h](const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
    };
    for (const MaterialPropertyBlock::FloatProp& f : m_PropertyBlock.GetFloats()) {
        mix(&f.nameID, sizeof(f.nameID));
        mix(&f.value, sizeof(f.value));
    }
    for (const MaterialPropertyBlock::VectorProp& v : m_PropertyBlock.GetVectors()) {
        mix(&v.nameID, sizeof(v.nameID));
        mix(&v.value, sizeof(v.value));
    }
    for (const MaterialPropertyBlock::TextureProp& t : m_PropertyBlock.GetTextures()) {
        mix(&t.nameID, sizeof(t.nameID));
        mix(&t.texture, sizeof(t.texture));
    }
    for (const MaterialPropertyBlock::MatrixProp& m : m_PropertyBlock.GetMatrices()) {
        mix(&m.nameID, sizeof(m.nameID));
        mix(&m.value, sizeof(m.value));
    }
    // A block with properties that happens to hash to 0 becomes 1, so it cannot be mistaken for an
    // empty one.
    m_CustomPropertiesHash = h == 0 ? 1 : h;
}

}  // namespace rt
