#pragma once
// The pixel tests' own answer: a float canvas that composes quads the way the blend modes
// are defined, independently of the code under test, and compares with what was read back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PngImage.h"

namespace testimg {

struct RGBAf {
    float r = 0, g = 0, b = 0, a = 0;
};

enum class Blend { Alpha, Premultiplied, Additive };

inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Source over destination: alpha (SrcAlpha, OneMinusSrcAlpha), premultiplied (One,
// OneMinusSrcAlpha), additive (SrcAlpha, One), the same factors for the alpha channel.
inline RGBAf blend(const RGBAf& s, const RGBAf& d, Blend mode) {
    float fs = s.a, fd = 1 - s.a;
    if (mode == Blend::Premultiplied) fs = 1;
    if (mode == Blend::Additive) fd = 1;
    return {clamp01(s.r * fs + d.r * fd), clamp01(s.g * fs + d.g * fd), clamp01(s.b * fs + d.b * fd),
            clamp01(s.a * fs + d.a * fd)};
}

inline RGBAf gray(const RGBAf& c) {
    const float l = c.r * 0.299f + c.g * 0.587f + c.b * 0.114f;
    return {l, l, l, c.a};
}

class Canvas {
public:
    Canvas(int w, int h, RGBAf fill) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, fill) {}

    // Pixels of [x0, x1) x [y0, y1), y up from the bottom row, inside `clip` when given (x, y,
    // w, h). `source(u, v)` gets the pixel centre's place in the quad: u from 0 at the left to
    // 1 at the right, v from 0 at the top to 1 at the bottom.
    void quad(int x0, int y0, int x1, int y1, Blend mode, const std::function<RGBAf(float, float)>& source,
              const int* clip = nullptr) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (clip && (x < clip[0] || y < clip[1] || x >= clip[0] + clip[2] || y >= clip[1] + clip[3])) continue;
                const float u = (x + 0.5f - x0) / (x1 - x0);
                const float v = (y1 - (y + 0.5f)) / (y1 - y0);
                RGBAf& d = m_px[static_cast<size_t>(y) * m_w + x];
                d = blend(source(u, v), d, mode);
            }
    }

    Image image() const {
        Image out(m_w, m_h);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const RGBAf& c = m_px[static_cast<size_t>(y) * m_w + x];
                uint8_t* p = out.at(x, m_h - 1 - y);  // images are top row first
                p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
                p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
                p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
                p[3] = static_cast<uint8_t>(std::lround(c.a * 255));
            }
        return out;
    }

private:
    int m_w, m_h;
    std::vector<RGBAf> m_px;
};

// The largest difference of any channel, and where it is (top-row-first coordinates).
struct Difference {
    int worst = 0;
    int x = -1, y = -1;
    std::string describe(const Image& expected, const Image& actual) const {
        if (x < 0) return "identical";
        const uint8_t* e = expected.at(x, y);
        const uint8_t* a = actual.at(x, y);
        char buf[160];
        std::snprintf(buf, sizeof buf, "worst %d at (%d, %d): expected %d,%d,%d,%d got %d,%d,%d,%d", worst, x, y, e[0],
                      e[1], e[2], e[3], a[0], a[1], a[2], a[3]);
        return buf;
    }
};

inline Difference compare(const Image& expected, const Image& actual) {
    Difference d;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int diff = std::abs(int(expected.at(x, y)[c]) - int(actual.at(x, y)[c]));
                if (diff > d.worst) {
                    d.worst = diff;
                    d.x = x;
                    d.y = y;
                }
            }
    return d;
}

}  // namespace testimg
