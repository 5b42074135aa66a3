#pragma once
// One animation of a zsprite sheet: its frames in order with their time weights. A cycle of
// the animation lasts totalWeight x frameTime seconds; a weighted animation gives each frame
// its own share (its weight), an unweighted one the same share to every frame. Owned by the
// sheet and shared by every action that plays it.
#include <cstdint>
#include <vector>

#include "platform/engine2d/nodes/SpriteFramePod.h"

struct AnimationPod {
    enum Mode { kLoop = 0, kPlayOnce = 1, kHoldLast = 2 };

    float totalWeight = 0.0f;  // sum of the frames' weights
    float frameTime = 0.0f;    // base frame time in seconds
    std::vector<e2d::SpriteFramePod> frames;
    uint8_t reserved = 0;
    int32_t value = 2;
    int32_t mode = kLoop;      // from the record; other values are kept
    bool weighted = false;     // the frames carry weights of their own

    float cycle() const { return totalWeight * frameTime; }
};
