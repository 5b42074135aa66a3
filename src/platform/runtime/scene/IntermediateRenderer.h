#pragma once
// Renderers that live for one render only: code adds them to the scene for the coming render
// (with a transform, bounds, a material id and a layer); the cameras of that render cull and
// draw them like any renderer of their layer, and afterwards the scene deletes them through
// their virtual destructor, which lets a subclass hand its memory back to a pool. Main thread
// only.
#include <cstddef>
#include <vector>

#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Matrix4x4f.h"

namespace rt {

// The shader pass's mapping of vertex channels; the graphics device defines it.
struct ChannelAssigns;

class IntermediateRenderer {
public:
    IntermediateRenderer() = default;
    virtual ~IntermediateRenderer() = default;
    IntermediateRenderer(const IntermediateRenderer&) = delete;
    IntermediateRenderer& operator=(const IntermediateRenderer&) = delete;

    // Draws the renderer's geometry for the camera that is rendering.
    virtual void Render(int subsetIndex, const ChannelAssigns* channels) = 0;
    // An asset the renderer uses is going away.
    virtual void OnAssetDeleted() {}

    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int materialInstanceID, int layer);

    const Matrix4x4f& GetTransformMatrix() const { return m_Matrix; }
    const AABB& GetLocalBounds() const { return m_Bounds; }
    // The local bounds carried through the transform (still axis aligned).
    AABB GetWorldBounds() const;
    int GetMaterialInstanceID() const { return m_MaterialInstanceID; }
    int GetLayer() const { return m_Layer; }

private:
    Matrix4x4f m_Matrix;
    AABB m_Bounds;
    int m_MaterialInstanceID = 0;
    int m_Layer = 0;
};

// The intermediate renderers of the coming render, in the order they were added.
class IntermediateRenderers {
public:
    // The scene takes the renderer over; null is ignored.
    void Add(IntermediateRenderer* renderer);
    const std::vector<IntermediateRenderer*>& GetAll() const { return m_Renderers; }
    std::size_t Size() const { return m_Renderers.size(); }
    // Deletes every renderer (after the render).
    void Clear();

private:
    std::vector<IntermediateRenderer*> m_Renderers;
};

IntermediateRenderers& GetIntermediateRenderers();

}  // namespace rt
