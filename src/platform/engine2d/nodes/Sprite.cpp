/*
 * Keeps one textured quad in step with a sprite's texture, rectangle, flips, colour and placement.
 * The init variants funnel into the three-argument initWithTexture, and the frame setters end in
 * setTextureRect, which works out corners and texture coordinates. Outside a batch the corners
 * stay in node space and draw hands them to the renderer with a transform. In a batch draw does
 * nothing: setters mark the sprite dirty and updateTransform later writes corners in batch space
 * to the atlas. Changes of texture, effect or alpha texture go through setEffect, which picks the
 * material.
 */
#include "platform/engine2d/nodes/Sprite.h"

#include <utility>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/nodes/SpriteFrame.h"
#include "platform/engine2d/nodes/SpriteFrameCache.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "platform/engine2d/textures/TextureCache.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"

namespace e2d {

namespace {

// Last step of the static creators: a failed sprite loses its only reference and is destroyed, a
// good one goes to the autorelease pool, so a caller that keeps it must retain it.
template <typename T>
T* finish(T* sprite, bool ok) {
    if (!ok) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// The release hook, when installed, is used for blocks that setPropertyBlock made with new as well
// as for copied ones, so it must be able to free both.
void releaseBlock(rt::MaterialPropertyBlock* block) {
    if (!block) return;
    if (guiMaterials().releasePropertyBlock)
        guiMaterials().releasePropertyBlock(block);
    else
        delete block;
}

}  // namespace

Sprite::Sprite() { m_GUIType = GUI_TYPE_SPRITE; }

// The alpha link is cut while m_texture is still retained, because the test reads through it. The
// batch node, atlas and material are not released here, since the sprite takes no reference to
// them.
Sprite::~Sprite() {
    releaseBlock(m_propertyBlock);
    m_propertyBlock = nullptr;
    if (m_alphaTexture) {
        // The texture holds the sprite's alpha texture only when the sprite gave it at a
        // draw; an alpha texture of the texture's own (a sheet's) is left alone.
        if (m_texture && m_texture->getAlphaTexture() == m_alphaTexture) m_texture->setAlphaTexture(nullptr);
        m_alphaTexture->release();
        m_alphaTexture = nullptr;
    }
    if (m_spriteFrame) m_spriteFrame->release();
    if (m_texture) m_texture->release();
}

// ---- creation -----------------------------------------------------------------------------

Sprite* Sprite::create() {
    Sprite* sprite = new Sprite();
    return finish(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = new Sprite();
    return finish(sprite, sprite->initWithFile(file));
}

Sprite* Sprite::createWithTexture(UiTexture2D* texture) {
    Sprite* sprite = new Sprite();
    return finish(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated) {
    Sprite* sprite = new Sprite();
    return finish(sprite, sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = new Sprite();
    return finish(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    Sprite* sprite = new Sprite();
    return finish(sprite, sprite->initWithSpriteFrameName(name));
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(UiTexture2D* texture) {
    Rect rect;
    if (texture) rect.size = Size(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(UiTexture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(UiTexture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    // The batch links go first: with them still set, setTexture could refuse the texture and
    // setTextureRect would only mark the sprite dirty instead of building the quad.
    m_batchNode = nullptr;
    m_textureAtlas = nullptr;
    m_atlasIndex = INDEX_NOT_INITIALIZED;
    m_recursiveDirty = false;
    m_dirty = false;
    // This pair is only a starting value. setTexture runs updateBlendFunc, which switches both for
    // a null texture or one without premultiplied alpha.
    m_opacityModifyRGB = true;
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    m_flippedX = m_flippedY = false;
    m_frameMirrored = false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_unflippedOffsetPositionFromCenter = Vec2();
    m_quad = VertexQuad();
    // The texture must come before the rectangle, because the texture coordinates are fractions of
    // the texture's size.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    // The quad takes the colour the node already has.
    updateColor();
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    UiTexture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    UiTexture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // The frame is applied after the plain setup because initWithTexture clears the offset and
    // uses the trimmed size as content size; this call supplies the frame's real ones.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    // If the lookup gives null, initWithSpriteFrame returns false and the creator returns null.
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::initWithSpriteFrame(SpriteFramePod* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->texture, frame->rect, frame->rotated)) return false;
    setSpriteFramePod(frame);
    return true;
}

// ---- texture and rectangle ------------------------------------------------------------------

void Sprite::setTexture(UiTexture2D* texture) {
    // A refused texture leaves the blend function and material untouched as well.
    if (m_batchNode && m_textureAtlas && texture != m_textureAtlas->getTexture()) {
        E2D_ASSERT(false, "Sprite: Batched sprites should use the same texture as the batchnode");
        return;
    }
    if (texture != m_texture) {
        // The new texture is retained before the old one is released, so nothing torn down with
        // the old one can take the new one along.
        if (texture) texture->retain();
        if (m_texture) m_texture->release();
        m_texture = texture;
    }
    // This runs even when the texture is unchanged, so outside a batch it replaces a blend
    // function given to setBlendFunc; set a special one after the texture.
    updateBlendFunc();
    setEffect(m_effect);
}

void Sprite::updateBlendFunc() {
    if (m_batchNode) return;  // the batch's blend function is the one used
    // Blend function and vertex colour have to agree: premultiplied texels need a colour already
    // scaled by opacity, straight ones an unscaled colour. Mixing them would make a fading sprite
    // too bright or darken it twice.
    if (!m_texture || !m_texture->hasPremultipliedAlpha()) {
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // Stored before setTextureCoords runs, which reads it to choose between the upright and the
    // turned layout.
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);
    // The offset runs from the centre of the untrimmed picture to the centre of the trimmed one,
    // so a flip about the centre just changes its sign.
    Vec2 relative = m_unflippedOffsetPositionFromCenter;
    if (flipX()) relative.x = -relative.x;
    if (m_flippedY) relative.y = -relative.y;
    // Turns the centre offset into the quad's bottom-left corner. A 60 by 40 picture trimmed from
    // 100 by 100 with offset (5, -10) starts at x = 5 + (100 - 60) / 2 = 25 and y = -10 + (100 -
    // 40) / 2 = 20; flipped in x, it starts at -5 + 20 = 15.
    m_offsetPosition.x = relative.x + (m_contentSize.width - m_rect.size.width) / 2.0f;
    m_offsetPosition.y = relative.y + (m_contentSize.height - m_rect.size.height) / 2.0f;
    // A batched quad holds corners in batch space, which updateTransform computes, so here it is
    // only marked.
    if (m_batchNode) {
        setDirty(true);
    } else {
        updateQuadPositions();
    }
}

// Corners in the node's own space, for a sprite that draws itself. They span the trimmed
// rectangle, not the content size, so the cut-off border is not covered.
void Sprite::updateQuadPositions() {
    const float x1 = m_offsetPosition.x, y1 = m_offsetPosition.y;
    const float x2 = x1 + m_rect.size.width, y2 = y1 + m_rect.size.height;
    m_quad.bl.position = Vec3(x1, y1, 0.0f);
    m_quad.br.position = Vec3(x2, y1, 0.0f);
    m_quad.tl.position = Vec3(x1, y2, 0.0f);
    m_quad.tr.position = Vec3(x2, y2, 0.0f);
}

void Sprite::setTextureCoords(const Rect& rect) {
    if (!m_texture) return;
    const float w = static_cast<float>(m_texture->getPixelsWide());
    const float h = static_cast<float>(m_texture->getPixelsHigh());
    // A texture without a size would make the divisions below meaningless, so the quad keeps its
    // earlier coordinates.
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    // Texture rows run from the top (v 0) down.
    if (m_rectRotated) {
        // Stored turned a quarter clockwise: the picture's top runs down the region's right
        // edge, its left edge along the region's top.
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.height) / w;
        // Width and height trade places in the texture. A 30 by 20 picture at (10, 40) in a 100 by
        // 100 texture covers u 0.1 to 0.3 and v 0.4 to 0.7; its bottom-left corner takes (0.1,
        // 0.4) and its top-right (0.3, 0.7).
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.width) / h;
        // The picture's horizontal axis runs along v here, so a flip in x swaps the v values and a
        // flip in y the u values.
        if (flipX()) std::swap(top, bottom);
        if (m_flippedY) std::swap(left, right);
        m_quad.bl.uv = {left, top};
        m_quad.br.uv = {left, bottom};
        m_quad.tl.uv = {right, top};
        m_quad.tr.uv = {right, bottom};
    } else {
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.width) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.height) / h;
        if (flipX()) std::swap(left, right);
        if (m_flippedY) std::swap(top, bottom);
        // Positions count y upwards while v grows downwards, so an unflipped picture's bottom
        // corners take the larger v.
        m_quad.bl.uv = {left, bottom};
        m_quad.br.uv = {right, bottom};
        m_quad.tl.uv = {left, top};
        m_quad.tr.uv = {right, top};
    }
}

void Sprite::setFlippedX(bool flipped) {
    if (m_flippedX == flipped) return;
    m_flippedX = flipped;
    // Going through the full setter mirrors the trimming offset together with the coordinates. The
    // one-argument form would reset the rotation and shrink the content size to the trimmed
    // rectangle.
    setTextureRect(m_rect, m_rectRotated, m_contentSize);
}

void Sprite::setFlippedY(bool flipped) {
    if (m_flippedY == flipped) return;
    m_flippedY = flipped;
    setTextureRect(m_rect, m_rectRotated, m_contentSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame != m_spriteFrame) {
        frame->retain();
        if (m_spriteFrame) m_spriteFrame->release();
        m_spriteFrame = frame;
    }
    // Offset, mirroring and texture must all be in place before setTextureRect, which derives the
    // corners and coordinates from them.
    m_unflippedOffsetPositionFromCenter = frame->getOffset();
    // These frames carry no mirroring, so whatever an earlier sheet frame left is dropped.
    m_frameMirrored = false;
    // Frames that share a texture skip setTexture, so switching between them keeps the current
    // blend function and material.
    if (frame->getTexture() != m_texture) setTexture(frame->getTexture());
    m_rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), m_rectRotated, frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// The frame is only read during the call and its pointer is not kept, unlike the retained frame of
// setSpriteFrame, which also ignores null.
void Sprite::setSpriteFramePod(SpriteFramePod* frame) {
    if (!frame) {
        m_unflippedOffsetPositionFromCenter = Vec2();
        m_frameMirrored = false;
        setTexture(nullptr);
        setTextureRect(Rect::ZERO, false, Size::ZERO);
        return;
    }
    m_unflippedOffsetPositionFromCenter = frame->offset;
    if (frame->texture != m_texture) setTexture(frame->texture);
    m_rectRotated = frame->rotated;
    // Read by flipX inside setTextureRect: a mirrored frame on a sprite flipped in x cancels out
    // and shows unflipped.
    m_frameMirrored = frame->mirrored;
    setTextureRect(frame->rect, frame->rotated, frame->originalSize);
}

// ---- colour ---------------------------------------------------------------------------------

void Sprite::setOpacityModifyRGB(bool modify) {
    if (m_opacityModifyRGB == modify) return;
    m_opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    Color4B c(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    if (m_opacityModifyRGB) {
        // The cast drops the fraction: a channel of 200 at opacity 128 becomes 200 * 128 / 255 =
        // 100.
        c.r = static_cast<uint8_t>(c.r * m_displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * m_displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * m_displayedOpacity / 255);
    }
    m_quad.bl.colour = m_quad.br.colour = m_quad.tl.colour = m_quad.tr.colour = c;
    // A new colour leaves the corners valid, so the quad goes to the atlas at once instead of
    // waiting for updateTransform. Without an index there is no slot to write.
    if (m_batchNode && m_textureAtlas && m_atlasIndex != INDEX_NOT_INITIALIZED)
        m_textureAtlas->updateQuad(m_quad, m_atlasIndex);
}

// ---- batching -------------------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    m_batchNode = batchNode;
    if (!batchNode) {
        m_atlasIndex = INDEX_NOT_INITIALIZED;
        m_textureAtlas = nullptr;
        m_recursiveDirty = false;
        setDirty(false);
        // The corners may still be in batch space; they are rebuilt in node space because the
        // sprite now draws itself.
        updateQuadPositions();
    } else {
        // Linking does not mark the sprite dirty, and updateTransform writes no quad until
        // something does.
        m_transformToBatch = Mat4();
    }
}

// A child's corners include its parent's transform, so moving a sprite makes the quads of its
// sprite children stale too.
void Sprite::setDirtyRecursively(bool dirty) {
    m_recursiveDirty = dirty;
    setDirty(dirty);
    for (Node* child : m_children)
        if (Sprite* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(dirty);
}

// m_recursiveDirty tells that the subtree is already marked, so several setters in a row walk the
// children once. m_dirty would not do, because setTextureRect sets it without touching the
// children.
void Sprite::markBatchDirty() {
    if (m_batchNode && !m_recursiveDirty) setDirtyRecursively(true);
}

void Sprite::updateTransform() {
    if (!m_batchNode) return;
    // A sprite is brought up to date before its children, which read its m_transformToBatch and
    // m_shouldBeHidden.
    if (m_dirty) {
        // The batch node is a node: its address is the sprite's parent's when it is the parent.
        const bool batchIsParent = static_cast<const void*>(m_parent) == static_cast<const void*>(m_batchNode);
        // Null directly under the batch node, where the sprite's own node-to-parent transform
        // already ends in batch space.
        Sprite* parentSprite = m_parent && !batchIsParent ? dynamic_cast<Sprite*>(m_parent) : nullptr;
        if (!m_visible || (parentSprite && parentSprite->m_shouldBeHidden)) {
            // Four equal corners make an empty quad: the sprite keeps its slot in the atlas but
            // shows nothing. The flag passes the hiding on to its sprite children.
            m_quad.bl.position = m_quad.br.position = m_quad.tl.position = m_quad.tr.position = Vec3();
            m_shouldBeHidden = true;
        } else {
            m_shouldBeHidden = false;
            // The parent's matrix stands on the left, so a point goes through the sprite's
            // transform first. With plain shifts of 100 for the parent and 20 for the sprite, a
            // corner at x 5 lands at 125.
            m_transformToBatch = parentSprite ? parentSprite->m_transformToBatch * getNodeToParentTransform()
                                              : getNodeToParentTransform();
            const float x1 = m_offsetPosition.x, y1 = m_offsetPosition.y;
            const float x2 = x1 + m_rect.size.width, y2 = y1 + m_rect.size.height;
            auto place = [this](float x, float y) {
                const rt::Vector3f p = m_transformToBatch.MultiplyPoint3(rt::Vector3f(x, y, 0.0f));
                // Depth is the sprite's own z; the transformed z is dropped, so a parent's depth
                // does not add to it.
                return Vec3(p.x, p.y, m_positionZ);
            };
            m_quad.bl.position = place(x1, y1);
            m_quad.br.position = place(x2, y1);
            m_quad.tl.position = place(x1, y2);
            m_quad.tr.position = place(x2, y2);
        }
        if (m_textureAtlas && m_atlasIndex != INDEX_NOT_INITIALIZED) m_textureAtlas->updateQuad(m_quad, m_atlasIndex);
        m_recursiveDirty = false;
        setDirty(false);
    }
    // Runs for a clean sprite too, since a child can be dirty on its own.
    for (Node* child : m_children)
        if (Sprite* sprite = dynamic_cast<Sprite*>(child)) sprite->updateTransform();
}

// This and the overrides below let Node store the value first and then only mark the sprite, so
// several changes before the next updateTransform cost one recalculation. Outside a batch the
// marking does nothing.
void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markBatchDirty();
}

void Sprite::setPositionZ(float z) {
    Node::setPositionZ(z);
    markBatchDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    markBatchDirty();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markBatchDirty();
}

void Sprite::setScaleX(float sx) {
    Node::setScaleX(sx);
    markBatchDirty();
}

void Sprite::setScaleY(float sy) {
    Node::setScaleY(sy);
    markBatchDirty();
}

void Sprite::setRotation(float degrees) {
    Node::setRotation(degrees);
    markBatchDirty();
}

void Sprite::setRotationSkewX(float degrees) {
    Node::setRotationSkewX(degrees);
    markBatchDirty();
}

void Sprite::setRotationSkewY(float degrees) {
    Node::setRotationSkewY(degrees);
    markBatchDirty();
}

void Sprite::setSkewX(float degrees) {
    Node::setSkewX(degrees);
    markBatchDirty();
}

void Sprite::setSkewY(float degrees) {
    Node::setSkewY(degrees);
    markBatchDirty();
}

// Skipping draw cannot hide a batched sprite, whose quad lives in the atlas; marking it lets
// updateTransform collapse or restore that quad.
void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markBatchDirty();
}

// ---- drawing (the system's) -----------------------------------------------------------------

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (m_batchNode || !m_texture || !m_material) return;
    // Tested on each draw so the extra reference is taken only when the link differs, not every
    // frame.
    if (m_alphaTexture && m_texture->getAlphaTexture() != m_alphaTexture) {
        // The texture takes over a reference of its own.
        m_alphaTexture->retain();
        m_texture->setAlphaTexture(m_alphaTexture);
    }
    // Blend code for the renderer: 1 covers non-premultiplied alpha and also any function not
    // matched below, so other custom blend functions draw as 1.
    int blend = 1;
    if (m_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        blend = 2;
    else if (m_blendFunc == BlendFunc::ADDITIVE)
        blend = 3;
    renderer->drawQuads(m_texture, m_material, blend, transform, 1, &m_quad, m_globalZOrder, m_propertyBlock);
}

void Sprite::setMaterial(rt::Material* material) {
    if (!material) {
        m_material = nullptr;
        return;
    }
    const GuiMaterials& hooks = guiMaterials();
    releaseBlock(m_propertyBlock);
    // Without the copy hook the sprite has no block and the material is drawn with a null one.
    m_propertyBlock = hooks.copyPropertyBlock ? hooks.copyPropertyBlock(material) : nullptr;
    // From now on setEffect leaves m_material alone and only renews the block's main texture.
    m_spriteFlags |= FLAG_CUSTOM_MATERIAL;
    m_material = material;
    // If the sprite has no texture yet, setTexture fills this in later through setEffect.
    if (m_texture && m_propertyBlock && hooks.setPropertyBlockMainTex)
        hooks.setPropertyBlockMainTex(m_propertyBlock, m_texture->getRuntimeTexture());
}

void Sprite::setPropertyBlock(const rt::MaterialPropertyBlock* block) {
    releaseBlock(m_propertyBlock);
    m_propertyBlock = block ? new rt::MaterialPropertyBlock(*block) : nullptr;
}

void Sprite::setEffect(int effect) {
    m_effect = effect;
    // The effect is stored before this test, so setTexture can apply it once a texture arrives. On
    // this return the current material stays.
    if (effect < SpriteEffectNormal || effect > SpriteEffectNormal2 || !m_texture) return;
    const GuiMaterials& table = guiMaterials();
    if (m_spriteFlags & FLAG_CUSTOM_MATERIAL) {
        if (m_propertyBlock && table.setPropertyBlockMainTex)
            table.setPropertyBlockMainTex(m_propertyBlock, m_texture->getRuntimeTexture());
        return;
    }
    // Only the gray effect changes the material; SpriteEffectNormal2 draws with the same ones as
    // normal.
    const bool gray = effect == SpriteEffectGray;
    switch (m_texture->getAlphaKind()) {
        case UiTexture2D::kAlphaCombined:
            m_material = gray ? table.textureRGBAlphaGray : table.textureRGBAlpha;
            break;
        case UiTexture2D::kAlphaSeparate:
            m_material = gray ? table.textureAlphaTexGray : table.textureAlphaTex;
            break;
        default:
            // The sprite's own alpha texture affects the choice only here; for the two kinds above
            // the texture's alpha kind decides alone.
            if (m_alphaTexture)
                m_material = gray ? table.textureAlphaTexGray : table.textureAlphaTex;
            else
                m_material = gray ? table.textureGray : table.texture;
            break;
    }
}

void Sprite::setAlphaTexture(UiTexture2D* alpha) {
    if (alpha != m_alphaTexture) {
        if (alpha) alpha->retain();
        if (m_alphaTexture) {
            // The old alpha texture is unlinked before it is released, and only if it is the one
            // the texture holds. The new one is linked at the next draw.
            if (m_texture && m_texture->getAlphaTexture() == m_alphaTexture) m_texture->setAlphaTexture(nullptr);
            m_alphaTexture->release();
        }
        m_alphaTexture = alpha;
    }
    // Needed because gaining or losing an alpha texture can change which material fits.
    setEffect(m_effect);
}

Rect Sprite::getLocalRect() {
    // A width near zero counts as unset. Once filled, the box is returned as it stands, so later
    // changes of offset or content size do not show until its width is cleared.
    if (m_boundBox.size.width < 0.000001f)
        m_boundBox = Rect(m_offsetPosition.x, m_offsetPosition.y, m_contentSize.width, m_contentSize.height);
    return m_boundBox;
}

}  // namespace e2d
