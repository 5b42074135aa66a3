/*
 * Draws a sprite's quad only in part, as a bar or as a sector swept around a midpoint, according
 * to a percentage. The sprite is retained but not added as a child; it supplies the quad, texture,
 * material and blend function, while the timer supplies the transform, global z order and an extra
 * tint. Setters only store clamped state, and each draw rebuilds the triangle list from it. Shapes
 * are worked out in a unit square with (0, 0) at the quad's bottom left, then mapped onto the
 * quad.
 */
#include "platform/engine2d/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/renderer/Renderer.h"

namespace e2d {

namespace {

const float kTwoPi = 6.28318530718f;

// With this argument order a NaN fails the comparison in max and comes out as 0.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

Vertex2D mix(const Vertex2D& a, const Vertex2D& b, float f) {
    Vertex2D v;
    v.position = Vec3(a.position.x + (b.position.x - a.position.x) * f, a.position.y + (b.position.y - a.position.y) * f,
                      a.position.z + (b.position.z - a.position.z) * f);
    v.uv.u = a.uv.u + (b.uv.u - a.uv.u) * f;
    v.uv.v = a.uv.v + (b.uv.v - a.uv.v) * f;
    // Colour is not blended; vertexAt overwrites it in the end.
    v.colour = a.colour;
    return v;
}

// Where the ray from `m` at clockwise angle `a` from straight up leaves the unit square.
Vec2 edgePoint(const Vec2& m, float a) {
    const float dx = std::sin(a), dy = std::cos(a);
    // The nearest wall hit wins. Axes with almost no movement are skipped to avoid dividing by
    // about zero. From (0.5, 0.5) at 45 degrees both walls give t = 0.707, so the result is the
    // corner (1, 1).
    float t = 1e30f;
    if (dx > 1e-6f) t = std::min(t, (1.0f - m.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -m.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1.0f - m.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -m.y / dy);
    return Vec2(clamp01(m.x + dx * t), clamp01(m.y + dy * t));
}

// The clockwise angle from straight up of the direction from `m` to `p`, in [0, 2 pi).
float angleTo(const Vec2& m, const Vec2& p) {
    float a = std::atan2(p.x - m.x, p.y - m.y);
    // The x difference goes first in atan2, which makes up zero and clockwise positive; left-hand
    // directions come out negative and are wrapped.
    if (a < 0.0f) a += kTwoPi;
    return a;
}

}  // namespace

ProgressTimer::ProgressTimer() { m_GUIType = GUI_TYPE_PROGRESS_TIMER; }

ProgressTimer::~ProgressTimer() {
    if (m_sprite) m_sprite->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    // Retain comes before release, so the new sprite survives even if the old one held the last
    // other reference to it.
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
    // The size is copied only here: setting the same sprite again returns early, and a null sprite
    // leaves the old size.
    if (m_sprite) setContentSize(m_sprite->getContentSize());
}

void ProgressTimer::setType(Type type) {
    if (type == m_type) return;
    m_type = type;
}

void ProgressTimer::setPercentage(float percentage) {
    const float p = std::min(100.0f, std::max(0.0f, percentage));
    if (p == m_percentage) return;
    m_percentage = p;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y));
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == m_reverse) return;
    m_reverse = reverse;
}

// Bilinear lookup of the quad at (s, t). Needs a sprite, which updateVertices checks first.
Vertex2D ProgressTimer::vertexAt(float s, float t) const {
    const VertexQuad& q = m_sprite->getQuad();
    const Vertex2D bottom = mix(q.bl, q.br, s);
    const Vertex2D top = mix(q.tl, q.tr, s);
    Vertex2D v = mix(bottom, top, t);
    // The timer's own colour and opacity over the sprite's.
    const Color4B c = q.bl.colour;
    // Products are computed as int and truncated: 200 under a displayed 128 gives 25600 / 255 =
    // 100.
    v.colour = Color4B(static_cast<uint8_t>(c.r * m_displayedColor.r / 255), static_cast<uint8_t>(c.g * m_displayedColor.g / 255),
                       static_cast<uint8_t>(c.b * m_displayedColor.b / 255),
                       static_cast<uint8_t>(c.a * m_displayedOpacity / 255));
    return v;
}

void ProgressTimer::updateVertices() {
    // Cleared before the early return, so at 0 percent draw finds an empty list and submits
    // nothing.
    m_vertices.clear();
    if (!m_sprite || m_percentage <= 0.0f) return;
    const float alpha = m_percentage / 100.0f;
    if (m_type == Type::BAR) {
        // The bar's extent per axis, centred on the midpoint and kept inside the square.
        float lo[2], hi[2];
        const float mid[2] = {m_midpoint.x, m_midpoint.y};
        const float rate[2] = {m_barChangeRate.x, m_barChangeRate.y};
        for (int axis = 0; axis < 2; ++axis) {
            // Rate 0 keeps the axis at full extent, rate 1 makes it follow the percentage.
            const float extent = (1.0f - rate[axis]) + rate[axis] * alpha;
            lo[axis] = mid[axis] - extent * 0.5f;
            hi[axis] = mid[axis] + extent * 0.5f;
            // An overhang is shifted inward, not cut, so the length is kept: midpoint 0, rate 1 at
            // 25 percent gives -0.125 to 0.125, then 0 to 0.25.
            if (lo[axis] < 0.0f) {
                hi[axis] -= lo[axis];
                lo[axis] = 0.0f;
            }
            if (hi[axis] > 1.0f) {
                lo[axis] -= hi[axis] - 1.0f;
                hi[axis] = 1.0f;
            }
            lo[axis] = clamp01(lo[axis]);
        }
        const Vertex2D bl = vertexAt(lo[0], lo[1]), br = vertexAt(hi[0], lo[1]);
        const Vertex2D tl = vertexAt(lo[0], hi[1]), tr = vertexAt(hi[0], hi[1]);
        m_vertices = {bl, br, tr, bl, tr, tl};
        return;
    }
    // The sector: from straight up, clockwise (counter-clockwise reversed), through the
    // square's corners it passes.
    const float sweep = alpha * kTwoPi;
    std::vector<Vec2> rim;
    rim.push_back(edgePoint(m_midpoint, 0.0f));
    const Vec2 corners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};
    std::vector<std::pair<float, Vec2>> passed;
    for (const Vec2& c : corners) {
        float a = angleTo(m_midpoint, c);
        // Reversed, corner angles are mirrored so they still compare with a positive sweep.
        if (m_reverse) a = a > 0.0f ? kTwoPi - a : 0.0f;
        // A corner at angle 0 is the start point or the midpoint itself, so it adds nothing.
        if (a > 0.0f && a < sweep) passed.emplace_back(a, c);
    }
    // The fan needs its rim in sweep order, and the corner order depends on midpoint and
    // direction.
    std::sort(passed.begin(), passed.end(), [](const std::pair<float, Vec2>& x, const std::pair<float, Vec2>& y) {
        return x.first < y.first;
    });
    for (const auto& p : passed) rim.push_back(p.second);
    // At 30 percent from the centre the sweep is 108 degrees: the rim is (0.5, 1), (1, 1) and
    // about (1, 0.34), giving two triangles.
    rim.push_back(edgePoint(m_midpoint, m_reverse ? -sweep : sweep));
    const Vertex2D centre = vertexAt(m_midpoint.x, m_midpoint.y);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        m_vertices.push_back(centre);
        m_vertices.push_back(vertexAt(rim[i].x, rim[i].y));
        m_vertices.push_back(vertexAt(rim[i + 1].x, rim[i + 1].y));
    }
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!m_sprite || !m_sprite->getTexture()) return;
    // The sprite's quad may have changed (its frame, its colour): build again each draw that needs it.
    updateVertices();
    if (m_vertices.empty()) return;
    // Any blend function other than the two tested below uses 1.
    int blend = 1;
    if (m_sprite->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED)
        blend = 2;
    else if (m_sprite->getBlendFunc() == BlendFunc::ADDITIVE)
        blend = 3;
    renderer->drawDynVBO(m_sprite->getTexture(), m_sprite->getMaterial(), blend, transform, m_vertices.data(),
                         static_cast<int>(m_vertices.size()), nullptr, 0, m_globalZOrder, nullptr);
}

}  // namespace e2d
