#pragma once
// The 2D engine's sprite: a node that shows a rectangle of a texture as one quad (top-left,
// bottom-left, top-right, bottom-right). Texture rectangles are in texels; the content size
// is the untrimmed size, and a trimmed picture sits at its offset within it. A sprite drawn
// by a sprite batch node writes its quad, in the batch node's space, into the batch's atlas
// instead of drawing itself.
//
// The system's additions: the sprite draws through the 2D renderer with a GUI material chosen
// from its texture's alpha kind and its effect (normal, gray), or with a custom material and
// a property block of its own; it may carry a separate alpha texture that it hands to its
// texture when it draws; it stores an effect colour and an extra-draw hook for its owner; and
// it shows a zsprite sheet's frame (`setSpriteFramePod`), mirrored frames flipped in x.
//
// Main thread only.
#include <string>

#include "platform/engine2d/nodes/Node.h"

class UiDrawProtocol;
class UiTexture2D;

namespace rt {
class Material;
class MaterialPropertyBlock;
}  // namespace rt

namespace e2d {

class SpriteBatchNode;
class SpriteFrame;
class TextureAtlas;
struct SpriteFramePod;

enum SpriteEffect { SpriteEffectNormal = 0, SpriteEffectGray = 1, SpriteEffectNormal2 = 2 };

class Sprite : public Node {
public:
    static constexpr int GUI_TYPE_SPRITE = 2;
    static constexpr int INDEX_NOT_INITIALIZED = -1;
    // Bits of the flags word.
    enum : uint32_t { FLAG_CUSTOM_MATERIAL = 1u << 1 };

    // Autoreleased; null when the initialisation fails.
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(UiTexture2D* texture);
    static Sprite* createWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // No texture, an empty rectangle.
    bool init() override;
    virtual bool initWithTexture(UiTexture2D* texture);
    virtual bool initWithTexture(UiTexture2D* texture, const Rect& rect);
    // The anchor point becomes the centre, the blend function follows the texture, the quad
    // takes the node's colour. A null texture is allowed (the sprite draws nothing).
    virtual bool initWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated);
    // The texture from the texture cache; false when it cannot be had.
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    // From the frame's texture and rectangle, then `setSpriteFramePod`; false for null.
    virtual bool initWithSpriteFrame(SpriteFramePod* frame);

    // Retains the new texture, releases the old, updates the blend function and chooses the
    // material again. In a batch only the batch's texture is taken. Null stays null.
    virtual void setTexture(UiTexture2D* texture);
    UiTexture2D* getTexture() const { return m_texture; }
    virtual void setTextureRect(const Rect& rect);
    // `rect` in texels as shown (for a rotated picture the texture holds it turned a quarter
    // clockwise); the content size becomes `untrimmedSize`.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { m_rect = rect; }
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Where the quad's bottom-left corner sits in the node.
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }

    void setFlippedX(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return m_flippedY; }

    // The engine's frames: retained while shown.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);

    const VertexQuad& getQuad() const { return m_quad; }
    // A sprite is one quad of a batch's atlas (art-font labels take none).
    virtual int getQuadCount() const { return 1; }
    virtual const VertexQuad* getQuadPtr() const { return &m_quad; }

    // Batching. The batch node links the sprite (setBatchNode, setTextureAtlas, its atlas
    // index) and asks it for its quad through updateTransform while it is dirty.
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    SpriteBatchNode* getBatchNode() const { return m_batchNode; }
    void setTextureAtlas(TextureAtlas* atlas) { m_textureAtlas = atlas; }
    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    void setAtlasIndex(int index) { m_atlasIndex = index; }
    int getAtlasIndex() const { return m_atlasIndex; }
    virtual void setDirty(bool dirty) { m_dirty = dirty; }
    bool isDirty() const { return m_dirty; }
    virtual void setDirtyRecursively(bool dirty);
    // In a batch: the quad in the batch's space into the atlas, then the sprite children.
    virtual void updateTransform();

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    virtual void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

    // Placement changes mark a batched sprite (and its children) dirty.
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setPositionZ(float z) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setScale(float scale) override;
    void setScaleX(float sx) override;
    void setScaleY(float sy) override;
    void setRotation(float degrees) override;
    void setRotationSkewX(float degrees) override;
    void setRotationSkewY(float degrees) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setVisible(bool visible) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The system's.
    // A custom material: its values copied into the sprite's own property block (which gets
    // the texture as "_MainTex"); null only forgets the material.
    void setMaterial(rt::Material* material);
    rt::Material* getMaterial() const { return m_material; }
    rt::MaterialPropertyBlock* getPropertyBlock() const { return m_propertyBlock; }
    // The sprite draws with its own copy of the block's values (the caller keeps the block);
    // null drops the sprite's block.
    void setPropertyBlock(const rt::MaterialPropertyBlock* block);
    uint32_t getSpriteFlags() const { return m_spriteFlags; }
    // Chooses the material for the texture's alpha kind; effects outside 0-2 are only stored.
    virtual void setEffect(int effect);
    int getEffect() const { return m_effect; }
    // Retained (a previous one released); chooses the material again.
    void setAlphaTexture(UiTexture2D* alpha);
    UiTexture2D* getAlphaTexture() const { return m_alphaTexture; }
    void setEffectColor(const Color4F& colour) { m_effectColor = colour; }
    const Color4F& getEffectColor() const { return m_effectColor; }
    void setExtendDraw(UiDrawProtocol* hook) { m_extendDraw = hook; }
    UiDrawProtocol* getExtendDraw() const { return m_extendDraw; }
    // Shows a sheet's frame: its offset, texture, rotation, mirroring and rectangle. Null
    // empties the sprite (no texture, nothing drawn).
    virtual void setSpriteFramePod(SpriteFramePod* frame);
    bool isFrameMirrored() const { return m_frameMirrored; }
    // An empty bound box becomes (offset x, offset y, content width, content height).
    Rect getLocalRect() override;

protected:
    Sprite();
    ~Sprite() override;

    void updateColor() override;
    void updateBlendFunc();
    void setTextureCoords(const Rect& rect);
    void updateQuadPositions();
    void markBatchDirty();
    bool flipX() const { return m_flippedX != m_frameMirrored; }

    UiTexture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_unflippedOffsetPositionFromCenter;
    Vec2 m_offsetPosition;
    bool m_flippedX = false, m_flippedY = false;
    bool m_frameMirrored = false;
    VertexQuad m_quad;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_opacityModifyRGB = true;
    SpriteFrame* m_spriteFrame = nullptr;

    SpriteBatchNode* m_batchNode = nullptr;  // not retained: the batch is the sprite's parent
    TextureAtlas* m_textureAtlas = nullptr;
    int m_atlasIndex = INDEX_NOT_INITIALIZED;
    bool m_dirty = false;
    bool m_recursiveDirty = false;
    bool m_shouldBeHidden = false;
    Mat4 m_transformToBatch;

    // The system's.
    UiTexture2D* m_alphaTexture = nullptr;
    int m_effect = SpriteEffectNormal;
    Color4F m_effectColor{1.0f, 1.0f, 1.0f, 1.0f};
    UiDrawProtocol* m_extendDraw = nullptr;
    uint32_t m_spriteFlags = 0;
    rt::MaterialPropertyBlock* m_propertyBlock = nullptr;
    rt::Material* m_material = nullptr;
};

}  // namespace e2d
