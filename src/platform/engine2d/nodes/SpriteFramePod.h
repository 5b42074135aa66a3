#pragma once
// One frame of a zsprite sheet, shared by every node that shows it: where the picture sits in
// its texture (in texels), how it was trimmed and whether it is stored rotated, the sheet's
// hit rectangles or insets for it, and its time weight in an animation. The sheet (the
// system's zsprite resource) makes and owns the frames; the 2D sprite shows one through
// `setSpriteFramePod`, which is why the record is declared here. The texture is not held by
// the frame: the sheet's texture list holds it while the sheet is presented, and the frame's
// pointer is cleared when the sheet drops its textures.
#include <cstdint>
#include <vector>

#include "platform/engine2d/base/Types.h"

class UiTexture2D;

namespace e2d {

struct SpriteFramePod {
    Vec2 offset;            // of the trimmed picture's centre from the untrimmed one's
    Size originalSize;      // untrimmed size
    Rect rect;              // in the texture, texels; width and height as shown (unrotated)
    bool rotated = false;   // stored turned a quarter clockwise in the texture
    Rect rectInPixels;      // the second copy of the rectangle
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
    UiTexture2D* texture = nullptr;
    bool mirrored = false;  // a frame of the mirrored copy of an animation: shown flipped in x
    std::vector<Rect> hitRects;
    bool hitFlag = false;
    int32_t kind = 0;       // the hit record's value (first format); 4 when insets are set (second)
    int16_t insets[4] = {0, 0, 0, 0};
    float weight = 1.0f;    // share of the animation's cycle, in base frame times
};

}  // namespace e2d
