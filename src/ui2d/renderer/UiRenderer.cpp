#include "ui2d/renderer/UiRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "ui2d/renderer/GUIShaders.h"

namespace {

UiRenderer* s_instance = nullptr;
UiRenderer::EmulatorQuery s_emulatorQuery = nullptr;

// A draw's transform into its payload, 16 bytes at a time.
typedef float Float4 __attribute__((vector_size(16)));
inline void CopyMatrix(UiPayload& payload, const e2d::Mat4& m) {
    Float4 c0, c1, c2, c3;
    std::memcpy(&c0, m.m_Data + 0, 16);
    std::memcpy(&c1, m.m_Data + 4, 16);
    std::memcpy(&c2, m.m_Data + 8, 16);
    std::memcpy(&c3, m.m_Data + 12, 16);
    std::memcpy(payload.value.matrix + 0, &c0, 16);
    std::memcpy(payload.value.matrix + 4, &c1, 16);
    std::memcpy(payload.value.matrix + 8, &c2, 16);
    std::memcpy(payload.value.matrix + 12, &c3, 16);
}

// Vertices of one indexless drawDynVBO chunk: whole triangles within the sequential buffer.
const int kDynChunkVertices = (UiRenderer::kSequentialIndexCount / 3) * 3;

// A group's entry packs an instruction's sort key and store index into one number whose order
// is the drawing order: the key in the high 32 bits with its sign bit flipped (so that the
// unsigned number orders negative keys first), the store index (which grows in recording
// order) in the low 32 bits. Sorting the entries sorts by key, equal keys in recording order.
inline uint64_t PackEntry(int32_t sortKey, int32_t index) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(sortKey) ^ 0x80000000u) << 32) | static_cast<uint32_t>(index);
}
inline int32_t EntryIndex(uint64_t entry) { return static_cast<int32_t>(static_cast<uint32_t>(entry)); }
inline int32_t EntryKey(uint64_t entry) {
    return static_cast<int32_t>(static_cast<uint32_t>(entry >> 32) ^ 0x80000000u);
}

}  // namespace

UiRenderer* CreateRender() {
    if (!s_instance) new UiRenderer();
    return s_instance;
}

UiRenderer* GetRenderer() { return s_instance; }

void ReleaseRender() { delete s_instance; }

void UiRenderer::setEmulatorQuery(EmulatorQuery query) { s_emulatorQuery = query; }

UiRenderer::UiRenderer() {
    E2D_ASSERT(s_instance == nullptr, "UiRenderer:Attempted to allocate a second instance of a singleton.");
    s_instance = this;
    m_isEmulator = s_emulatorQuery ? s_emulatorQuery() : false;
    e2d::log("_isEmulator %d", m_isEmulator ? 1 : 0);

    // Built once: quad q is the triangles (4q, 4q+1, 4q+2) and (4q+3, 4q+2, 4q+1).
    m_quadIndices = new uint16_t[kSequentialIndexCount];
    for (int q = 0; q < kMaxQuadsPerDraw; ++q) {
        uint16_t* t = m_quadIndices + q * 6;
        const uint16_t v = static_cast<uint16_t>(q * 4);
        t[0] = v;
        t[1] = static_cast<uint16_t>(v + 1);
        t[2] = static_cast<uint16_t>(v + 2);
        t[3] = static_cast<uint16_t>(v + 3);
        t[4] = static_cast<uint16_t>(v + 2);
        t[5] = static_cast<uint16_t>(v + 1);
    }
    for (int i = kMaxQuadsPerDraw * 6; i < kSequentialIndexCount; ++i) m_quadIndices[i] = 0;
    m_sequentialIndices = new uint16_t[kSequentialIndexCount];
    for (int i = 0; i < kSequentialIndexCount; ++i) m_sequentialIndices[i] = static_cast<uint16_t>(i);

    m_projectionStack.emplace_back();
    m_viewStack.emplace_back();
    m_groups.emplace_back();
    m_groupStack.push_back(0);
}

UiRenderer::~UiRenderer() {
    DestroyBatchOutput(m_outputs, m_freeBlocks);
    for (auto& entry : m_outputs) delete entry.second.mesh;
    m_outputs.clear();
    for (rt::MaterialPropertyBlock* b : m_freeBlocks) delete b;
    m_freeBlocks.clear();
    delete[] m_quadIndices;
    delete[] m_sequentialIndices;
    if (m_whiteTexture) m_whiteTexture->release();
    delete m_guiTextureMaterial;
    if (s_instance == this) s_instance = nullptr;
}

void UiRenderer::init() {
    const int kind = rt::GetGfxDevice().GetRendererKind();
    m_viewportScissor = kind == 1 || kind == 2;
    m_screenWidth = static_cast<float>(rt::GetScreenManager().GetWidth());
    m_screenHeight = static_cast<float>(rt::GetScreenManager().GetHeight());
    m_flattened.reserve(64);
}

void UiRenderer::clean() {
    m_groupStack.clear();
    m_records.clear();
    m_payloads.clear();
    m_drawStates.clear();
    m_callerIndices.clear();
    m_lastStateIndex = -1;
    m_inStoreOrder = true;
    m_lastKey = INT32_MIN;
    m_checkDraws = false;
    m_segments.clear();
    m_segmentState = INT32_MIN;
    m_quickKeyFloor = INT64_MAX;
    m_vertexSum = 0;
    m_indexSum = 0;
    m_order.clear();
    m_ordered = false;
    m_flatCount = 0;
    m_flattened.clear();
    m_flattenedComplete = true;
    m_nextGroupId = 0;
    // The outputs point into the flattened list just emptied: nothing is drawn until the
    // next visit builds them again.
    DestroyBatchOutput(m_outputs, m_freeBlocks);
    pushGroup(0);

    m_projectionStack.resize(1);
    m_viewStack.resize(1);
    const rt::Camera* uiCamera = getUICamera();
    m_projectionStack[0] = uiCamera ? uiCamera->GetProjectionMatrix() : e2d::Mat4();
    m_viewStack[0] = uiCamera ? uiCamera->GetWorldToCameraMatrix() : e2d::Mat4();

    // The 2D director's visible size and its GL view's frame size (none before the view).
    e2d::Size visible, frame;
    if (e2d::Director* director = e2d::Director::peekInstance()) {
        if (e2d::GLView* view = director->getOpenGLView()) {
            visible = director->getVisibleSize();
            frame = view->getFrameSize();
        }
    }
    m_halfWidth = visible.width * 0.5f;
    m_halfHeight = visible.height * 0.5f;
    m_scaleX = visible.width > 0 ? frame.width / visible.width : 1.0f;
    m_scaleY = visible.height > 0 ? frame.height / visible.height : 1.0f;
}

void UiRenderer::growStore() {
    // The payloads are counted by the records: their own size is only brought up to date
    // here, so that growing keeps them, and the records' capacity stands for both.
    const size_t wanted = m_records.size() + 1;
    m_payloads.resize(m_records.size());
    m_records.reserve(wanted);
    m_payloads.reserve(m_records.capacity());
}

void UiRenderer::leaveStoreOrder(int count) {
    m_inStoreOrder = false;
    m_quickKeyFloor = INT64_MAX;
    Group& root = m_groups[0];
    root.entries.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        root.entries[static_cast<size_t>(i)] = PackEntry(m_records[static_cast<size_t>(i)].sortKey, i);
    root.sorted = true;  // the keys never went down
    root.lastKey = m_lastKey;
}

void UiRenderer::openSegment(int index, int stateIndex) {
    m_segments.push_back(UiSegment{index, stateIndex, m_vertexSum, m_indexSum});
    m_segmentState = stateIndex >= 0 ? stateIndex : INT32_MIN;  // a state instruction stays alone
}

inline void UiRenderer::place(int index, int sortKey, int stateIndex, int vertexCount, int indexCount) {
    if (m_inStoreOrder) {  // the root is the current group: opening another left the store order
        if (sortKey >= m_lastKey) {
            m_lastKey = sortKey;  // the common case: not below the last key
            if (stateIndex != m_segmentState) openSegment(index, stateIndex);
            updateQuickPath();
            m_vertexSum += vertexCount;
            m_indexSum += indexCount;
            return;
        }
        leaveStoreOrder(index);
    }
    Group& g = m_groups[static_cast<size_t>(m_currentGroup)];
    if (!g.entries.empty() && sortKey < g.lastKey) g.sorted = false;
    g.lastKey = sortKey;
    g.entries.push_back(PackEntry(sortKey, index));
}

UiRecord& UiRenderer::record(int kind, int sortKey, UiPayload*& payload) {
    const int index = static_cast<int>(m_records.size());
    if (m_records.size() == m_records.capacity()) growStore();
    UiRecord& r = m_records.appendReserved();
    payload = m_payloads.data() + index;
    r.kind = kind;
    r.sortKey = sortKey;
    r.ref = -1;
    r.vertexCount = 0;
    r.indexCount = 0;
    r.vertices = nullptr;
    r.indices = kUiQuadIndices;
    if (kind != kUISetProjection && kind != kUISetView) std::memset(payload, 0, sizeof(*payload));
    if (kind == kUIGroup && m_inStoreOrder) leaveStoreOrder(index);
    place(index, sortKey, -1, 0, 0);
    return r;
}

int UiRenderer::pushGroup(int sortKey) {
    const int id = m_nextGroupId;
    if (id > 0) {
        UiPayload* payload;
        record(kUIGroup, sortKey, payload).ref = id;
        payload->value.groupId = id;
    }
    m_groupStack.push_back(id);
    if (m_groups.size() <= static_cast<size_t>(id)) m_groups.resize(static_cast<size_t>(id) + 1);
    m_currentGroup = id;
    m_groups[static_cast<size_t>(id)].clear();
    ++m_nextGroupId;
    return id;
}

void UiRenderer::popGroup() {
    if (m_groupStack.size() <= 1) {
        e2d::log("UiRenderer::popGroup: only the root group is open; nothing to pop");
        return;
    }
    m_groupStack.pop_back();
    m_currentGroup = m_groupStack.back();
}

void UiRenderer::recordMatrix(int kind, const e2d::Mat4& m, int sortKey) {
    UiPayload* payload;
    record(kind, sortKey, payload);
    std::memcpy(payload->value.matrix, m.m_Data, sizeof(m.m_Data));
}

void UiRenderer::pushProjectionMatrix(const e2d::Mat4& matrix, int sortKey) {
    recordMatrix(kUISetProjection, matrix, sortKey);
    m_projectionStack.push_back(matrix);
}

void UiRenderer::popProjectionMatrix(int sortKey) {
    // The bottom entry stays: an unmatched pop records it again and pops nothing.
    if (m_projectionStack.size() > 1) m_projectionStack.pop_back();
    recordMatrix(kUISetProjection, m_projectionStack.back(), sortKey);
}

void UiRenderer::pushViewMatrix(const e2d::Mat4& matrix, int sortKey) {
    recordMatrix(kUISetView, matrix, sortKey);
    m_viewStack.push_back(matrix);
}

void UiRenderer::popViewMatrix(int sortKey) {
    if (m_viewStack.size() > 1) m_viewStack.pop_back();
    recordMatrix(kUISetView, m_viewStack.back(), sortKey);
}

const e2d::Mat4& UiRenderer::getViewMatrix() const { return m_viewStack.back(); }

UiTexture2D* UiRenderer::getWhiteTexture() {
    if (!m_whiteTexture) {
        m_whiteTexture = new UiTexture2D();
        m_whiteTexture->setInternal(rt::Texture2D::GetWhiteTexture());
    }
    return m_whiteTexture;
}

int UiRenderer::addDrawState(const UiDrawState& state) {
    m_lastStateIndex = static_cast<int>(m_drawStates.size());
    m_drawStates.push_back(state);
    m_lastState = state;
    updateQuickPath();
    return m_lastStateIndex;
}

inline void UiRenderer::updateQuickPath() {
    const bool on = m_inStoreOrder && m_lastStateIndex >= 0 && m_segmentState == m_lastStateIndex;
    m_quickKeyFloor = on ? m_lastKey : INT64_MAX;
}

// The draw-state entry of a draw: the last one while nothing changed, else a new one. The
// runtime textures are those of the 2D texture and of its alpha texture, when it has one.
inline int UiRenderer::drawStateIndex(UiTexture2D* texture, rt::Material* material, int drawFlags,
                                      rt::MaterialPropertyBlock* propertyBlock) {
    rt::Texture* main = nullptr;
    rt::Texture* alpha = nullptr;
    if (texture) {
        main = texture->getRuntimeTexture();
        if (UiTexture2D* a = texture->getAlphaTexture()) alpha = a->getRuntimeTexture();
    }
    const UiDrawState& last = m_lastState;
    if (m_lastStateIndex >= 0 && last.material == material && last.texture == main && last.alphaTexture == alpha &&
        last.propertyBlock == propertyBlock && last.drawFlags == drawFlags)
        return m_lastStateIndex;
    return addDrawState(UiDrawState{material, propertyBlock, main, alpha, drawFlags});
}

// Inlined into each draw call: recording a draw is the renderer's most frequent work.
__attribute__((always_inline)) inline void UiRenderer::recordDraw(int stateIndex, const e2d::Mat4& transform,
                                                                  const e2d::Vertex2D* vertices, int vertexCount,
                                                                  const uint16_t* indices, int indexCount,
                                                                  int sortKey, bool callersIndices) {
    const int index = static_cast<int>(m_records.size());
    if (m_records.size() == m_records.capacity()) growStore();
    UiRecord& d = m_records.appendReserved();
    UiPayload& payload = m_payloads.data()[index];
    d.kind = kUIDraw;
    d.sortKey = sortKey;
    d.ref = stateIndex;
    d.vertexCount = vertexCount;
    d.indexCount = indexCount;
    d.vertices = vertices;
    if (indices == m_quadIndices) {
        d.indices = kUiQuadIndices;
    } else if (indices == m_sequentialIndices) {
        d.indices = kUiSequentialIndices;
    } else {
        d.indices = static_cast<int32_t>(m_callerIndices.size());
        m_callerIndices.push_back(indices);
    }
    CopyMatrix(payload, transform);
    // Caller-supplied indices are checked when the frame is flattened.
    if (callersIndices) m_checkDraws = true;
    place(index, sortKey, stateIndex, vertexCount, indexCount);
}

void UiRenderer::recordQuadChunks(int stateIndex, const e2d::Mat4& transform, const e2d::VertexQuad* quads,
                                  int quadCount, int sortKey) {
    for (int done = 0; done < quadCount; done += kMaxQuadsPerDraw) {
        const int n = quadCount - done < kMaxQuadsPerDraw ? quadCount - done : kMaxQuadsPerDraw;
        recordDraw(stateIndex, transform, &quads[done].tl, n * 4, m_quadIndices, n * 6, sortKey, false);
    }
}

// Plain stores of the record's fields: gathering them into one vector register costs more.
#if defined(__GNUC__) && !defined(__clang__)
#define UI_PLAIN_STORES __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define UI_PLAIN_STORES
#endif

UI_PLAIN_STORES void UiRenderer::drawQuads(UiTexture2D* texture, rt::Material* material, int drawFlags,
                                           const e2d::Mat4& transform, int quadCount, const e2d::VertexQuad* quads,
                                           int sortKey, rt::MaterialPropertyBlock* propertyBlock) {
    // The common draw made without a call: quads within one chunk, drawn as the draw before
    // (same state), into the store in recording order, not below the last key, with room.
    // It leaves no register to save, so it costs few instructions more than its stores.
    if (static_cast<unsigned>(quadCount - 1) < static_cast<unsigned>(kMaxQuadsPerDraw) && quads && texture &&
        sortKey >= m_quickKeyFloor && m_records.size() < m_records.capacity()) {
        const UiTexture2D* alphaTexture = texture->getAlphaTexture();
        const UiDrawState& last = m_lastState;
        const int state = m_lastStateIndex;
        if (last.texture == texture->getRuntimeTexture() && last.material == material &&
            last.propertyBlock == propertyBlock && last.drawFlags == drawFlags &&
            last.alphaTexture == (alphaTexture ? alphaTexture->getRuntimeTexture() : nullptr)) {
            const size_t index = m_records.size();
            m_records.appendReserved() =
                UiRecord{sortKey, state, quadCount * 4, quadCount * 6, &quads->tl, kUIDraw, kUiQuadIndices};
            UiPayload& payload = m_payloads.data()[index];
            CopyMatrix(payload, transform);
            m_lastKey = sortKey;
            m_quickKeyFloor = sortKey;
            m_vertexSum += quadCount * 4;
            m_indexSum += quadCount * 6;
            return;
        }
    }
    recordQuads(texture, material, drawFlags, transform, quadCount, quads, sortKey, propertyBlock);
}

void UiRenderer::recordQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                             int quadCount, const e2d::VertexQuad* quads, int sortKey,
                             rt::MaterialPropertyBlock* propertyBlock) {
    if (quadCount < 0) {
        e2d::log("UiRenderer::drawQuads: %d quads; nothing recorded", quadCount);
        return;
    }
    if (!quads && quadCount > 0) {
        e2d::log("UiRenderer::drawQuads: %d quads without vertex data; nothing recorded", quadCount);
        return;
    }
    const int state = drawStateIndex(texture, material, drawFlags, propertyBlock);
    if (quadCount == 0) {
        // A draw of nothing is still a draw: it splits a run when it draws with other textures.
        recordDraw(state, transform, quads ? &quads->tl : nullptr, 0, m_quadIndices, 0, sortKey, false);
        return;
    }
    if (quadCount > kMaxQuadsPerDraw) {
        recordQuadChunks(state, transform, quads, quadCount, sortKey);
        return;
    }
    recordDraw(state, transform, &quads->tl, quadCount * 4, m_quadIndices, quadCount * 6, sortKey, false);
}

void UiRenderer::drawDynVBO(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                            const void* vertexBytes, int vertexCount, const uint16_t* indices, int indexCount,
                            int sortKey, rt::MaterialPropertyBlock* propertyBlock) {
    if (vertexCount < 0 || (indices && indexCount < 0)) {
        e2d::log("UiRenderer::drawDynVBO: %d vertices, %d indices; nothing recorded", vertexCount,
                 indices ? indexCount : vertexCount);
        return;
    }
    if (!vertexBytes && vertexCount > 0) {
        e2d::log("UiRenderer::drawDynVBO: %d vertices without vertex data; nothing recorded", vertexCount);
        return;
    }
    if (vertexCount == 0 && indices && indexCount > 0) {
        e2d::log("UiRenderer::drawDynVBO: %d indices of no vertices; nothing recorded", indexCount);
        return;
    }
    const auto* vertices = static_cast<const e2d::Vertex2D*>(vertexBytes);
    const int state = drawStateIndex(texture, material, drawFlags, propertyBlock);
    if (indices) {
        // The shared buffers given back as a caller's are still counted to fit by the caller.
        recordDraw(state, transform, vertices, vertexCount, indices, indexCount, sortKey,
                   indices != m_quadIndices && indices != m_sequentialIndices);
        return;
    }
    if (vertexCount <= kSequentialIndexCount) {
        recordDraw(state, transform, vertices, vertexCount, m_sequentialIndices, vertexCount, sortKey, false);
        return;
    }
    for (int done = 0; done < vertexCount; done += kDynChunkVertices) {
        const int n = vertexCount - done < kDynChunkVertices ? vertexCount - done : kDynChunkVertices;
        recordDraw(state, transform, vertices + done, n, m_sequentialIndices, n, sortKey, false);
    }
}

void UiRenderer::setScissorRect(float x, float y, float width, float height, int sortKey) {
    UiPayload* payload;
    if (!m_viewportScissor) {
        record(kUISetScissor, sortKey, payload);
        payload->value.rect = UIRectPayload{x, y, width, height};
        return;
    }
    // The scissor test is not trusted on this device: the rectangle becomes the viewport and
    // the projection is narrowed to the part of the 2D world it shows.
    record(kUISetViewport, sortKey, payload);
    payload->value.rect = UIRectPayload{x, m_screenHeight - y - height, width, height};
    e2d::Mat4 ortho;
    ortho.SetOrtho(x / m_scaleX - m_halfWidth, (x + width) / m_scaleX - m_halfWidth, y / m_scaleY - m_halfHeight,
                   (y + height) / m_scaleY - m_halfHeight, -1000.0f, 1000.0f);
    recordMatrix(kUISetProjection, ortho, sortKey);
}

void UiRenderer::setStencilState(const rt::DeviceStencilState* state, int reference, int sortKey) {
    UiPayload* payload;
    record(kUISetStencil, sortKey, payload);
    payload->value.stencil.state = state;
    payload->value.stencil.reference = reference;
}

bool UiRenderer::drawIsValid(const UiRecord& d) const {
    if (d.indices < 0) return true;           // the shared buffers: counts made to fit
    if (d.vertexCount > 0xFFFF) return true;  // every 16-bit index fits
    const uint16_t* indices = m_callerIndices[static_cast<size_t>(d.indices)];
    for (int i = 0; i < d.indexCount; ++i) {
        if (indices[i] >= d.vertexCount) {
            e2d::log("UiRenderer: a draw of %d vertices uses index %d; the draw is dropped", d.vertexCount,
                     static_cast<int>(indices[i]));
            return false;
        }
    }
    return true;
}

UiFrame UiRenderer::frameView() const {
    UiFrame frame;
    frame.records = m_records.data();
    frame.payloads = m_payloads.data();
    frame.states = m_drawStates.data();
    frame.order = m_ordered ? m_order.data() : nullptr;
    frame.count = m_flatCount;
    frame.quadIndices = m_quadIndices;
    frame.sequentialIndices = m_sequentialIndices;
    frame.callerIndices = m_callerIndices.data();
    return frame;
}

void UiRenderer::flatten(int groupId) {
    Group& g = m_groups[static_cast<size_t>(groupId)];
    // Key, then recording order: the order inserting each entry after those with keys not
    // above its own gives.
    if (!g.sorted) {
        std::sort(g.entries.begin(), g.entries.end());
        g.sorted = true;
        g.lastKey = g.entries.empty() ? 0 : EntryKey(g.entries.back());
    }
    for (size_t e = 0; e < g.entries.size(); ++e) {
        const int32_t index = EntryIndex(g.entries[e]);
        const UiRecord& r = m_records[static_cast<size_t>(index)];
        if (r.kind == kUIGroup) {
            // Group ids only grow, so a group names groups opened after it: no cycles.
            const int child = r.ref;
            if (child > groupId && child < m_nextGroupId) flatten(child);
            continue;
        }
        if (r.kind == kUIDraw && m_checkDraws && !drawIsValid(r)) continue;
        appendOrdered(index);
    }
}

inline void UiRenderer::appendOrdered(int32_t index) {
    const UiRecord& r = m_records[static_cast<size_t>(index)];
    const int32_t state = r.kind == kUIDraw ? r.ref : -1;
    if (state < 0 || state != m_orderState) {
        m_orderSegments.push_back(
            UiSegment{static_cast<int32_t>(m_order.size()), state, m_orderVertices, m_orderIndices});
        m_orderState = state >= 0 ? state : INT32_MIN;  // a state instruction stays alone
    }
    m_orderVertices += r.vertexCount;
    m_orderIndices += r.indexCount;
    m_order.push_back(index);
}

void UiRenderer::visit() {
    m_order.clear();
    m_orderSegments.clear();
    m_orderState = INT32_MIN;
    m_orderVertices = 0;
    m_orderIndices = 0;
    if (!m_inStoreOrder) {
        flatten(0);
        m_ordered = true;
    } else if (m_checkDraws) {
        // In recording order, less the draws whose indices do not fit.
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_records[i].kind != kUIDraw || drawIsValid(m_records[i])) appendOrdered(static_cast<int32_t>(i));
        m_ordered = true;
    } else {
        m_ordered = false;
    }
    m_flatCount = m_ordered ? static_cast<int>(m_order.size()) : static_cast<int>(m_records.size());
    // Room for the whole list; only the first instruction of each run is written now.
    m_flattened.resize(static_cast<size_t>(m_flatCount));
    m_flattenedComplete = false;
    UiFrame frame = frameView();
    // The segments of the drawing order, ended by a marker with the frame's sums. In store
    // order they were made while recording, and the marker goes in and out again: records
    // may follow this visit.
    UiGrowArray<UiSegment>& segments = m_ordered ? m_orderSegments : m_segments;
    if (m_ordered) {
        segments.push_back(UiSegment{m_flatCount, -1, m_orderVertices, m_orderIndices});
    } else {
        segments.push_back(UiSegment{m_flatCount, -1, m_vertexSum, m_indexSum});
    }
    frame.segments = segments.data();
    frame.segmentCount = static_cast<int32_t>(segments.size()) - 1;
    CreateBatchOutput(frame, m_flattened.data(), m_outputs, m_freeBlocks);
    if (!m_ordered) m_segments.resize(m_segments.size() - 1);
}

UiRenderer::InstructionList UiRenderer::getFlattened() const {
    InstructionList list;
    if (m_flatCount == 0) return list;
    if (!m_flattenedComplete) {
        // Records made since `visit` only follow the frame's: the indices still hold.
        const UiFrame frame = frameView();
        UIInstruction* out = m_flattened.data();
        for (int p = 0; p < m_flatCount; ++p) MakeInstruction(frame, frame.storeIndex(p), out[p]);
        m_flattenedComplete = true;
    }
    list.first = m_flattened.data();
    list.count = static_cast<size_t>(m_flatCount);
    return list;
}

void UiRenderer::render() { m_renderCounter = 0; }

void UiRenderer::emitWorldGeometry(rt::Camera*) {}

void UiRenderer::setUICamera(rt::Camera* camera) { m_uiCameraID = camera ? camera->GetInstanceID() : 0; }

rt::Camera* UiRenderer::getUICamera() const {
    return dynamic_cast<rt::Camera*>(rt::Object::IDToPointer(m_uiCameraID));
}

void UiRenderer::runInstruction(const UIInstruction& ins) {
    rt::GfxDevice& device = rt::GetGfxDevice();
    const UIRectPayload& r = ins.payload.rect;
    switch (ins.kind) {
        case kUISetProjection:
            device.SetProjectionMatrix(e2d::Mat4(ins.payload.matrix));
            break;
        case kUISetView:
            device.SetViewMatrix(e2d::Mat4(ins.payload.matrix));
            break;
        case kUISetScissor:
            device.SetScissorRect(rt::RectInt(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                              static_cast<int>(r.height)));
            break;
        case kUISetViewport:
            device.SetViewport(rt::RectInt(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                           static_cast<int>(r.height)));
            break;
        case kUISetStencil:
            device.SetStencilState(ins.payload.stencil.state, ins.payload.stencil.reference);
            break;
        default:
            break;
    }
}

void UiRenderer::drawRawMesh(rt::GfxDevice& device, const BatchOutput& output, int runIndex, bool isLastDraw) {
    const UIInstruction& first = *output.runFirst[static_cast<size_t>(runIndex)];
    if (!first.material) {
        runInstruction(first);
        return;
    }
    // An output left empty (too many vertices) has no sub-meshes to draw.
    if (!output.mesh || runIndex >= output.mesh->GetSubMeshCount()) return;

    if (first.material != m_lastMaterial) {
        m_lastMaterial = first.material;
        m_lastPass = first.material->SetPass(0);
    }
    const int blend = UIBlendCode(first.drawFlags);
    if (blend != m_lastBlend) {
        m_lastBlend = blend;
        const rt::DeviceBlendState* state = blend == kUIBlendAlpha           ? gBlendALPHA_NON_PREMULTIPLIED
                                            : blend == kUIBlendPremultiplied ? gBlendALPHA_PREMULTIPLIED
                                                                             : gBlendADDITIVE;
        device.SetBlendState(state, 0.0f);
    }
    const int depthWrite = UIDepthWrite(first.drawFlags);
    if (depthWrite != m_lastDepthWrite) {
        m_lastDepthWrite = depthWrite;
        device.SetDepthState(depthWrite ? gWriteZOn : gWriteZOff);
    }
    const rt::MaterialPropertyBlock* block =
        first.propertyBlock ? first.propertyBlock : output.blocks[static_cast<size_t>(runIndex)];
    if (block) device.SetMaterialPropertyBlock(block);
    if (m_lastPass) {
        const uint32_t flags = (m_drawCounter != 0 ? 1u : 0u) + (m_drawCounter == 0 || isLastDraw ? 65536u : 0u);
        output.mesh->DrawSubMesh(runIndex, *m_lastPass, flags);
    }
    ++m_drawCounter;
}

void UiRenderer::renderOverlays() {
    InitializeGUIShaders();  // the states below; a no-op once the UI layer has made them
    rt::GfxDevice& device = rt::GetGfxDevice();
    device.SetWorldMatrix(e2d::Mat4());
    device.SetRasterState(gCullOff);
    device.SetDepthState(gWriteZOff);
    m_lastMaterial = nullptr;
    m_lastPass = nullptr;
    m_lastBlend = -1;
    m_lastDepthWrite = 0;

    if (!m_guiTextureMaterial)
        m_guiTextureMaterial = rt::Material::CreateMaterial(rt::Shader::FindBuiltin("Internal-GUITexture.shader"), 13);
    m_guiTextureMaterial->SetPass(0);

    device.SetOverlayDrawing(true);
    for (const auto& entry : m_outputs) {
        const BatchOutput& output = entry.second;
        m_drawCounter = 0;
        int lastDraw = -1;
        for (int i = output.runCount - 1; i >= 0; --i) {
            if (output.runFirst[static_cast<size_t>(i)]->material) {
                lastDraw = i;
                break;
            }
        }
        for (int i = 0; i < output.runCount; ++i) drawRawMesh(device, output, i, i == lastDraw);
    }
    device.SetOverlayDrawing(false);
}
