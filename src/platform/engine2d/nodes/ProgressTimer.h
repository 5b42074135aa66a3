#pragma once
// The progress timer (GUI type 22): shows part of a sprite, as a bar that grows from its
// midpoint or as a sector swept clockwise from twelve o'clock around its midpoint (counter-
// clockwise when reversed), by a percentage from 0 to 100. It draws the sprite's texture with
// the sprite's material and blending through the renderer's dynamic vertices, at its own
// global z. Main thread only.
#include <vector>

#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class Sprite;

class ProgressTimer : public Node {
public:
    static constexpr int GUI_TYPE_PROGRESS_TIMER = 22;
    enum class Type { RADIAL, BAR };

    // Autoreleased; null without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    // Retained; the timer takes the sprite's content size.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }
    void setType(Type type);
    Type getType() const { return m_type; }
    // Clamped to 0-100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // In the sprite's unit square: the sector's centre, or where the bar grows from.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Per axis, how much of the bar's extent follows the percentage (0: always whole).
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return m_reverse; }

    // What the last draw drew: triangles of the shown part.
    const std::vector<Vertex2D>& getVertices() const { return m_vertices; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ProgressTimer();
    ~ProgressTimer() override;

private:
    void updateVertices();
    // The sprite's quad at (s, t) of its unit square (s to the right, t up).
    Vertex2D vertexAt(float s, float t) const;

    Sprite* m_sprite = nullptr;
    Type m_type = Type::RADIAL;
    float m_percentage = 0.0f;
    Vec2 m_midpoint = Vec2(0.5f, 0.5f);
    Vec2 m_barChangeRate = Vec2(1.0f, 1.0f);
    bool m_reverse = false;
    std::vector<Vertex2D> m_vertices;
};

}  // namespace e2d
