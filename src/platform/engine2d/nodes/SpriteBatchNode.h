#pragma once
// A node that draws all its sprite children in one go: their quads, placed in the batch
// node's space, sit in one texture atlas of the batch's texture and go to the renderer as one
// draw at the batch node's global z. Only sprites of that texture can be its children (others
// are refused with an assertion line); their order in the atlas is their drawing order, the
// children's local z order. Sprite children of the batched sprites are not batched.
//
// The system's additions: an effect (normal, gray) and the material it selects for the
// atlas's texture by its alpha kind (colour and alpha in one image, a separate alpha texture,
// or plain).
// Main thread only.
#include <string>

#include "platform/engine2d/nodes/Node.h"

class UiTexture2D;

namespace rt {
class Material;
}

namespace e2d {

class Sprite;
class TextureAtlas;

class SpriteBatchNode : public Node {
public:
    static constexpr int kDefaultCapacity = 29;

    // Autoreleased; null when the texture cannot be had.
    static SpriteBatchNode* create(const std::string& file, int capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(UiTexture2D* texture, int capacity = kDefaultCapacity);
    bool initWithTexture(UiTexture2D* texture, int capacity);
    bool initWithFile(const std::string& file, int capacity);

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    UiTexture2D* getTexture() const;
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    // The system's: effects 0 and 2 normal, 1 gray; others are only stored.
    void setEffect(int effect);
    int getEffect() const { return m_effect; }
    rt::Material* getMaterial() const { return m_material; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

private:
    // Gives every sprite child its place in the atlas, in child order.
    void rebuildAtlas();

    TextureAtlas* m_textureAtlas = nullptr;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_atlasOrderDirty = false;
    int m_effect = 0;
    rt::Material* m_material = nullptr;
};

}  // namespace e2d
