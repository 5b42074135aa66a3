/*
 * Manages the memory and material state behind particle draws and keeps them alive while a
 * recorded draw may still read them. NotitySizeChange provides the arrays; SetTexturePath asks for
 * a sheet, whose answer runs through setResource, setSpriteFrame and setTexture to
 * UpdateMaterialType, which picks the material and fills the property block. DrawBuffer then
 * records a draw and stamps the frame. RetireArrays compares that stamp with the current frame to
 * choose between freeing at once and adding to a list shared by all buffers.
 */
#include "effects/particle/renderers/UiParticleRenderBuffer.h"

#include <new>
#include <vector>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "storage/res/ResObj.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace {

int addPowerId() {
    // Looked up by name on the first call only, then kept for the life of the process.
    static const int id = rt::PropertyToID("_AddPower");
    return id;
}

int mainTexId() {
    static const int id = rt::PropertyToID("_MainTex");
    return id;
}

// Frames as the 2D director counts them (0 without a director).
int64_t frameNow() {
    const e2d::Director* director = e2d::Director::peekInstance();
    return director ? static_cast<int64_t>(director->getTotalFrames()) : 0;
}

// One set of memory that was set aside. A null member means that part was not handed over;
// freeArrays can take it as it is, since deleting null does nothing.
struct RetiredArrays {
    e2d::Vertex2D* vertices;
    uint16_t* indices;
    rt::MaterialPropertyBlock* block;
    int64_t frame;  // when they were set aside
};

void freeArrays(const RetiredArrays& r) {
    delete[] r.vertices;
    delete[] r.indices;
    delete r.block;
}

// What is kept aside; whatever is left at the end of the process goes with it.
struct RetiredList {
    std::vector<RetiredArrays> items;
    ~RetiredList() {
        for (const RetiredArrays& r : items) freeArrays(r);
    }
};

RetiredList& retired() {
    static RetiredList list;
    return list;
}

// A draw recorded in frame F is read until frame F's drawing is done, which is before frame
// F + 2 begins: what was set aside in frame F goes from F + 2 on (or once a new director
// counts from 0 again).
void sweepRetired() {
    std::vector<RetiredArrays>& items = retired().items;
    if (items.empty()) return;
    const int64_t now = frameNow();
    // Compacts in place: survivors move down to slot kept, which never runs ahead of the element
    // being read, so no unread entry is overwritten.
    std::size_t kept = 0;
    for (const RetiredArrays& r : items) {
        // Set aside in frame 10, an entry stays through frames 10 and 11 and goes at 12. A count
        // below 10 means the counter has started again.
        if (now >= r.frame + 2 || now < r.frame)
            freeArrays(r);
        else
            items[kept++] = r;
    }
    items.resize(kept);
}

}  // namespace

UiParticleRenderBuffer::UiParticleRenderBuffer(bool useIndices)
    : m_useIndices(useIndices), m_propertyBlock(new rt::MaterialPropertyBlock()) {
    // Matches the initial m_lastPower of 1, so DrawBuffer can skip the write until the power
    // really changes.
    m_propertyBlock->AddFloat(addPowerId(), 1.0f);
}

UiParticleRenderBuffer::~UiParticleRenderBuffer() {
    RetireArrays(true);
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    // The load was given this object as its receiver, so it is cancelled before the object goes.
    // The call needs the resource, hence it comes before the release.
    if (m_pendingLoad && m_resource && manager) manager->CancelAsyncLoad(m_resource, m_pendingLoad);
    m_pendingLoad = 0;
    if (m_resource) m_resource->release();
    m_resource = nullptr;
    if (m_texture) m_texture->release();
    m_texture = nullptr;
}

std::size_t UiParticleRenderBuffer::GetRetiredCount() { return retired().items.size(); }

void UiParticleRenderBuffer::RetireArrays(bool withBlock) {
    sweepRetired();
    const int64_t now = frameNow();
    // Drawn in frame 10, this holds in frames 10 and 11 and ends at 12. The lower bounds rule out
    // a buffer never drawn (-1) and a counter that has started again.
    const bool recent = m_drawnFrame >= 0 && now >= m_drawnFrame && now < m_drawnFrame + 2;
    RetiredArrays keep{nullptr, nullptr, nullptr, now};
    RetiredArrays drop{nullptr, nullptr, nullptr, now};
    // Arrays and block are judged apart. After a draw and two resizes in one frame, the first
    // arrays are kept aside, the second are freed at once because no draw used them, and the block
    // still counts as recently drawn.
    RetiredArrays& arrays = recent && m_arraysDrawn ? keep : drop;
    arrays.vertices = m_vertices;
    arrays.indices = m_indices;
    if (withBlock) (recent ? keep : drop).block = m_propertyBlock;
    m_vertices = nullptr;
    m_indices = nullptr;
    m_arraysDrawn = false;
    if (withBlock) m_propertyBlock = nullptr;
    freeArrays(drop);
    if (keep.vertices || keep.indices || keep.block) retired().items.push_back(keep);
}

void UiParticleRenderBuffer::NotitySizeChange(uint64_t vertexCount, uint64_t indexCount) {
    RetireArrays(false);
    // Zeroed before allocating, so that the early returns below leave capacities that DrawBuffer
    // rejects.
    m_vertexCapacity = 0;
    m_indexCapacity = 0;
    if (vertexCount > 0) {
        m_vertices = new (std::nothrow) e2d::Vertex2D[vertexCount]();
        if (!m_vertices) {
            e2d::log("UiParticleRenderBuffer: no room for %llu vertices", static_cast<unsigned long long>(vertexCount));
            return;
        }
    }
    if (m_useIndices && indexCount > 0) {
        m_indices = new (std::nothrow) uint16_t[indexCount]();
        if (!m_indices) {
            e2d::log("UiParticleRenderBuffer: no room for %llu indices", static_cast<unsigned long long>(indexCount));
            // These vertices are new and no draw has seen them, so they can be freed directly
            // without RetireArrays.
            delete[] m_vertices;
            m_vertices = nullptr;
            return;
        }
    }
    m_vertexCapacity = vertexCount;
    m_indexCapacity = indexCount;
}

void UiParticleRenderBuffer::SetTexturePath(const char* path) {
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    // Cancelling has to come before the release and the reset, as it needs both the old resource
    // and its load id.
    if (m_pendingLoad && m_resource && manager) manager->CancelAsyncLoad(m_resource, m_pendingLoad);
    m_pendingLoad = 0;
    if (m_resource) m_resource->release();
    m_resource = nullptr;
    // A null or empty path only drops the sheet; the texture already set stays until another one
    // replaces it.
    if (!path || !*path) return;
    if (!manager) {
        e2d::log("UiParticleRenderBuffer: no zsprite manager for %s", path);
        return;
    }
    ResObj* known = manager->GetByName(path);
    if (known && (known->GetLoadState() == kResStateReady || known->GetLoadState() == kResStateFailed)) {
        // Set before the call below, because setResource ignores a resource other than m_resource.
        m_resource = known;
        m_resource->retain();
        setResource(known, nullptr);
        return;
    }
    ResObj* sheet = nullptr;
    const unsigned id = manager->AsyncLoad(path, this, &sheet, 1, static_cast<unsigned>(-1), false);
    if (!sheet) return;
    m_resource = sheet;
    // This reference keeps the sheet alive while the load is pending; the destructor or the next
    // SetTexturePath gives it back.
    m_resource->retain();
    m_pendingLoad = id;
}

void UiParticleRenderBuffer::setResource(ResObj* resource, void* userData) {
    (void)userData;
    // An answer for a sheet that has since been replaced is ignored.
    if (!resource || resource != m_resource) return;
    m_pendingLoad = 0;  // answered
    // A failed load still clears the pending id above but leaves the texture and scales as they
    // were.
    if (resource->GetLoadState() != kResStateReady) return;
    if (UiResZsprite* sheet = dynamic_cast<UiResZsprite*>(resource)) setSpriteFrame(sheet->getFrame(""));
}

void UiParticleRenderBuffer::setSpriteFrame(e2d::SpriteFramePod* frame) {
    if (!frame || !frame->texture) return;
    UiTexture2D* texture = frame->texture;
    const int wide = texture->getPixelsWide();
    const int high = texture->getPixelsHigh();
    // A frame 32 pixels wide in a texture of 128 gives 0.25. A texture without a size gives 1 and
    // avoids dividing by zero.
    m_uScale = wide > 0 ? frame->rect.size.width / static_cast<float>(wide) : 1.0f;
    m_vScale = high > 0 ? frame->rect.size.height / static_cast<float>(high) : 1.0f;
    setTexture(texture);
}

void UiParticleRenderBuffer::setBlendFunc(const e2d::BlendFunc& blendFunc) {
    if (blendFunc != m_blendFunc) m_blendFunc = blendFunc;
}

void UiParticleRenderBuffer::setTexture(UiTexture2D* texture) {
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    UpdateMaterialType();
}

void UiParticleRenderBuffer::SetMaterialType(MaterialType type) {
    if (type == m_materialType) return;
    m_materialType = type;
    UpdateMaterialType();
}

void UiParticleRenderBuffer::UpdateMaterialType() {
    if (!m_texture) return;
    switch (m_texture->getAlphaKind()) {
        case UiTexture2D::kAlphaPlain: m_material = gUiPSAddtive; break;
        case UiTexture2D::kAlphaCombined: m_material = gUiPSAddtive_A; break;
        case UiTexture2D::kAlphaSeparate: m_material = nullptr; break;
        default: break;
    }
    if (!m_propertyBlock) return;
    const rt::Texture* runtime = m_texture->getRuntimeTexture();
    // Without a runtime texture an empty id is written, so the block does not go on naming the
    // previous texture.
    m_propertyBlock->AddTexture(mainTexId(), runtime ? runtime->GetDimension() : rt::kTexDim2D,
                                runtime ? runtime->GetTextureID() : rt::TextureID());
}

void UiParticleRenderBuffer::DrawBuffer(uint64_t vertexCount, uint64_t indexCount, const e2d::Mat4& transform,
                                        int globalZOrder, float power, bool asQuads) {
    if (!m_texture || !m_vertices || vertexCount == 0) return;
    if (vertexCount > m_vertexCapacity || indexCount > m_indexCapacity) return;
    // Type 0 pins the power at 1 whatever the caller passes: type 0 with power 3 draws with 1,
    // type 1 with 3.
    const float p = m_materialType != 0 ? power : 1.0f;
    if (p != m_lastPower) {
        m_lastPower = p;
        m_propertyBlock->AddFloat(addPowerId(), p);
    }
    UiRenderer* renderer = GetRenderer();
    if (!renderer) return;
    sweepRetired();
    // Stamped after the early returns, so a call that records nothing does not delay the freeing
    // of the arrays.
    m_drawnFrame = frameNow();
    m_arraysDrawn = true;
    if (asQuads) {
        // The cast relies on a quad being four vertices in a row. The division drops a remainder:
        // 10 vertices draw 2 quads. The index count plays no part in this branch beyond the
        // capacity check.
        renderer->drawQuads(m_texture, m_material, DRAW_MODE, transform, static_cast<int>(vertexCount / 4),
                            reinterpret_cast<const e2d::VertexQuad*>(m_vertices), globalZOrder, m_propertyBlock);
    } else {
        renderer->drawDynVBO(m_texture, m_material, DRAW_MODE, transform, m_vertices, static_cast<int>(vertexCount),
                             m_useIndices ? m_indices : nullptr, static_cast<int>(indexCount), globalZOrder,
                             m_propertyBlock);
    }
}
