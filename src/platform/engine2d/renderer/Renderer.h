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
};

}  // namespace e2d
