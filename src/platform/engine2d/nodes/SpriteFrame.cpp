/*
 * Describes one picture inside a texture and keeps that texture alive by holding a reference. The
 * create functions funnel into initWithTexture, which goes through the setters so that each value
 * and its pixel copy stay equal.
 */
#include "platform/engine2d/nodes/SpriteFrame.h"

#include "platform/engine2d/textures/TextureCache.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    UiTexture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(UiTexture2D* texture, const Rect& rect) {
    // The short form means an unrotated, untrimmed picture: a 64 by 32 rectangle gets a zero
    // offset and an original size of 64 by 32.
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    if (!texture) return nullptr;
    SpriteFrame* frame = new SpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

bool SpriteFrame::initWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    setRect(rect);
    m_rotated = rotated;
    setOffset(offset);
    setOriginalSize(originalSize);
    return true;
}

void SpriteFrame::setTexture(UiTexture2D* texture) {
    if (texture == m_texture) return;
    // Retains the new texture before releasing the old one, so the swap cannot free a texture that
    // is still needed. Null is accepted and leaves the frame without a texture.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

}  // namespace e2d
