/*
 * Builds coloured shapes as plain triangles in one vertex list and hands the whole list to the
 * renderer in a single call. The draw methods share one pattern: ensureCapacity first, for the
 * full vertex count of the shape, then the private add helpers, which push without any check of
 * their own. Colours become premultiplied bytes before the triangles are made. Shapes stay in the
 * list from frame to frame until clear empties it.
 */
#include "platform/engine2d/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Shader.h"

namespace e2d {

namespace {

const int kInitialCapacity = 128;
const int kDotSides = 24;

// Clamps before scaling, so the cast cannot wrap: 1.2 gives 255, -0.1 gives 0 and 0.5 gives 128
// (127.5 rounded).
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); }

Color4B premultiplied(const Color4F& c) {
    // Alpha is clamped before it multiplies the other channels; an alpha of 2 would otherwise
    // brighten them. For example (1, 0.5, 0, 0.5) becomes the bytes 128, 64, 0, 128.
    const float a = std::min(1.0f, std::max(0.0f, c.a));
    return Color4B(toByte(c.r * a), toByte(c.g * a), toByte(c.b * a), toByte(a));
}

Vertex2D vertex(const Vec2& p, const Color4B& c) {
    Vertex2D v;
    v.position = Vec3(p.x, p.y, 0.0f);
    v.colour = c;
    return v;
}

}  // namespace

DrawNode* DrawNode::create() {
    DrawNode* node = new DrawNode();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool DrawNode::init() {
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    m_vertices.clear();
    m_capacity = 0;
    return ensureCapacity(kInitialCapacity);
}

rt::Material* DrawNode::getPrimitivesMaterial() {
    // Shared by every draw node for the process, as the hidden GUI materials are.
    static rt::Material* s_material = nullptr;
    if (!s_material) {
        rt::Shader* shader = rt::Shader::Find("zvn/uiPrimitives");
        // A failed lookup is not remembered, so each later call searches again and logs again.
        if (!shader) {
            log("DrawNode: no shader \"zvn/uiPrimitives\"");
            return nullptr;
        }
        s_material = rt::Material::CreateMaterial(shader, 13);
    }
    return s_material;
}

bool DrawNode::ensureCapacity(int count) {
    if (count < 0) return false;
    const int held = static_cast<int>(m_vertices.size());
    if (held + count > kMaxVertices) {
        log("DrawNode: %d more vertices refused: %d held, at most %d", count, held, kMaxVertices);
        return false;
    }
    if (held + count > m_capacity) {
        // Doubling keeps repeated small shapes from reallocating each time: with 126 held of 128,
        // a request for 6 needs 132 and gets 256. The limit caps the last step, so 8192 grows to
        // 10922 and not to 16384.
        const int grown = std::min(kMaxVertices, std::max(m_capacity + m_capacity, held + count));
        m_vertices.reserve(static_cast<size_t>(grown));
        m_capacity = grown;
    }
    return true;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    m_vertices.push_back(vertex(a, color));
    m_vertices.push_back(vertex(b, color));
    m_vertices.push_back(vertex(c, color));
}

void DrawNode::addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4B& color) {
    // Both triangles share the diagonal from a to c, so the corners must be given in order around
    // the quad.
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::addSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no direction to divide by, so it adds nothing. Callers have
    // still reserved its 6 vertices, and their result stays true.
    if (!(length > 0.0f)) return;
    // The normal of the line, scaled to the radius. From (0,0) to (10,0) with radius 0.5 it is (0,
    // 0.5), and the quad spans y from -0.5 to 0.5.
    const Vec2 n(-dy / length * radius, dx / length * radius);
    addQuad(from - n, to - n, to + n, from + n, color);
}

bool DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    if (!ensureCapacity(3)) return false;
    addTriangle(p1, p2, p3, premultiplied(color));
    return true;
}

bool DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    if (!ensureCapacity(6)) return false;
    addQuad(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), premultiplied(color));
    return true;
}

bool DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    // Room for all four edges is secured before the first is added, so the outline cannot stop
    // halfway.
    if (!ensureCapacity(4 * 6)) return false;
    const Color4B c = premultiplied(color);
    for (int i = 0; i < 4; ++i) addSegment(corners[i], corners[(i + 1) % 4], 0.5f, c);
    return true;
}

bool DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!ensureCapacity(6)) return false;
    addSegment(from, to, radius, premultiplied(color));
    return true;
}

bool DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    if (!ensureCapacity(kDotSides * 3)) return false;
    const Color4B c = premultiplied(color);
    const float step = 6.28318530718f / kDotSides;
    // Each side is a triangle from the centre to two neighbouring points 15 degrees apart, 72
    // vertices in all. The last one ends at a full turn, where the first began.
    for (int i = 0; i < kDotSides; ++i) {
        const Vec2 a(position.x + radius * std::cos(step * i), position.y + radius * std::sin(step * i));
        const Vec2 b(position.x + radius * std::cos(step * (i + 1)), position.y + radius * std::sin(step * (i + 1)));
        addTriangle(position, a, b, c);
    }
    return true;
}

bool DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!vertices || count < 3) return false;
    const bool border = borderWidth > 0.0f;
    // A fan over n points has n - 2 triangles and the border one quad per edge. A bordered square
    // therefore asks for 3 * 2 + 6 * 4 = 30 vertices.
    if (!ensureCapacity(3 * (count - 2) + (border ? 6 * count : 0))) return false;
    const Color4B fill = premultiplied(fillColor);
    for (int i = 1; i + 1 < count; ++i) addTriangle(vertices[0], vertices[i], vertices[i + 1], fill);
    if (border) {
        const Color4B c = premultiplied(borderColor);
        // The modulo closes the outline with an edge from the last point back to the first. The
        // border comes after the fill in the list.
        for (int i = 0; i < count; ++i) addSegment(vertices[i], vertices[(i + 1) % count], borderWidth, c);
    }
    return true;
}

void DrawNode::clear() { m_vertices.clear(); }

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (m_vertices.empty()) return;
    // Passes a pointer into m_vertices, not a copy, so adding a shape before the renderer has read
    // it could move the storage away.
    renderer->drawDynVBO(nullptr, getPrimitivesMaterial(), 2, transform, m_vertices.data(),
                         static_cast<int>(m_vertices.size()), nullptr, 0, m_globalZOrder, nullptr);
}

}  // namespace e2d
