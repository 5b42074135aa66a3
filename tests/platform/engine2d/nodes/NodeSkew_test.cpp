// The node's skews and rotation skews: what they do to the node's placement, that a plain
// rotation is both rotation skews, and that a batched sprite hears of them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine2d/nodes/Node.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/nodes/SpriteBatchNode.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "support/NodeFixture.h"
#include "support/RecordingRenderer.h"
#include "support/SpriteNodeFixture.h"

namespace {

class NodeSkewTest : public zvtest::NodeFixture {};

rt::Vector3f apply(const e2d::Mat4& m, float x, float y) { return m.MultiplyPoint3(rt::Vector3f(x, y, 0)); }

void expectPoint(float x, float y, const rt::Vector3f& p) {
    EXPECT_NEAR(x, p.x, 1e-3f);
    EXPECT_NEAR(y, p.y, 1e-3f);
}

TEST_F(NodeSkewTest, SkewsLeanTheAxesAboutTheAnchor) {
    e2d::Node* node = e2d::Node::create();
    node->setContentSize(e2d::Size(100, 50));
    node->setAnchorPoint(e2d::Vec2(0, 0));
    node->setSkewX(45.0f);  // x' = x + y
    EXPECT_EQ(45.0f, node->getSkewX());
    expectPoint(50, 50, apply(node->getNodeToParentTransform(), 0, 50));
    expectPoint(100, 0, apply(node->getNodeToParentTransform(), 100, 0));
    node->setSkewX(0.0f);
    node->setSkewY(45.0f);  // y' = y + x
    expectPoint(100, 100, apply(node->getNodeToParentTransform(), 100, 0));
    expectPoint(0, 50, apply(node->getNodeToParentTransform(), 0, 50));

    // About the anchor: the anchor stays on the position whatever the skew.
    node->setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
    node->setPosition(10, 20);
    node->setSkewX(30.0f);
    expectPoint(10, 20, apply(node->getNodeToParentTransform(), 50, 25));
}

TEST_F(NodeSkewTest, RotationSkewsTurnOneAxisEachAndARotationTurnsBoth) {
    e2d::Node* node = e2d::Node::create();
    node->setRotationSkewX(90.0f);  // the vertical axis turns clockwise: +y goes to +x
    EXPECT_EQ(90.0f, node->getRotationSkewX());
    EXPECT_EQ(0.0f, node->getRotationSkewY());
    expectPoint(10, 0, apply(node->getNodeToParentTransform(), 0, 10));
    expectPoint(10, 0, apply(node->getNodeToParentTransform(), 10, 0));
    node->setRotationSkewX(0.0f);
    node->setRotationSkewY(90.0f);  // the horizontal axis: +x goes to -y
    expectPoint(0, -10, apply(node->getNodeToParentTransform(), 10, 0));
    expectPoint(0, 10, apply(node->getNodeToParentTransform(), 0, 10));

    node->setRotation(30.0f);
    EXPECT_EQ(30.0f, node->getRotationSkewX());
    EXPECT_EQ(30.0f, node->getRotationSkewY());
    const float c = std::cos(30.0f * 3.14159265f / 180.0f), s = std::sin(30.0f * 3.14159265f / 180.0f);
    expectPoint(10 * c, -10 * s, apply(node->getNodeToParentTransform(), 10, 0));
    expectPoint(10 * s, 10 * c, apply(node->getNodeToParentTransform(), 0, 10));
}

typedef zvtest::SpriteNodeFixture BatchedSkewTest;

TEST_F(BatchedSkewTest, ABatchedSpritesQuadFollowsItsSkewAndRotationSkew) {
    UiTexture2D* tex = texture();
    e2d::SpriteBatchNode* batch = e2d::SpriteBatchNode::createWithTexture(tex);
    e2d::Sprite* sprite = e2d::Sprite::createWithTexture(tex, e2d::Rect(0, 0, 10, 10));
    sprite->setAnchorPoint(e2d::Vec2(0, 0));
    batch->addChild(sprite);
    zvtest::RecordingRenderer r;
    batch->visit(&r, e2d::Mat4(), 0);
    const e2d::VertexQuad& quad = batch->getTextureAtlas()->getQuads()[sprite->getAtlasIndex()];
    EXPECT_FLOAT_EQ(0.0f, quad.tl.position.x);

    sprite->setSkewX(45.0f);  // the top edge moves right by the height
    EXPECT_TRUE(sprite->isDirty());
    batch->visit(&r, e2d::Mat4(), 0);
    EXPECT_NEAR(10.0f, batch->getTextureAtlas()->getQuads()[sprite->getAtlasIndex()].tl.position.x, 1e-4f);

    sprite->setSkewX(0.0f);
    sprite->setRotationSkewY(90.0f);  // the bottom edge turns to point down
    EXPECT_TRUE(sprite->isDirty());
    batch->visit(&r, e2d::Mat4(), 0);
    EXPECT_NEAR(-10.0f, batch->getTextureAtlas()->getQuads()[sprite->getAtlasIndex()].br.position.y, 1e-4f);
}

}  // namespace
