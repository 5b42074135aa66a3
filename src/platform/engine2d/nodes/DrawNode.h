#pragma once
// A node of coloured primitives: triangles kept in one vertex buffer, drawn in one go through
// the renderer's dynamic vertices with a material of its own (the "zvn/uiPrimitives" shader,
// made once and shared by every draw node) and premultiplied blending. The renderer covers at
// most 10922 vertices without indices in one draw, so a node holds at most that many: a shape
// that would take it to 10923 is refused with a log line and nothing of it is added.
// Colours are stored premultiplied by their alpha, as the blending expects. Main thread only.
#include <vector>

#include "platform/engine2d/nodes/Node.h"

namespace rt {
class Material;
}

namespace e2d {

class DrawNode : public Node {
public:
    static constexpr int kMaxVertices = 10922;

    static DrawNode* create();
    // The premultiplied blend function and room for 128 vertices.
    bool init() override;

    // Room for `count` more vertices: false (logged) when the total would reach 10923;
    // otherwise the capacity grows, by at least what it was, when it must.
    bool ensureCapacity(int count);

    // Each shape is added whole or not at all.
    bool drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // The rectangle between two corners, filled.
    bool drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Its outline, one point wide (half a point either side of each edge).
    bool drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A band `radius` either side of the line from `from` to `to`, with square ends.
    bool drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A filled disc, as a polygon of 24 sides.
    bool drawDot(const Vec2& position, float radius, const Color4F& color);
    // A convex polygon filled as a fan from its first vertex, and, for a border width above 0,
    // each edge drawn as a segment of that radius in `borderColor`. Fewer than 3 points: nothing.
    bool drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets every shape (the capacity stays).
    void clear();

    int getVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int getCapacity() const { return m_capacity; }
    const Vertex2D* getVertices() const { return m_vertices.data(); }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { m_blendFunc = blendFunc; }

    // The shared material (made on first use; null when the shader is missing).
    static rt::Material* getPrimitivesMaterial();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4B& color);
    void addSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color);

    // The renderer reads these when the frame is drawn, later than the node's draw: shapes
    // change between frames, not between a draw and the end of its frame.
    std::vector<Vertex2D> m_vertices;
    int m_capacity = 0;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace e2d
