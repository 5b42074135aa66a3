#pragma once
// The 2D engine's sprite frame: a texture (retained) and the rectangle of one picture in it,
// with the trim offset and untrimmed size. Rectangles are in texels, as the sprite takes them.
// Main thread only.
#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"

class UiTexture2D;

namespace e2d {

class SpriteFrame : public Ref {
public:
    // Autoreleased; null when the texture is missing (or its file cannot be loaded).
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    static SpriteFrame* createWithTexture(UiTexture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    ~SpriteFrame() override;

    bool initWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);

    UiTexture2D* getTexture() const { return m_texture; }
    void setTexture(UiTexture2D* texture);
    const Rect& getRect() const { return m_rect; }
    void setRect(const Rect& rect) { m_rect = m_rectInPixels = rect; }
    const Rect& getRectInPixels() const { return m_rectInPixels; }
    bool isRotated() const { return m_rotated; }
    void setRotated(bool rotated) { m_rotated = rotated; }
    const Vec2& getOffset() const { return m_offset; }
    void setOffset(const Vec2& offset) { m_offset = m_offsetInPixels = offset; }
    const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
    const Size& getOriginalSize() const { return m_originalSize; }
    void setOriginalSize(const Size& size) { m_originalSize = m_originalSizeInPixels = size; }
    const Size& getOriginalSizeInPixels() const { return m_originalSizeInPixels; }

private:
    SpriteFrame() = default;

    UiTexture2D* m_texture = nullptr;
    Rect m_rect, m_rectInPixels;
    bool m_rotated = false;
    Vec2 m_offset, m_offsetInPixels;
    Size m_originalSize, m_originalSizeInPixels;
};

}  // namespace e2d
