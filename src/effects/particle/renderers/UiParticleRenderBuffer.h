#pragma once
// The drawing back end of the billboard and ribbon renderers: a vertex array (and, for a
// buffer made with indices, an index array) sized by the renderer, the texture of the first
// frame of a zsprite sheet, the runtime material its alpha kind calls for, and a material
// property block ("_MainTex", "_AddPower"). Once a frame the renderer fills the vertices and
// DrawBuffer hands them to the 2D renderer, which draws them premultiplied, without depth
// writes, sorted by the global z order.
//
// The 2D renderer reads a draw's vertices and property block after the draw was recorded, up
// to the end of the frame. So arrays and blocks that a draw of this frame or the last one may
// still point at are not freed at once when they are replaced or the buffer goes: they are
// kept aside and freed two frames later (by the 2D director's frame count). Main thread only.
#include <cstddef>
#include <cstdint>

#include "platform/engine2d/base/TextureProtocol.h"
#include "platform/engine2d/base/Types.h"
#include "storage/res/UiResourceProtocol.h"

class ResObj;
class UiTexture2D;

namespace e2d {
struct SpriteFramePod;
}  // namespace e2d

namespace rt {
class Material;
class MaterialPropertyBlock;
}  // namespace rt

typedef uint32_t MaterialType;

class UiParticleRenderBuffer : public e2d::TextureProtocol, public UiResourceProtocol {
public:
    // The draw mode handed to the 2D renderer: premultiplied alpha, no depth writes.
    static constexpr int DRAW_MODE = 2;

    explicit UiParticleRenderBuffer(bool useIndices);
    ~UiParticleRenderBuffer() override;
    UiParticleRenderBuffer(const UiParticleRenderBuffer&) = delete;
    UiParticleRenderBuffer& operator=(const UiParticleRenderBuffer&) = delete;

    // Capacities := the counts; the arrays are replaced by new zeroed ones (the index array
    // only for a buffer with indices). An array that cannot be had leaves a capacity of 0.
    void NotitySizeChange(uint64_t vertexCount, uint64_t indexCount);
    // Drops the current sheet (cancelling its pending load) and binds the sheet at `path`:
    // at once when the zsprite manager holds it ready or failed, else when it is loaded.
    void SetTexturePath(const char* path);
    // UiResourceProtocol: a presented sheet gives its first frame.
    void setResource(ResObj* resource, void* userData) override;
    // u and v scale := the frame's share of its texture's width and height; its texture.
    void setSpriteFrame(e2d::SpriteFramePod* frame);

    // e2d::TextureProtocol. The blend function is kept for the interface; drawing uses the
    // material's own blending.
    void setBlendFunc(const e2d::BlendFunc& blendFunc) override;
    const e2d::BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    UiTexture2D* getTexture() const override { return m_texture; }
    // One reference held; a new texture picks the material again.
    void setTexture(UiTexture2D* texture) override;

    void SetMaterialType(MaterialType type);
    // The material by the texture's alpha kind (0 the additive particle material, 1 its
    // combined-alpha form, 2 none), and the texture as "_MainTex".
    void UpdateMaterialType();
    // Hands `vertexCount` vertices (and `indexCount` indices) to the 2D renderer; nothing
    // without a texture, without vertices, or with counts above the capacities. "_AddPower"
    // is `power` for a material type other than 0, else 1. As quads, each 4 vertices are one
    // quad of the renderer's shared quad indices.
    void DrawBuffer(uint64_t vertexCount, uint64_t indexCount, const e2d::Mat4& transform, int globalZOrder,
                    float power, bool asQuads);
    void setupVBO() {}

    e2d::Vertex2D* GetVertices() const { return m_vertices; }
    uint16_t* GetIndices() const { return m_indices; }
    uint64_t GetVertexCapacity() const { return m_vertexCapacity; }
    uint64_t GetIndexCapacity() const { return m_indexCapacity; }
    bool UsesIndices() const { return m_useIndices; }
    float GetUScale() const { return m_uScale; }
    float GetVScale() const { return m_vScale; }
    MaterialType GetMaterialType() const { return m_materialType; }
    rt::Material* GetMaterial() const { return m_material; }
    rt::MaterialPropertyBlock* GetPropertyBlock() const { return m_propertyBlock; }
    float GetLastPower() const { return m_lastPower; }
    ResObj* GetResource() const { return m_resource; }
    unsigned GetPendingLoad() const { return m_pendingLoad; }

    // A colour as vertex bytes: each component x 255, clamped to 0..255 (not a number: 0).
    // Inline: every renderer converts every vertex's colour.
    static e2d::Color4B ToColor4B(const e2d::Color4F& colour) {
        return e2d::Color4B(ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(colour.a));
    }
    static uint8_t ToByte(float component) {
        const float v = component * 255.0f;
        if (!(v > 0.0f)) return 0;
        if (v >= 255.0f) return 255;
        return static_cast<uint8_t>(v);
    }
    // Arrays and blocks kept aside until no draw can read them.
    static std::size_t GetRetiredCount();

private:
    // The arrays (and with `block` the property block) freed, or kept aside when a recent
    // draw may read them.
    void RetireArrays(bool withBlock);

    e2d::BlendFunc m_blendFunc;
    UiTexture2D* m_texture = nullptr;
    e2d::Vertex2D* m_vertices = nullptr;
    uint16_t* m_indices = nullptr;
    uint64_t m_vertexCapacity = 0;
    uint64_t m_indexCapacity = 0;
    MaterialType m_materialType = 0;
    ResObj* m_resource = nullptr;
    unsigned m_pendingLoad = 0;
    bool m_useIndices;
    float m_uScale = 1.0f;
    float m_vScale = 1.0f;
    rt::Material* m_material = nullptr;
    rt::MaterialPropertyBlock* m_propertyBlock = nullptr;
    float m_lastPower = 1.0f;
    // The director frame of the last recorded draw (-1 before the first), and whether the
    // arrays held now were part of a draw.
    int64_t m_drawnFrame = -1;
    bool m_arraysDrawn = false;
};
