#pragma once
// The 2D engine's nine-patch sprite (GUI type 4, "ui.Scale9Sprite" to scripts): a picture cut
// into nine pieces whose corners keep their size while the edges and the centre stretch to the
// content size. Centred on its position; its opacity cascades to its children.
//
// The cap insets name the centre piece in the picture (x, y from its top-left corner, in
// texels): the left column is x wide, the top row y high, the centre w by h, the right column
// and the bottom row take the rest. The zero rectangle cuts the picture into equal thirds.
// Insets reaching outside the picture are cut to it, and a centre of no width (or height) is
// widened to the one texel column (row) at its place, taken from the right column (bottom
// row, or the left and top ones when those have none): it is what stretches. The pieces are
// sprites of one sprite batch node (room for nine quads), the node's child at local z -1, in
// the order top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right,
// placed with their bottom-left corners at the column and row edges; the middle column and
// row are scaled to fill the content size less the corners (not below zero). A content size
// smaller than the corners lets them overlap.
//
// A picture arriving (initWithSpriteFrame) sets the content size to the picture's size when
// the content size is zero or still the size of the picture before; a content size given in
// between stays. The preferred size is the one last set, or the picture's size when none was.
//
// The system's changes (marked in this file and Scale9Sprite.cpp): the scale-9 switch (off:
// the picture is one plain sprite, unstretched, centred in the content size, and the node's
// own colour and opacity setters do nothing, though a parent's cascading opacity still
// reaches it); the sprite effect handed to the batch or the plain sprite; pictures from zsprite
// frames (`SpriteFramePod`, a mirrored frame mirrored in x); and pieces re-placed only at the
// visit after a change. The plain sprite takes the node's global z order as the batch does.
//
// Main thread only.
#include <functional>

#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;
struct SpriteFramePod;

class Scale9Sprite : public Node {
public:
    static constexpr int GUI_TYPE_SCALE9_SPRITE = 4;
    static constexpr int kPieceCount = 9;
    enum Piece { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

    // An empty nine-patch sprite, autoreleased; null when init fails.
    static Scale9Sprite* create();
    // The frame's picture, sliced into thirds when `scale9Enabled`, else plain; autoreleased,
    // null when the frame cannot be shown.
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, bool scale9Enabled = true);

    // An engine sprite frame: false for null (or a frame without a texture in scale-9 mode).
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame) { return initWithSpriteFrame(frame, Rect::ZERO); }
    // The slicing: nine pieces of `rect` (texels, as shown; `rotated`: stored turned a quarter
    // clockwise) of the batch's texture, the batch becoming the node's child. False for a null
    // batch. The trim offset is kept but does not move the pieces: they stretch the picture
    // itself.
    virtual bool initWithBatchNode(SpriteBatchNode* batch, const Rect& rect, bool rotated, const Rect& capInsets,
                                   const Vec2& offset = Vec2::ZERO);

    // In scale-9 mode: the content size, then stored. Nothing in plain mode.
    virtual void setPreferredSize(const Size& size);
    Size getPreferredSize() const;
    const Size& getOriginalSize() const { return m_originalSize; }
    // Slices the current picture again (scale-9 mode), else only stored for the next one.
    virtual void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }

    void setContentSize(const Size& size) override;
    // Scale-9 mode only: the node's own, then every piece.
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    // The node's own step first, then every piece.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Stored, and given to the pieces and the plain sprite.
    virtual void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    // The batch (or the plain sprite) first, then the node.
    void setGlobalZOrder(float globalZOrder) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // ---- the system's change ---------------------------------------------------------------
    // Takes effect at the next picture.
    void setScale9Enabled(bool enabled) { m_scale9Enabled = enabled; }
    bool isScale9Enabled() const { return m_scale9Enabled; }
    // A sprite effect (SpriteEffect values): the batch's in scale-9 mode, else the plain
    // sprite's; kept for the pictures to come.
    virtual void setEffect(int effect);
    int getEffect() const { return m_spriteEffect; }
    // A zsprite frame: plain or sliced by the switch. False for null.
    virtual bool initWithSpriteFrame(SpriteFramePod* frame, const Rect& capInsets);

    // For owners whose layout follows the picture: a nine-patch whose picture is still on its
    // way answers true and runs the callback once it is shown (the UI's nine-patch); this one
    // never waits.
    virtual bool waitsForPicture() const { return false; }
    virtual void whenPictureLoaded(const std::function<void()>& callback) { (void)callback; }

    SpriteBatchNode* getBatchNode() const { return m_scale9Image; }
    Sprite* getPlainSprite() const { return m_plainSprite; }
    // Null outside scale-9 mode or before a picture.
    Sprite* getPiece(Piece piece) const { return m_pieces[piece]; }
    // ---- end of the system's change ----------------------------------------------------------

protected:
    Scale9Sprite();
    ~Scale9Sprite() override;

    // Places the nine pieces for the content size.
    void updatePositions();

    // ---- the system's change ----------------------------------------------------------------
    // Plain mode: `sprite` (ready) replaces the batch and any earlier plain sprite.
    void usePlainSprite(Sprite* sprite);
    // Both modes, once the picture is there.
    void pictureShown(const Size& pictureSize);
    bool m_scale9Enabled = true;
    int m_spriteEffect = 0;
    bool m_positionsDirty = false;
    bool m_mirroredByFrame = false;
    Sprite* m_plainSprite = nullptr;  // retained, and a child
    // ---- end of the system's change ---------------------------------------------------------

    SpriteBatchNode* m_scale9Image = nullptr;  // retained, and a child
    Sprite* m_pieces[kPieceCount] = {};        // the batch's children
    Rect m_spriteRect;
    bool m_spriteFrameRotated = false;
    Vec2 m_offset;
    Rect m_capInsets;
    // The piece sizes in texels: left column, centre, right column; top row, middle, bottom.
    float m_left = 0, m_centreWidth = 0, m_right = 0, m_top = 0, m_centreHeight = 0, m_bottom = 0;
    Size m_originalSize;
    Size m_preferredSize;
    bool m_opacityModifyRGB = false;
};

}  // namespace e2d
