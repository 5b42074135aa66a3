/*
 * Shows one picture either as a plain, unstretched sprite or as nine pieces in a batch node, of
 * which the corners keep their size and the rest stretches. The scale-9 switch, read when a frame
 * is set, picks the form, and setting a picture in one form removes the other. Setting a
 * nine-patch picture cuts the pieces through setCapInsets, which records the border and centre
 * sizes. Size changes only mark the positions dirty; the next visit places the children from those
 * sizes before drawing.
 */
#include "platform/engine2d/extension/Scale9Sprite.h"

#include <algorithm>

#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/nodes/SpriteBatchNode.h"
#include "platform/engine2d/nodes/SpriteFrame.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"

namespace e2d {

namespace {

// Not a number, or below zero, reads as zero; a value above `most` as `most`.
float clampSize(float value, float most) {
    // Written as a negated test because every comparison with NaN is false, so NaN ends here as
    // zero too.
    if (!(value > 0.0f)) return 0.0f;
    return value > most ? most : value;
}

}  // namespace

Scale9Sprite::Scale9Sprite() {
    m_GUIType = GUI_TYPE_SCALE9_SPRITE;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
}

Scale9Sprite::~Scale9Sprite() {
    // These give back the references taken when the picture was set; the child list holds its own.
    if (m_scale9Image) m_scale9Image->release();
    if (m_plainSprite) m_plainSprite->release();
}

Scale9Sprite* Scale9Sprite::create() {
    Scale9Sprite* sprite = new Scale9Sprite();
    if (!sprite->init()) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, bool scale9Enabled) {
    Scale9Sprite* sprite = new Scale9Sprite();
    // Must come before initWithSpriteFrame, which reads the switch to choose between the plain
    // sprite and the batch.
    sprite->setScale9Enabled(scale9Enabled);
    if (!sprite->init() || !sprite->initWithSpriteFrame(frame)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// ---- pictures --------------------------------------------------------------------------------

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    if (!m_scale9Enabled) {
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        if (!sprite) return false;
        usePlainSprite(sprite);
        m_capInsets = capInsets;
        pictureShown(frame->getOriginalSize());
    } else {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(frame->getTexture(), kPieceCount);
        if (!initWithBatchNode(batch, frame->getRect(), frame->isRotated(), capInsets, frame->getOffset())) return false;
    }
    // The picture node is new and has not been given the stored effect, so it is applied again
    // here.
    if (m_spriteEffect != 0) setEffect(m_spriteEffect);
    return true;
}

// ---- the system's change: zsprite frames and the plain mode ---------------------------------

bool Scale9Sprite::initWithSpriteFrame(SpriteFramePod* frame, const Rect& capInsets) {
    if (!frame) return false;
    if (!m_scale9Enabled) {
        Sprite* sprite = Sprite::create();
        if (!sprite || !sprite->initWithSpriteFrame(frame)) return false;
        usePlainSprite(sprite);
        m_capInsets = capInsets;
        pictureShown(frame->originalSize);
    } else {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(frame->texture, kPieceCount);
        if (!initWithBatchNode(batch, frame->rect, frame->rotated, capInsets, frame->offset)) return false;
        // A frame of a mirrored animation shows mirrored, as it does on a sprite.
        if (frame->mirrored) {
            // Replaces the node's x scale. The flag records that the frame did it, so a later
            // unmirrored frame resets the scale to 1 only after a mirrored one and otherwise
            // leaves a scale set elsewhere alone.
            setScaleX(-1.0f);
            m_mirroredByFrame = true;
        } else if (m_mirroredByFrame) {
            setScaleX(1.0f);
            m_mirroredByFrame = false;
        }
    }
    if (m_spriteEffect != 0) setEffect(m_spriteEffect);
    return true;
}

void Scale9Sprite::usePlainSprite(Sprite* sprite) {
    // Retained before the old nodes are released, so passing the sprite already shown does not
    // destroy it on the way.
    sprite->retain();
    if (m_scale9Image) {
        removeChild(m_scale9Image, true);
        m_scale9Image->release();
        m_scale9Image = nullptr;
        // The piece pointers are not retained; they point at children of the batch and must not
        // outlive it.
        std::fill(m_pieces, m_pieces + kPieceCount, nullptr);
    }
    if (m_plainSprite) {
        removeChild(m_plainSprite, true);
        m_plainSprite->release();
    }
    m_plainSprite = sprite;
    if (m_globalZOrder != 0) m_plainSprite->setGlobalZOrder(static_cast<float>(m_globalZOrder));
    addChild(m_plainSprite);
}

// Decides whether the node follows the picture's size. With a 40x40 picture at content size 40x40,
// a new 60x20 picture makes the node 60x20; had the content size been set to 100x30, it would stay
// 100x30. A size set to exactly the old picture's counts as following. Node's setter is called
// directly, so no override runs.
void Scale9Sprite::pictureShown(const Size& pictureSize) {
    // A size given since the last picture stays; otherwise the new picture's size.
    const Size previous = m_originalSize;
    m_originalSize = pictureSize;
    if (m_contentSize == Size::ZERO || m_contentSize == previous) {
        Node::setContentSize(pictureSize);
    }
    m_positionsDirty = true;
}

// The value is kept even when there is no picture yet; both frame initialisers apply a non-zero
// one once the picture exists.
void Scale9Sprite::setEffect(int effect) {
    m_spriteEffect = effect;
    if (m_scale9Enabled) {
        if (m_scale9Image) m_scale9Image->setEffect(effect);
    } else if (m_plainSprite) {
        m_plainSprite->setEffect(effect);
    }
}

// ---- end of the system's change ---------------------------------------------------------------

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batch, const Rect& rect, bool rotated, const Rect& capInsets,
                                     const Vec2& offset) {
    if (!batch) return false;
    // Taken first, so that a batch which is already the current one survives the removal below.
    batch->retain();
    if (m_plainSprite) {
        removeChild(m_plainSprite, true);
        m_plainSprite->release();
        m_plainSprite = nullptr;
    }
    if (m_scale9Image) {
        removeChild(m_scale9Image, true);
        m_scale9Image->release();
    }
    m_scale9Image = batch;
    std::fill(m_pieces, m_pieces + kPieceCount, nullptr);
    m_spriteRect = rect;
    m_spriteFrameRotated = rotated;
    m_offset = offset;
    m_capInsets = capInsets;
    if (m_globalZOrder != 0) m_scale9Image->setGlobalZOrder(static_cast<float>(m_globalZOrder));
    // Local z -1 puts the pieces behind children added at the default z of 0.
    addChild(m_scale9Image, -1);
    Scale9Sprite::setCapInsets(capInsets);  // the picture's, not a subclass's own setting
    pictureShown(rect.size);
    return true;
}

// Cuts the picture anew: old pieces are dropped, the insets become three column widths and three
// row heights, and nine sprites are made from them. Without a batch only the insets are stored.
// The insets rectangle is the centre, measured from the picture's top left: on a 30x20 picture,
// (10, 8, 5, 4) gives columns of 10, 5 and 15 and rows of 8, 4 and 8. A zero rectangle means equal
// thirds.
void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    m_capInsets = capInsets;
    if (!m_scale9Image) return;
    m_scale9Image->removeAllChildrenWithCleanup(true);
    std::fill(m_pieces, m_pieces + kPieceCount, nullptr);

    const float w = clampSize(m_spriteRect.size.width, 1e9f), h = clampSize(m_spriteRect.size.height, 1e9f);
    float left, top, centreW, centreH;
    if (capInsets == Rect::ZERO) {
        left = w / 3.0f;
        top = h / 3.0f;
        centreW = w / 3.0f;
        centreH = h / 3.0f;
    } else {
        left = clampSize(capInsets.origin.x, w);
        top = clampSize(capInsets.origin.y, h);
        // Limited to what is left of the picture after the left border, so the right border
        // computed below cannot turn negative.
        centreW = clampSize(capInsets.size.width, w - left);
        centreH = clampSize(capInsets.size.height, h - top);
    }
    float right = w - left - centreW, bottom = h - top - centreH;
    // A centre without width or height stretches the texel line at its place.
    if (centreW < 1.0f && w >= 1.0f) {
        const float need = 1.0f - centreW;
        const float fromRight = std::min(need, right);
        right -= fromRight;
        left -= need - fromRight;
        centreW = 1.0f;
    }
    if (centreH < 1.0f && h >= 1.0f) {
        const float need = 1.0f - centreH;
        const float fromBottom = std::min(need, bottom);
        bottom -= fromBottom;
        top -= need - fromBottom;
        centreH = 1.0f;
    }
    m_left = left;
    m_centreWidth = centreW;
    m_right = right;
    m_top = top;
    m_centreHeight = centreH;
    m_bottom = bottom;

    // Columns and rows of the picture as shown, rows from its top.
    const float xs[3] = {0.0f, left, left + centreW}, ws[3] = {left, centreW, right};
    const float ys[3] = {0.0f, top, top + centreH}, hs[3] = {top, centreH, bottom};
    UiTexture2D* texture = m_scale9Image->getTexture();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect piece;
            if (m_spriteFrameRotated) {
                // Stored turned a quarter clockwise: the picture's rows run right to left
                // across the region, its columns down it.
                piece = Rect(m_spriteRect.origin.x + h - ys[row] - hs[row], m_spriteRect.origin.y + xs[column], ws[column],
                             hs[row]);
            } else {
                piece = Rect(m_spriteRect.origin.x + xs[column], m_spriteRect.origin.y + ys[row], ws[column], hs[row]);
            }
            Sprite* sprite = Sprite::createWithTexture(texture, piece, m_spriteFrameRotated);
            // A piece that could not be made leaves its slot null, and updatePositions then places
            // none of them.
            if (!sprite) continue;
            // Anchored at the lower left corner, which is the point updatePositions computes for
            // each piece.
            sprite->setAnchorPoint(Vec2::ZERO);
            m_scale9Image->addChild(sprite);
            m_pieces[row * 3 + column] = sprite;
        }
    }
    // The pieces show the node's displayed colour and opacity (their own stay white and 255).
    for (Sprite* piece : m_pieces) {
        if (!piece) continue;
        piece->updateDisplayedColor(m_displayedColor);
        piece->updateDisplayedOpacity(m_displayedOpacity);
    }
    m_positionsDirty = true;
}

// ---- size, colour, opacity -----------------------------------------------------------------------

void Scale9Sprite::setPreferredSize(const Size& size) {
    if (!m_scale9Enabled) return;  // the system's change: nothing in plain mode
    setContentSize(size);
    m_preferredSize = size;
}

// Until a non-zero size has been set, the picture's own size is reported.
Size Scale9Sprite::getPreferredSize() const { return m_preferredSize == Size::ZERO ? m_originalSize : m_preferredSize; }

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    m_positionsDirty = true;  // the system's change: re-placed at the visit
}

// The pieces follow through updateDisplayedOpacity and updateDisplayedColor below. The
// system's change: nothing in plain mode.
void Scale9Sprite::setOpacity(uint8_t opacity) {
    // Also returns when no nine-patch picture has been set yet, and the value is not kept for
    // later; setColor does the same.
    if (!m_scale9Image) return;
    Node::setOpacity(opacity);
}

void Scale9Sprite::setColor(const Color3B& color) {
    if (!m_scale9Image) return;
    Node::setColor(color);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Runs first because it refreshes m_displayedOpacity, which is then handed to the pieces as
    // their parent's opacity.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Sprite* piece : m_pieces)
        if (piece) piece->updateDisplayedOpacity(m_displayedOpacity);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Sprite* piece : m_pieces)
        if (piece) piece->updateDisplayedColor(m_displayedColor);
}

void Scale9Sprite::setOpacityModifyRGB(bool modify) {
    m_opacityModifyRGB = modify;
    for (Sprite* piece : m_pieces)
        if (piece) piece->setOpacityModifyRGB(modify);
    if (m_plainSprite) m_plainSprite->setOpacityModifyRGB(modify);
}

void Scale9Sprite::setGlobalZOrder(float globalZOrder) {
    if (m_scale9Image) m_scale9Image->setGlobalZOrder(globalZOrder);
    // The system's change: the plain picture draws at the node's global z like the batch.
    if (m_plainSprite) m_plainSprite->setGlobalZOrder(globalZOrder);
    Node::setGlobalZOrder(globalZOrder);
}

// ---- placement ---------------------------------------------------------------------------------

void Scale9Sprite::updatePositions() {
    for (Sprite* piece : m_pieces)
        if (!piece) return;
    const Size& size = m_contentSize;
    // A picture of no width or height has nothing to stretch.
    const float sx = m_centreWidth > 0.0f ? std::max(0.0f, (size.width - m_left - m_right) / m_centreWidth) : 0.0f;
    const float sy = m_centreHeight > 0.0f ? std::max(0.0f, (size.height - m_top - m_bottom) / m_centreHeight) : 0.0f;
    const float middleW = m_centreWidth * sx, middleH = m_centreHeight * sy;
    // Column edges left to right, row edges top row first (y up).
    const float xs[3] = {0.0f, m_left, m_left + middleW};
    // The picture's top row comes first in m_pieces but has the highest y, above the bottom border
    // and the stretched middle.
    const float ys[3] = {m_bottom + middleH, m_bottom, 0.0f};
    const float scaleX[3] = {1.0f, sx, 1.0f}, scaleY[3] = {1.0f, sy, 1.0f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Sprite* piece = m_pieces[row * 3 + column];
            piece->setPosition(Vec2(xs[column], ys[row]));
            piece->setScaleX(scaleX[column]);
            piece->setScaleY(scaleY[row]);
        }
    }
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Placing waits until here, so several size or inset changes between two visits cost one pass;
    // it must precede Node::visit, which draws the children.
    if (m_positionsDirty) {
        updatePositions();
        // The system's change: the plain picture, unstretched, in the middle.
        if (m_plainSprite) m_plainSprite->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
        m_positionsDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace e2d
