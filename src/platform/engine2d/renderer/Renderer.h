#pragma once
// The 2D engine's renderer base: an interface only. The 2D scene records its drawing through
// it (the system's UiRenderer records instructions and later draws them as runtime meshes);
// nodes never issue graphics calls themselves. Slot order matters to nothing here but is kept
// as the engine declares it. Main thread only.
#include <cstdint>

#include "platform/engine2d/base/Types.h"

class UiTexture2D;

namespace rt {
class Material;
class MaterialPropertyBlock;
struct DeviceStencilState;
}  // namespace rt

namespace e2d {

// What the game scene learns of the 3D main camera each frame and leaves in the renderer,
// for the nodes (camera-facing placement) and the 3D content of the 2D layer to read.
struct RendererCameraData {
    float deltaTime = 0.0f;         // the runtime's frame delta
    rt::Vector3f eye;               // camera position in the world
    rt::Vector3f direction;         // unit view direction (zero when it could not be had)
    Mat4 rotation;                  // camera-to-world with its translation cleared
    bool orthographic = false;
    float pixelSizeFactor = 0.0f;   // world units per pixel at unit distance
    float viewAngleCos = 0.0f;      // cosine of the half view cone a camera-facing node must be in
    bool cameraChanged = false;     // eye or direction moved since the frame before
    float ui2tbx[3] = {0.0f, 0.0f, 0.0f};  // the director's 2D-to-3D factors
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Opens a group drawn as one block at `sortKey` within the current group; returns its id.
    virtual int pushGroup(int sortKey) = 0;
    virtual void popGroup() = 0;
    // Starts a frame: everything recorded before is dropped.
    virtual void clean() = 0;
    virtual void init() = 0;
    virtual void pushProjectionMatrix(const Mat4& matrix, int sortKey) = 0;
    virtual void popProjectionMatrix(int sortKey) = 0;
    virtual void pushViewMatrix(const Mat4& matrix, int sortKey) = 0;
    virtual void popViewMatrix(int sortKey) = 0;
    virtual const Mat4& getViewMatrix() const = 0;
    virtual UiTexture2D* getWhiteTexture() = 0;
    // `quads` are not copied: they must stay valid until the frame is drawn.
    virtual void drawQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const Mat4& transform,
                           int quadCount, const VertexQuad* quads, int sortKey,
                           rt::MaterialPropertyBlock* propertyBlock) = 0;
    // Arbitrary triangles of 24-byte vertices; without indices the vertices are drawn in order.
    virtual void drawDynVBO(UiTexture2D* texture, rt::Material* material, int drawFlags, const Mat4& transform,
                            const void* vertexBytes, int vertexCount, const uint16_t* indices, int indexCount,
                            int sortKey, rt::MaterialPropertyBlock* propertyBlock) = 0;
    virtual void setScissorRect(float x, float y, float width, float height, int sortKey) = 0;
    virtual void setStencilState(const rt::DeviceStencilState* state, int reference, int sortKey) = 0;
    virtual void renderOverlays() = 0;
    // Flattens what was recorded this frame into drawing order and prepares its batches.
    virtual void visit() = 0;

    RendererCameraData& cameraData() { return m_cameraData; }
    const RendererCameraData& cameraData() const { return m_cameraData; }

private:
    RendererCameraData m_cameraData;
};

}  // namespace e2d
