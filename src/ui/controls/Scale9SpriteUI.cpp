/*
 * Builds nine-patch sprites whose picture may arrive after creation. Each create function
 * constructs the sprite, runs init and, where it has a source, binds it; finish then turns the
 * outcome into an autoreleased sprite or null. When a picture arrives, OnTextureFinish chooses the
 * cap insets, initialises the sprite again with them and lets the waiting callbacks run. Insets
 * passed to setCapInsets are remembered in m_givenCapInsets for frames of mode 0.
 */
#include "ui/controls/Scale9SpriteUI.h"

#include <cstdint>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"

namespace {

// The sprite comes in holding the reference from new. Failure drops it; success leaves it to the
// autorelease pool, so a caller that keeps the sprite must retain it.
Scale9SpriteUI* finish(Scale9SpriteUI* sprite, bool ok) {
    if (!ok) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// The cast to uint16_t comes first so that a stored -1 reads as 65535 and not as a negative inset.
float inset(const e2d::SpriteFramePod& frame, int which) {
    return static_cast<float>(static_cast<uint16_t>(frame.insets[which]));
}

}  // namespace

Scale9SpriteUI::Scale9SpriteUI() { m_GUIType = GUI_TYPE_SCALE9_SPRITE_UI; }

// The binding goes while the sprite is still whole.
Scale9SpriteUI::~Scale9SpriteUI() { clear(); }

Scale9SpriteUI* Scale9SpriteUI::create() {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    return finish(sprite, sprite->init());
}

Scale9SpriteUI* Scale9SpriteUI::createWithSpriteFrame(e2d::SpriteFrame* frame) {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    // The && skips the binding when init has failed.
    return finish(sprite, sprite->init() && sprite->initWithSpriteFrame(frame));
}

Scale9SpriteUI* Scale9SpriteUI::createWithResZSpriteLoader(const char* zsprite, const char* frame) {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    return finish(sprite, sprite->init() && sprite->initWithResZspriteLoader(zsprite, frame, 0));
}

Scale9SpriteUI* Scale9SpriteUI::createWithResZSpriteLoader(const char* zsprite, const char* frame, bool scale9Enabled) {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    // Set before the binding, because a picture that arrives is sliced or left plain by this
    // switch.
    sprite->setScale9Enabled(scale9Enabled);
    return finish(sprite, sprite->init() && sprite->initWithResZspriteLoader(zsprite, frame, 0));
}

Scale9SpriteUI* Scale9SpriteUI::createWithFile(const char* file) {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    return finish(sprite, sprite->init() && sprite->initWithResFile(file));
}

Scale9SpriteUI* Scale9SpriteUI::createWithFile(const char* file, bool scale9Enabled) {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    sprite->setScale9Enabled(scale9Enabled);
    return finish(sprite, sprite->init() && sprite->initWithResFile(file));
}

e2d::Rect Scale9SpriteUI::capInsetsOf(const e2d::SpriteFramePod& frame) {
    const std::vector<e2d::Rect>& r = frame.hitRects;
    switch (frame.kind) {
        case 0:
            return e2d::Rect::ZERO;
        case 1:
        case 2: {
            // A list too short for its mode leaves the switch for the log line and the zero
            // rectangle, so r[1] is never read out of range.
            if (r.size() < 2) break;
            const e2d::Rect& r1 = r[1];
            if (frame.hitFlag) return r1;
            // With R1 at (10, 0) and size 20 x 30, mode 1 gives (30, 0) size 0 x 30, and mode 2
            // below gives (10, 30) size 20 x 0.
            if (frame.kind == 1) return e2d::Rect(r1.origin.x + r1.size.width, r1.origin.y, 0.0f, r1.size.height);
            return e2d::Rect(r1.origin.x, r1.origin.y + r1.size.height, r1.size.width, 0.0f);
        }
        case 3:
            if (r.size() < 5) break;
            return r[4];
        case 4: {
            const float left = inset(frame, 0), right = inset(frame, 1), bottom = inset(frame, 2), top = inset(frame, 3);
            // A 100 x 60 frame with left 10, right 20, bottom 5 and top 15 gives (10, 15) size 70
            // x 40.
            const e2d::Size& size = frame.originalSize;
            return e2d::Rect(left, top, size.width - right - left, size.height - bottom - top);
        }
        default:
            break;
    }
    e2d::log("Scale9SpriteUI: frame of nine-slice mode %d with %d slice rectangles: no cap insets",
             static_cast<int>(frame.kind), static_cast<int>(r.size()));
    return e2d::Rect::ZERO;
}

void Scale9SpriteUI::setCapInsets(const e2d::Rect& capInsets) {
    // Remembered here because initialising with a later picture passes insets anew.
    m_givenCapInsets = capInsets;
    e2d::Scale9Sprite::setCapInsets(capInsets);
}

void Scale9SpriteUI::OnTextureFinish(e2d::SpriteFramePod* frame) {
    if (!frame) return;
    // Not through setCapInsets: a frame's insets are not the ones the sprite was given.
    initWithSpriteFrame(frame, frame->kind == 0 ? m_givenCapInsets : capInsetsOf(*frame));
    // Marked before onUISourceLoaded, so a callback that lays out an owner already finds the
    // positions stale.
    m_positionsDirty = true;
    onUISourceLoaded();
}
