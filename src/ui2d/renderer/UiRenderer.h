#pragma once
// The 2D renderer: behind the 2D engine's renderer base, every draw, matrix, scissor and
// stencil change of the 2D scene is recorded as a UIInstruction into a tree of groups, each
// kept sorted by sort key (equal keys keep their recording order). Once a frame `visit`
// flattens the tree into drawing order and batches it into runtime meshes; `renderOverlays`
// draws them through the graphics device when the UI camera renders.
// One instance at a time (CreateRender / GetRenderer / ReleaseRender). Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine2d/renderer/Renderer.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "ui2d/renderer/UIInstruction.h"
#include "ui2d/renderer/UiBatch.h"
#include "ui2d/renderer/UiGrowArray.h"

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
    // More than 1820 quads are recorded as consecutive instructions of at most 1820 each.
    void drawQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                   int quadCount, const e2d::VertexQuad* quads, int sortKey,
                   rt::MaterialPropertyBlock* propertyBlock) override;
    // Without indices, more than 10922 vertices are recorded as consecutive instructions of
    // whole triangles (10920 vertices each).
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
    // The frame's instructions in drawing order, after `visit`.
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
    InstructionList getFlattened() const { return m_drawOrder; }
    const BatchOutputMap& getBatchOutputs() const { return m_outputs; }
    bool isViewportScissor() const { return m_viewportScissor; }
    int getInstructionCount() const { return static_cast<int>(m_store.size()); }
    const uint16_t* getQuadIndices() const { return m_quadIndices; }
    const uint16_t* getSequentialIndices() const { return m_sequentialIndices; }

private:
    friend UiRenderer* CreateRender();
    UiRenderer();

    // A state or group instruction in the current group; its payload is the caller's to fill.
    UIInstruction& record(int kind, int sortKey);
    void recordDraw(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                    const e2d::Vertex2D* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                    int sortKey, rt::MaterialPropertyBlock* propertyBlock);
    void recordMatrix(int kind, const e2d::Mat4& m, int sortKey);
    void insertSorted(std::vector<int>& group, int storeIndex);
    void insertBelow(std::vector<int>& group, int storeIndex, int key);
    void flatten(int groupId);
    bool drawIsValid(const UIInstruction& d) const;
    void detachOutputsFromStore();

    UiGrowArray<UIInstruction> m_store;
    std::vector<std::vector<int>> m_groups;
    int m_nextGroupId = 0;
    std::vector<int> m_groupStack;
    int m_currentGroup = 0;
    UiGrowArray<UIInstruction> m_flattened;
    // True while everything recorded sits in the root group in recording order and draws
    // only the shared index buffers: the store is then already the drawing order and
    // flattening copies and checks nothing.
    bool m_inStoreOrder = true;
    InstructionList m_drawOrder;
    // The batch outputs point into the store (the frame was already in drawing order); a
    // record made before the next clean moves them onto a copy first, as the store may move.
    bool m_outputsInStore = false;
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
