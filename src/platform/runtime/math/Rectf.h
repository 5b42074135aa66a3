#pragma once
// A rectangle by its lower-left corner and size.

namespace rt {

struct Rectf {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    Rectf() = default;
    Rectf(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rectf& o) const { return !(*this == o); }
};

}  // namespace rt
