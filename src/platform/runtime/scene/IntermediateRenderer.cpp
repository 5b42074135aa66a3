/*
 * Holds the renderers of the coming render in one shared list, computes their world boxes, and
 * deletes them on Clear.
 */
#include "platform/runtime/scene/IntermediateRenderer.h"

#include <cmath>

namespace rt {

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int materialInstanceID,
                                      int layer) {
    m_Matrix = matrix;
    m_Bounds = localBounds;
    m_MaterialInstanceID = materialInstanceID;
    m_Layer = layer;
}

AABB IntermediateRenderer::GetWorldBounds() const {
    const Vector3f center = m_Matrix.MultiplyPoint3(m_Bounds.center);
    Vector3f extent;
    for (int r = 0; r < 3; ++r) {
        // Absolute values keep the extents positive under rotation. With extent (1, 2, 3) and a
        // quarter turn about z, row 0 is (0, -1, 0) and the x extent becomes 2.
        extent[r] = std::fabs(m_Matrix.Get(r, 0)) * m_Bounds.extent.x + std::fabs(m_Matrix.Get(r, 1)) * m_Bounds.extent.y +
                    std::fabs(m_Matrix.Get(r, 2)) * m_Bounds.extent.z;
    }
    return AABB(center, extent);
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer) {
    if (renderer) m_Renderers.push_back(renderer);
}

void IntermediateRenderers::Clear() {
    std::vector<IntermediateRenderer*> renderers;
    // Emptied before the deletes, so a destructor that calls Add does not change the list being
    // walked.
    renderers.swap(m_Renderers);
    for (IntermediateRenderer* r : renderers) delete r;
    // Keep the capacity: the same number comes back next frame.
    renderers.clear();
    // Skipped if something was added meanwhile, as the swap would drop it.
    if (m_Renderers.empty()) m_Renderers.swap(renderers);
}

IntermediateRenderers& GetIntermediateRenderers() {
    static IntermediateRenderers renderers;
    return renderers;
}

}  // namespace rt
