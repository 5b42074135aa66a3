#pragma once
// The tests' own picture of a one-line label with its anchor at its bottom left: each glyph's
// FreeType bitmap at its pen position, on a baseline one ascender below the label's top (the
// label is one line high), blended over the canvas in the text colour.
#include <algorithm>
#include <string>

#include "support/FontProbe.h"
#include "support/PixelCompositor.h"

namespace testfont {

// Draws `text` (ASCII) with its bottom left at (x, y), y up; the number of glyph pixels drawn.
inline int drawLabel(testimg::Canvas& canvas, const Probe& probe, const std::string& text, int x, int y,
                     const testimg::RGBAf& colour) {
    int pen = 0, inked = 0;
    for (char c : text) {
        const Bitmap b = probe.render(static_cast<char32_t>(static_cast<unsigned char>(c)));
        const int left = x + pen + b.left;
        const int top = y + probe.lineHeight() - probe.ascender() + b.top;
        pen += b.advance;
        if (b.width == 0 || b.rows == 0) continue;  // a space
        canvas.quad(left, top - b.rows, left + b.width, top, testimg::Blend::Alpha, [&](float u, float v) {
            testimg::RGBAf out = colour;
            out.a *= b.at(std::min(b.width - 1, int(u * b.width)), std::min(b.rows - 1, int(v * b.rows))) / 255.0f;
            return out;
        });
        inked += b.width * b.rows;
    }
    return inked;
}

// The screenshots are RGB: their alpha reads as opaque.
inline testimg::Image opaque(testimg::Image image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace testfont
