#pragma once
// The UI's nine-patch sprite (GUI type 19, "ui.Scale9SpriteUI" to scripts): a nine-patch
// sprite whose picture comes through a resource user, from a zsprite frame or an image file
// loaded in the background. Each picture that arrives initialises the sprite again, sliced or
// plain as its scale-9 switch says, with the cap insets its frame carries, and then runs the
// callbacks waiting for it (an owning button's layout among them).
//
// Cap insets by the frame's nine-slice mode (R1 and R4 the frame's slice rectangles at
// positions 1 and 4 of its list, counted from 0; W x H its untrimmed size; left, right, bottom
// and top its insets, read unsigned):
//   0                 the zero rectangle (thirds)
//   1 or 2, flag set  R1
//   1, flag clear     (R1.x + R1.width, R1.y) size (0, R1.height)
//   2, flag clear     (R1.x, R1.y + R1.height) size (R1.width, 0)
//   3                 R4
//   4                 (left, top) size (W - right - left, H - bottom - top)
// A frame whose list lacks the rectangle a mode needs (or of another mode) gives the zero
// rectangle, logged. A frame of mode 0 (no insets of its own) keeps the cap insets the sprite
// was given with setCapInsets, whether they came before or after the picture: a layout that
// names an image and its insets gets both, however soon the image arrives.
//
// Main thread only.
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "ui2d/sprite/UIResUser.h"

class Scale9SpriteUI : public e2d::Scale9Sprite, public UIResUser {
public:
    static constexpr int GUI_TYPE_SCALE9_SPRITE_UI = 19;

    // Each gives a new autoreleased sprite, or null when a step fails: empty and bound to
    // nothing; an engine sprite frame; bound to a frame of a zsprite sheet; bound to a whole
    // resource (a sheet or a single image). The forms without `scale9Enabled` slice.
    static Scale9SpriteUI* create();
    static Scale9SpriteUI* createWithSpriteFrame(e2d::SpriteFrame* frame);
    static Scale9SpriteUI* createWithResZSpriteLoader(const char* zsprite, const char* frame);
    static Scale9SpriteUI* createWithResZSpriteLoader(const char* zsprite, const char* frame, bool scale9Enabled);
    static Scale9SpriteUI* createWithFile(const char* file);
    static Scale9SpriteUI* createWithFile(const char* file, bool scale9Enabled);

    // Binds the sprite again; the picture follows when it is ready.
    void setResZsprite(const char* zsprite, const char* frame) { initWithResZspriteLoader(zsprite, frame, 0); }
    void setResFile(const char* file) { initWithResFile(file); }

    // The cap insets of a frame (the table above).
    static e2d::Rect capInsetsOf(const e2d::SpriteFramePod& frame);
    // Also kept for the pictures to come that bring none.
    void setCapInsets(const e2d::Rect& capInsets) override;

    // The picture has arrived: shown with its cap insets, then the waiting callbacks run.
    // Null (no picture) changes nothing.
    void OnTextureFinish(e2d::SpriteFramePod* frame) override;

    bool waitsForPicture() const override { return !isUISourceLoaded(); }
    void whenPictureLoaded(const std::function<void()>& callback) override { registerUserCallback(callback); }

protected:
    Scale9SpriteUI();
    ~Scale9SpriteUI() override;

private:
    e2d::Rect m_givenCapInsets;
};
