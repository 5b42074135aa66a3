#pragma once
// The 2D renderer: behind the 2D engine's renderer base, every draw, matrix, scissor and
// stencil change of the 2D scene is recorded as an instruction into a tree of groups, each
// drawn in sort-key order (equal keys keep their recording order). Once a frame `visit`
// flattens the tree into drawing order and batches it into runtime meshes; `renderOverlays`
// draws them through the graphics device when the UI camera renders.
//
// The instructions are kept as small records (UiRecord.h). While everything recorded sits in
// the root group with keys that never go down, the recording order is the drawing order and
// no group list is kept at all; otherwise each group lists its entries in recording order and
// is sorted, stably by key, when the frame is flattened (the order an insertion in key order
// would give). The flattened frame is a list of store indices, and its UIInstruction copies
// are made only when asked for (`getFlattened`).
// One instance at a time (CreateRender / GetRenderer / ReleaseRender). Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine2d/renderer/Renderer.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "ui2d/renderer/UIInstruction.h"
#include "ui2d/renderer/UiBatch.h"
#include "ui2d/renderer/UiGrowArray.h"
#include "ui2d/renderer/UiRecord.h"

namespace rt {
class Camera;
class GfxDevice;
class Material;
struct ChannelAssigns;
}  // namespace rt

class UiRenderer : public e2d::Renderer {
public:
    // Quads one drawQuads instruction covers (the quad index buffer's size), and vertices one
    // drawDynVBO instruction without indices covers (the sequential buffer's size).
    enum : int { kMaxQuadsPerDraw = 1820, kSequentialIndexCount = 10922 };

    ~UiRenderer() override;

    // e2d::Renderer
    int pushGroup(int sortKey) override;
    void popGroup() override;
    void clean() override;
    void init() override;
    void pushProjectionMatrix(const e2d::Mat4& matrix, int sortKey) override;
    void popProjectionMatrix(int sortKey) override;
    void pushViewMatrix(const e2d::Mat4& matrix, int sortKey) override;
    void popViewMatrix(int sortKey) override;
    const e2d::Mat4& getViewMatrix() const override;
    UiTexture2D* getWhiteTexture() override;
    // More than 1820 quads are recorded as consecutive instructions of at most 1820 each; 0
    // quads as a draw of nothing, which splits a run as any draw does.
    void drawQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                   int quadCount, const e2d::VertexQuad* quads, int sortKey,
                   rt::MaterialPropertyBlock* propertyBlock) override;
    // Without indices, more than 10922 vertices are recorded as consecutive instructions of
    // whole triangles (10920 vertices each). 0 vertices (and 0 indices) are a draw of nothing.
    void drawDynVBO(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                    const void* vertexBytes, int vertexCount, const uint16_t* indices, int indexCount, int sortKey,
                    rt::MaterialPropertyBlock* propertyBlock) override;
    void setScissorRect(float x, float y, float width, float height, int sortKey) override;
    void setStencilState(const rt::DeviceStencilState* state, int reference, int sortKey) override;
    void renderOverlays() override;
    void visit() override;

    // Only resets the render counter.
    void render();
    void emitWorldGeometry(rt::Camera* camera);

    // Replays one state instruction on the installed device.
    void runInstruction(const UIInstruction& instruction);
    // Draws run `runIndex` of an output.
    void drawRawMesh(rt::GfxDevice& device, const BatchOutput& output, int runIndex, bool isLastDraw);

    // The UI camera, whose projection and world-to-camera matrices seed the matrix stacks in
    // `clean`; without one the stacks start from the identity. It is held by instance id, so a
    // camera a script destroys reads as none; null forgets it.
    void setUICamera(rt::Camera* camera);
    rt::Camera* getUICamera() const;

    // The host's emulator query, asked once by the constructor; false until one is installed.
    typedef bool (*EmulatorQuery)();
    static void setEmulatorQuery(EmulatorQuery query);
    bool isEmulator() const { return m_isEmulator; }

    // The camera data the game scene writes each frame is the base's cameraData().

    // What was recorded and prepared this frame (for the drawing and for tests).
    // The frame's instructions in drawing order, after `visit` (made on the first request).
    struct InstructionList {
        const UIInstruction* first = nullptr;
        size_t count = 0;
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        const UIInstruction* data() const { return first; }
        const UIInstruction* begin() const { return first; }
        const UIInstruction* end() const { return first + count; }
        const UIInstruction& operator[](size_t i) const { return first[i]; }
    };
    InstructionList getFlattened() const;
    const BatchOutputMap& getBatchOutputs() const { return m_outputs; }
    bool isViewportScissor() const { return m_viewportScissor; }
    int getInstructionCount() const { return static_cast<int>(m_records.size()); }
    const uint16_t* getQuadIndices() const { return m_quadIndices; }
    const uint16_t* getSequentialIndices() const { return m_sequentialIndices; }

private:
    friend UiRenderer* CreateRender();
    UiRenderer();

    // One group's entries in recording order (sort key and store index packed into one
    // number: PackEntry in UiRenderer.cpp).
    struct Group {
        std::vector<uint64_t> entries;
        int32_t lastKey = 0;
        bool sorted = true;
        void clear() {
            entries.clear();
            sorted = true;
        }
    };

    // A state or group instruction in the current group; its payload is the caller's to fill.
    UiRecord& record(int kind, int sortKey, UiPayload*& payload);
    int drawStateIndex(UiTexture2D* texture, rt::Material* material, int drawFlags,
                       rt::MaterialPropertyBlock* propertyBlock);
    void recordDraw(int stateIndex, const e2d::Mat4& transform, const e2d::Vertex2D* vertices, int vertexCount,
                    const uint16_t* indices, int indexCount, int sortKey, bool callersIndices);
    // drawQuads beyond its common case.
    void recordQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                     int quadCount, const e2d::VertexQuad* quads, int sortKey, rt::MaterialPropertyBlock* propertyBlock);
    // A draw of more quads than the quad index buffer covers, in chunks it covers.
    void recordQuadChunks(int stateIndex, const e2d::Mat4& transform, const e2d::VertexQuad* quads, int quadCount,
                          int sortKey);
    void recordMatrix(int kind, const e2d::Mat4& m, int sortKey);
    // A new last entry of the draw-state table; its index.
    int addDrawState(const UiDrawState& state);
    void updateQuickPath();
    // Room for one more record and its payload.
    void growStore();
    // Puts store index `index` into the current group (a draw: its state and counts; else -1, 0, 0).
    void place(int index, int sortKey, int stateIndex, int vertexCount, int indexCount);
    void openSegment(int index, int stateIndex);
    // The root group's list made out of the first `count` records (until then the recording
    // order stood for it).
    void leaveStoreOrder(int count);
    void flatten(int groupId);
    // Store index `index` as the next instruction of the drawing order, and its segment.
    void appendOrdered(int32_t index);
    bool drawIsValid(const UiRecord& d) const;
    // The store as a frame (in the flattened order of the last visit).
    UiFrame frameView() const;

    UiGrowArray<UiRecord> m_records;
    UiGrowArray<UiPayload> m_payloads;  // at the records' indices, as many as there are records
    UiGrowArray<UiDrawState> m_drawStates;
    UiGrowArray<const uint16_t*> m_callerIndices;  // of the draws that brought their own
    UiDrawState m_lastState{};  // the last entry of m_drawStates, when m_lastStateIndex >= 0
    int m_lastStateIndex = -1;
    std::vector<Group> m_groups;
    int m_nextGroupId = 0;
    std::vector<int> m_groupStack;
    int m_currentGroup = 0;
    // True while everything recorded sits in the root group with keys that never went down:
    // the store is then the drawing order and the root's list is not kept.
    bool m_inStoreOrder = true;
    int32_t m_lastKey = 0;  // while in store order: the last key recorded
    // While in store order: the store in segments, and the draw state the last one continues
    // with (INT32_MIN: none).
    UiGrowArray<UiSegment> m_segments;
    int32_t m_segmentState = INT32_MIN;
    // The lowest key drawQuads records without a call: the last key while the store is in
    // recording order and the last draw state continues the last segment; else above every key.
    int64_t m_quickKeyFloor = INT64_MAX;
    int64_t m_vertexSum = 0;  // of every record so far
    // A draw with indices of its caller's was recorded: draws are checked when flattening.
    bool m_checkDraws = false;
    int64_t m_indexSum = 0;  // of every record so far (apart from the vertex sum: two plain adds)
    // The flattened frame: store indices in drawing order (unless the store order is it), the
    // count, and the UIInstruction copies (the first of each run written by `visit`, the rest
    // on request).
    std::vector<int32_t> m_order;
    // Its segments, and what the next appended one continues: the draw state of the last
    // segment (INT32_MIN: none) and the sums so far.
    UiGrowArray<UiSegment> m_orderSegments;
    int32_t m_orderState = INT32_MIN;
    int64_t m_orderVertices = 0, m_orderIndices = 0;
    bool m_ordered = false;
    int m_flatCount = 0;
    mutable UiGrowArray<UIInstruction> m_flattened;
    mutable bool m_flattenedComplete = true;
    std::vector<e2d::Mat4> m_projectionStack;
    std::vector<e2d::Mat4> m_viewStack;
    uint16_t* m_quadIndices = nullptr;
    uint16_t* m_sequentialIndices = nullptr;

    int m_uiCameraID = 0;
    UiTexture2D* m_whiteTexture = nullptr;

    float m_halfWidth = 0.0f, m_halfHeight = 0.0f;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_screenWidth = 0.0f, m_screenHeight = 0.0f;
    bool m_viewportScissor = false;
    bool m_isEmulator = false;

    BatchOutputMap m_outputs;
    std::vector<rt::MaterialPropertyBlock*> m_freeBlocks;

    rt::Material* m_guiTextureMaterial = nullptr;  // of "Internal-GUITexture.shader"
    rt::Material* m_lastMaterial = nullptr;
    const rt::ChannelAssigns* m_lastPass = nullptr;
    int m_lastBlend = -1;
    int m_lastDepthWrite = 0;

    int m_drawCounter = 0;
    int m_renderCounter = 0;
};

// The renderer: the existing one or a new one.
UiRenderer* CreateRender();
// The renderer, or null.
UiRenderer* GetRenderer();
// Destroys the renderer when there is one.
void ReleaseRender();
