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

// Vertices of one indexless drawDynVBO chunk: whole triangles within the sequential buffer.
const int kDynChunkVertices = (UiRenderer::kSequentialIndexCount / 3) * 3;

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
    m_flattened.clear();
    m_store.clear();
    m_inStoreOrder = true;
    m_drawOrder = InstructionList();
    m_outputsInStore = false;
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

inline void UiRenderer::insertSorted(std::vector<int>& group, int storeIndex) {
    const int key = m_store[static_cast<size_t>(storeIndex)].sortKey;
    if (group.empty() || m_store[static_cast<size_t>(group.back())].sortKey <= key) {
        group.push_back(storeIndex);  // the common case: not below the last key
        return;
    }
    insertBelow(group, storeIndex, key);
}

void UiRenderer::insertBelow(std::vector<int>& group, int storeIndex, int key) {
    m_inStoreOrder = false;
    group.push_back(storeIndex);
    size_t i = group.size() - 1;
    while (i > 0 && m_store[static_cast<size_t>(group[i - 1])].sortKey > key) {
        group[i] = group[i - 1];
        --i;
    }
    group[i] = storeIndex;
}

void UiRenderer::detachOutputsFromStore() {
    m_flattened.assign(m_store.data(), m_store.size());
    const UIInstruction* oldBase = m_store.data();
    const UIInstruction* newBase = m_flattened.data();
    for (auto& entry : m_outputs)
        for (const UIInstruction*& first : entry.second.runFirst) first = newBase + (first - oldBase);
    m_drawOrder.first = newBase;
    m_outputsInStore = false;
}

UIInstruction& UiRenderer::record(int kind, int sortKey) {
    if (m_outputsInStore) detachOutputsFromStore();
    const int index = static_cast<int>(m_store.size());
    UIInstruction& ins = m_store.append();
    ins.kind = kind;
    ins.sortKey = sortKey;
    if (kind != kUISetProjection && kind != kUISetView) std::memset(&ins.payload, 0, sizeof(ins.payload));
    ins.material = nullptr;
    ins.propertyBlock = nullptr;
    ins.texture = nullptr;
    ins.alphaTexture = nullptr;
    ins.vertices = nullptr;
    ins.vertexCount = 0;
    ins.indices = nullptr;
    ins.indexCount = 0;
    ins.drawFlags = 0;
    ins.isState = kind > 0 ? 1 : 0;
    insertSorted(m_groups[static_cast<size_t>(m_currentGroup)], index);
    if (kind == kUIGroup) m_inStoreOrder = false;
    return ins;
}

int UiRenderer::pushGroup(int sortKey) {
    const int id = m_nextGroupId;
    if (id > 0) record(kUIGroup, sortKey).payload.groupId = id;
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
    std::memcpy(record(kind, sortKey).payload.matrix, m.m_Data, sizeof(m.m_Data));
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

inline void UiRenderer::recordDraw(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                            const e2d::Vertex2D* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                            int sortKey, rt::MaterialPropertyBlock* propertyBlock) {
    if (m_outputsInStore) detachOutputsFromStore();
    const int index = static_cast<int>(m_store.size());
    UIInstruction& d = m_store.append();
    d.kind = kUIDraw;
    d.sortKey = sortKey;
    std::memcpy(d.payload.matrix, transform.m_Data, sizeof(transform.m_Data));
    d.material = material;
    d.propertyBlock = propertyBlock;
    d.texture = texture ? texture->getRuntimeTexture() : nullptr;
    d.alphaTexture = texture ? texture->getAlphaRuntimeTexture() : nullptr;
    d.vertices = vertices;
    d.vertexCount = vertexCount;
    d.indices = indices;
    d.indexCount = indexCount;
    d.drawFlags = drawFlags;
    d.isState = 0;
    // Caller-supplied indices are checked when the frame is flattened.
    if (indices != m_quadIndices && indices != m_sequentialIndices) m_inStoreOrder = false;
    insertSorted(m_groups[static_cast<size_t>(m_currentGroup)], index);
}

void UiRenderer::drawQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                           int quadCount, const e2d::VertexQuad* quads, int sortKey,
                           rt::MaterialPropertyBlock* propertyBlock) {
    if (quadCount <= 0) return;
    if (!quads) {
        e2d::log("UiRenderer::drawQuads: %d quads without vertex data; nothing recorded", quadCount);
        return;
    }
    for (int done = 0; done < quadCount; done += kMaxQuadsPerDraw) {
        const int n = quadCount - done < kMaxQuadsPerDraw ? quadCount - done : kMaxQuadsPerDraw;
        recordDraw(texture, material, drawFlags, transform, &quads[done].tl, n * 4, m_quadIndices, n * 6, sortKey,
                   propertyBlock);
    }
}

void UiRenderer::drawDynVBO(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                            const void* vertexBytes, int vertexCount, const uint16_t* indices, int indexCount,
                            int sortKey, rt::MaterialPropertyBlock* propertyBlock) {
    if (vertexCount <= 0) return;
    if (!vertexBytes) {
        e2d::log("UiRenderer::drawDynVBO: %d vertices without vertex data; nothing recorded", vertexCount);
        return;
    }
    const auto* vertices = static_cast<const e2d::Vertex2D*>(vertexBytes);
    if (indices) {
        if (indexCount > 0)
            recordDraw(texture, material, drawFlags, transform, vertices, vertexCount, indices, indexCount, sortKey,
                       propertyBlock);
        return;
    }
    if (vertexCount <= kSequentialIndexCount) {
        recordDraw(texture, material, drawFlags, transform, vertices, vertexCount, m_sequentialIndices, vertexCount,
                   sortKey, propertyBlock);
        return;
    }
    for (int done = 0; done < vertexCount; done += kDynChunkVertices) {
        const int n = vertexCount - done < kDynChunkVertices ? vertexCount - done : kDynChunkVertices;
        recordDraw(texture, material, drawFlags, transform, vertices + done, n, m_sequentialIndices, n, sortKey,
                   propertyBlock);
    }
}

void UiRenderer::setScissorRect(float x, float y, float width, float height, int sortKey) {
    if (!m_viewportScissor) {
        record(kUISetScissor, sortKey).payload.rect = UIRectPayload{x, y, width, height};
        return;
    }
    // The scissor test is not trusted on this device: the rectangle becomes the viewport and
    // the projection is narrowed to the part of the 2D world it shows.
    record(kUISetViewport, sortKey).payload.rect = UIRectPayload{x, m_screenHeight - y - height, width, height};
    e2d::Mat4 ortho;
    ortho.SetOrtho(x / m_scaleX - m_halfWidth, (x + width) / m_scaleX - m_halfWidth, y / m_scaleY - m_halfHeight,
                   (y + height) / m_scaleY - m_halfHeight, -1000.0f, 1000.0f);
    recordMatrix(kUISetProjection, ortho, sortKey);
}

void UiRenderer::setStencilState(const rt::DeviceStencilState* state, int reference, int sortKey) {
    UIInstruction& s = record(kUISetStencil, sortKey);
    s.payload.stencil.state = state;
    s.payload.stencil.reference = reference;
}

bool UiRenderer::drawIsValid(const UIInstruction& d) const {
    if (d.vertexCount <= 0 || !d.vertices) return false;
    if (d.indices == m_quadIndices || d.indices == m_sequentialIndices) return true;  // counts made to fit
    if (d.vertexCount > 0xFFFF) return true;  // every 16-bit index fits
    for (int i = 0; i < d.indexCount; ++i) {
        if (d.indices[i] >= d.vertexCount) {
            e2d::log("UiRenderer: a draw of %d vertices uses index %d; the draw is dropped", d.vertexCount,
                     static_cast<int>(d.indices[i]));
            return false;
        }
    }
    return true;
}

void UiRenderer::flatten(int groupId) {
    for (int index : m_groups[static_cast<size_t>(groupId)]) {
        const UIInstruction& ins = m_store[static_cast<size_t>(index)];
        if (ins.kind == kUIGroup) {
            // Group ids only grow, so a group names groups opened after it: no cycles.
            const int child = ins.payload.groupId;
            if (child > groupId && child < m_nextGroupId) flatten(child);
            continue;
        }
        if (ins.kind == kUIDraw && !drawIsValid(ins)) continue;
        m_flattened.push_back(ins);
    }
}

void UiRenderer::visit() {
    m_flattened.clear();
    m_outputsInStore = false;
    if (!m_inStoreOrder) {
        // An order to make, or draws to check: the flattened copy.
        m_flattened.reserve(m_store.size());
        flatten(0);
        m_drawOrder.first = m_flattened.data();
        m_drawOrder.count = m_flattened.size();
    } else {
        m_drawOrder.first = m_store.data();
        m_drawOrder.count = m_store.size();
        m_outputsInStore = true;
    }
    CreateBatchOutput(m_drawOrder.first, static_cast<int>(m_drawOrder.count), m_outputs, m_freeBlocks);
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
