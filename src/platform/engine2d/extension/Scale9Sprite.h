#pragma once
// The 2D engine's nine-patch sprite (GUI type 4, "ui.Scale9Sprite" to scripts): a picture cut
// into nine pieces whose corners keep their size while the edges and the centre stretch to the
// content size. Centred on its position; its opacity cascades to its pieces.
//
// A stand-in grown as far as the controls' factories and property sets reach: an empty
// nine-patch sprite (no picture, nothing drawn). Pictures, cap insets, the slicing and the
// plain (unsliced) mode come with the nine-patch's own behaviour.
//
// Main thread only.
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class Scale9Sprite : public Node {
public:
    static constexpr int GUI_TYPE_SCALE9_SPRITE = 4;

    // An empty nine-patch sprite, autoreleased; null when init fails.
    static Scale9Sprite* create();

protected:
    Scale9Sprite();
};

}  // namespace e2d
