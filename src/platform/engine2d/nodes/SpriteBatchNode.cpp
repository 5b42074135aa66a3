/*
 * Gathers the quads of sprites that share one texture into a single atlas and submits them with
 * one drawQuads call. Adding, removing or reordering a child only marks the atlas order dirty; the
 * next visit sorts the children, rebuilds the atlas if it is marked, lets the sprites refresh
 * their transforms and then draws. A sprite's atlas index is its position in the child list, so
 * the two must change together. The batch owns a reference to its atlas, and sprites that leave
 * are unlinked from the batch.
 */
#include "platform/engine2d/nodes/SpriteBatchNode.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "platform/engine2d/textures/TextureCache.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
    SpriteBatchNode* batch = new SpriteBatchNode();
    if (!batch->initWithFile(file, capacity)) {
        // The new batch still holds its first reference here, so this release ends it, and the
        // destructor lets go of an atlas that was already made.
        batch->release();
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(UiTexture2D* texture, int capacity) {
    SpriteBatchNode* batch = new SpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        batch->release();
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

bool SpriteBatchNode::initWithFile(const std::string& file, int capacity) {
    UiTexture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("SpriteBatchNode: no texture \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(UiTexture2D* texture, int capacity) {
    if (!texture) return false;
    // Zero and negative capacities become 29, so the atlas is not asked for an empty buffer.
    if (capacity < 1) capacity = kDefaultCapacity;
    m_textureAtlas = new TextureAtlas();
    if (!m_textureAtlas->initWithTexture(texture, capacity)) return false;
    m_blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Runs after the atlas is set up because setEffect finds the texture through it; without a
    // texture no material would be chosen.
    setEffect(0);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    // Sprites that outlive the batch must not reach its atlas any more.
    for (Node* child : m_children)
        if (Sprite* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
    if (m_textureAtlas) m_textureAtlas->release();
}

UiTexture2D* SpriteBatchNode::getTexture() const { return m_textureAtlas ? m_textureAtlas->getTexture() : nullptr; }

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    Sprite* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        E2D_ASSERT(false, "SpriteBatchNode only supports Sprites as children");
        return;
    }
    // The whole batch goes out with one texture, so a sprite using another would show the wrong
    // picture.
    if (sprite->getTexture() != getTexture()) {
        E2D_ASSERT(false, "Sprite is not using the same texture id");
        return;
    }
    if (sprite->getParent()) {
        E2D_ASSERT(false, "child already added. It can't be added again");
        return;
    }
    Node::addChild(child, localZOrder, tag);
    // If the base call did not take the child, linking it would tie a sprite outside the child
    // list to this atlas.
    if (sprite->getParent() != this) return;
    sprite->setBatchNode(this);
    sprite->setTextureAtlas(m_textureAtlas);
    m_atlasOrderDirty = true;
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    Sprite* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite || sprite->getParent() != this) return;
    sprite->retain();  // the unlinking below outlives the removal's release
    Node::removeChild(child, cleanup);
    sprite->setBatchNode(nullptr);
    sprite->release();
    m_atlasOrderDirty = true;
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Unlinks the sprites before the base call, while the child list still reaches them.
    for (Node* child : m_children)
        if (Sprite* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    if (m_textureAtlas) m_textureAtlas->removeAllQuads();
    // The emptied atlas already matches the empty child list, so no rebuild is due.
    m_atlasOrderDirty = false;
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    Node::reorderChild(child, localZOrder);
    m_atlasOrderDirty = true;
}

void SpriteBatchNode::sortAllChildren() {
    // Without this exit each visit would mark the atlas dirty and rebuild it.
    if (!m_reorderChildDirty) return;
    Node::sortAllChildren();
    m_atlasOrderDirty = true;
}

void SpriteBatchNode::rebuildAtlas() {
    m_atlasOrderDirty = false;
    const int count = static_cast<int>(m_children.size());
    if (m_textureAtlas->getCapacity() < count) {
        // Grows by a third plus one until the children fit: for 40 sprites, 29 becomes 39, then
        // 53. The added one matters for capacities 1 and 2, where a third rounds down to zero and
        // the loop would not end.
        int capacity = m_textureAtlas->getCapacity();
        while (capacity < count) capacity = capacity + capacity / 3 + 1;
        if (!m_textureAtlas->resizeCapacity(capacity)) return;
    }
    m_textureAtlas->removeAllQuads();
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = static_cast<Sprite*>(m_children[static_cast<size_t>(i)]);
        sprite->setTextureAtlas(m_textureAtlas);
        sprite->setAtlasIndex(i);
        m_textureAtlas->updateQuad(sprite->getQuad(), i);
        sprite->setDirtyRecursively(true);  // its quad is written again in the batch's space
    }
}

// Effect 1 on a texture with separate alpha picks textureAlphaTexGray; 0 and 2 pick
// textureAlphaTex. The pointer is copied from the table now, so later changes to the table reach
// this batch only when setEffect runs again.
void SpriteBatchNode::setEffect(int effect) {
    m_effect = effect;
    UiTexture2D* texture = getTexture();
    if (effect < 0 || effect > 2 || !texture) return;
    const bool gray = effect == 1;
    const GuiMaterials& table = guiMaterials();
    switch (texture->getAlphaKind()) {
        case UiTexture2D::kAlphaCombined: m_material = gray ? table.textureRGBAlphaGray : table.textureRGBAlpha; break;
        case UiTexture2D::kAlphaSeparate: m_material = gray ? table.textureAlphaTexGray : table.textureAlphaTex; break;
        default: m_material = gray ? table.textureGray : table.texture; break;
    }
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible || !m_textureAtlas) return;
    uint32_t flags = 0;
    if (!visitTransform(renderer, parentTransform, parentFlags, &flags)) return;
    // Sorting comes first because it can mark the atlas dirty, and the rebuild must come before
    // updateTransform so that the sprites have their final indices.
    sortAllChildren();
    if (m_atlasOrderDirty) rebuildAtlas();
    for (Node* child : m_children) static_cast<Sprite*>(child)->updateTransform();
    if (m_renderGroup) renderer->pushGroup(m_globalZOrder);
    draw(renderer, m_modelViewTransform, flags);
    if (m_renderGroup) renderer->popGroup();
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!m_textureAtlas || m_textureAtlas->getTotalQuads() == 0) return;
    // Blend functions other than the two tested below, including the non-premultiplied one, go out
    // as 1.
    int blend = 1;
    if (m_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        blend = 2;
    else if (m_blendFunc == BlendFunc::ADDITIVE)
        blend = 3;
    // The renderer keeps the quad pointer without copying, so the atlas buffer must stay in place
    // until the frame is drawn.
    renderer->drawQuads(m_textureAtlas->getTexture(), m_material, blend, transform, m_textureAtlas->getTotalQuads(),
                        static_cast<const TextureAtlas*>(m_textureAtlas)->getQuads(), m_globalZOrder, nullptr);
}

}  // namespace e2d
