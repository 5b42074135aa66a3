// The draw node: its shapes in one vertex buffer, drawn as the renderer's dynamic vertices
// with the shared "zvn/uiPrimitives" material and premultiplied blending, and the vertex limit
// of one such draw (10922) that it refuses to pass.
#include <gtest/gtest.h>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/DrawNode.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Shader.h"
#include "support/RecordingRenderer.h"

namespace {

using zvtest::RecordingRenderer;

// Adds shapes to draw nodes, visits them with a recording renderer and compares the recorded call
// with the node's own vertex buffer. Each shape is split into triangles appended to that one
// buffer, and a visit submits the whole buffer as a single draw. That is why the vertex limit
// applies to the node's total and not to one shape.
class DrawNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
    }
    void TearDown() override {
        // The pool goes first, so that nodes waiting in it are released while the director still
        // exists.
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }
};

TEST_F(DrawNodeTest, ShapesAreOneDynamicDrawWithTheSharedPrimitivesMaterial) {
    e2d::DrawNode* node = e2d::DrawNode::create();
    EXPECT_EQ(e2d::BlendFunc::ALPHA_PREMULTIPLIED, node->getBlendFunc());
    EXPECT_EQ(128, node->getCapacity());
    // A fraction this high tells cutting off from rounding: the sort key below is 7, not 8.
    node->setGlobalZOrder(7.9f);
    RecordingRenderer r;
    node->visit(&r, e2d::Mat4(), 0);
    EXPECT_TRUE(r.callsOf(RecordingRenderer::DrawDyn).empty());  // nothing to draw yet

    node->drawTriangle(e2d::Vec2(0, 0), e2d::Vec2(10, 0), e2d::Vec2(0, 10), e2d::Color4F(1, 0, 0, 1));
    node->drawSolidRect(e2d::Vec2(20, 20), e2d::Vec2(30, 40), e2d::Color4F(0, 1, 0, 0.5f));
    node->drawSegment(e2d::Vec2(0, 50), e2d::Vec2(40, 50), 2.0f, e2d::Color4F(0, 0, 1, 1));
    const e2d::Vec2 hexagon[6] = {{0, 0}, {4, -3}, {8, 0}, {8, 5}, {4, 8}, {0, 5}};
    node->drawPolygon(hexagon, 6, e2d::Color4F(1, 1, 1, 1), 1.0f, e2d::Color4F(0, 0, 0, 1));
    node->drawDot(e2d::Vec2(5, 5), 3.0f, e2d::Color4F(1, 1, 0, 1));
    // Triangle 3, rectangle 6, segment 6; the hexagon takes 6 - 2 = 4 triangles for its fill and 6
    // vertices for each of its 6 border edges, 48 together; the dot is 24 triangles, 72 vertices.
    // The total of 135 exceeds the first capacity of 128, so the buffer also grows on the way.
    const int expected = 3 + 6 + 6 + (4 * 3 + 6 * 6) + 24 * 3;
    EXPECT_EQ(expected, node->getVertexCount());

    r.clean();
    node->visit(&r, e2d::Mat4(), 0);
    const std::vector<RecordingRenderer::Call> draws = r.callsOf(RecordingRenderer::DrawDyn);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(nullptr, draws[0].texture);
    ASSERT_NE(nullptr, draws[0].material);
    EXPECT_EQ("zvn/uiPrimitives", draws[0].material->GetShader()->GetName());
    EXPECT_EQ(13, draws[0].material->GetHideFlags());
    EXPECT_EQ(2, draws[0].drawFlags);
    EXPECT_EQ(expected, draws[0].count);
    EXPECT_EQ(7, draws[0].sortKey);
    // The draw points into the node's buffer instead of a copy, so the recorded data is good only
    // while that buffer stays as it is.
    EXPECT_EQ(node->getVertices(), draws[0].data);
    // Colours premultiplied: the half-transparent green rectangle is (0, 128, 0, 128).
    const e2d::Vertex2D& green = node->getVertices()[3];
    // The triangle took vertices 0 to 2, so vertex 3 is the rectangle's first. Green is 1 * 0.5 *
    // 255 = 127.5, rounded up to 128.
    EXPECT_EQ(e2d::Color4B(0, 128, 0, 128), green.colour);
    EXPECT_EQ(e2d::Color4B(255, 0, 0, 255), node->getVertices()[0].colour);

    // Every draw node shares the one material.
    e2d::DrawNode* other = e2d::DrawNode::create();
    other->drawTriangle(e2d::Vec2(0, 0), e2d::Vec2(1, 0), e2d::Vec2(0, 1), e2d::Color4F(1, 1, 1, 1));
    r.clean();
    other->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(draws[0].material, r.callsOf(RecordingRenderer::DrawDyn).at(0).material);

    node->clear();
    EXPECT_EQ(0, node->getVertexCount());
}

TEST_F(DrawNodeTest, CapacityGrowsByAtLeastItselfAndStopsBelow10923Vertices) {
    e2d::DrawNode* node = e2d::DrawNode::create();
    // The argument counts vertices to be added to those held, here none. 129 does not fit in 128,
    // and doubling to 256 is enough; for 1000, doubling would give only 512, so the request itself
    // decides.
    EXPECT_TRUE(node->ensureCapacity(129));
    EXPECT_EQ(256, node->getCapacity());  // at least the old capacity more
    EXPECT_TRUE(node->ensureCapacity(1000));
    EXPECT_EQ(1000, node->getCapacity());  // or what is asked for, when that is more

    // 3640 triangles of 3 vertices make 10920, two short of the limit, so not even one more
    // triangle fits.
    for (int i = 0; i < 3640; ++i)
        ASSERT_TRUE(node->drawTriangle(e2d::Vec2(0, 0), e2d::Vec2(1, 0), e2d::Vec2(0, 1), e2d::Color4F(1, 1, 1, 1)));
    ASSERT_EQ(10920, node->getVertexCount());
    EXPECT_TRUE(node->ensureCapacity(2));   // 10922 held would still be one draw
    EXPECT_FALSE(node->ensureCapacity(3));  // 10923 would not
    EXPECT_TRUE(android::logContains("refused"));
    android::clearLog();
    EXPECT_FALSE(node->drawTriangle(e2d::Vec2(0, 0), e2d::Vec2(1, 0), e2d::Vec2(0, 1), e2d::Color4F(1, 1, 1, 1)));
    EXPECT_TRUE(android::logContains("refused"));
    EXPECT_FALSE(node->drawSolidRect(e2d::Vec2(0, 0), e2d::Vec2(1, 1), e2d::Color4F(1, 1, 1, 1)));
    EXPECT_EQ(10920, node->getVertexCount());  // a refused shape adds nothing of itself
    // Doubling from 1000 passes 2000, 4000 and 8000; the next step would be 16000, so growth has
    // to be capped at the limit.
    EXPECT_LE(node->getCapacity(), e2d::DrawNode::kMaxVertices);
}

TEST_F(DrawNodeTest, APolygonOfFewerThanThreePointsDrawsNothing) {
    e2d::DrawNode* node = e2d::DrawNode::create();
    const e2d::Vec2 two[2] = {{0, 0}, {1, 1}};
    // Two points enclose no area, and the border is left out too although its width is 1.
    EXPECT_FALSE(node->drawPolygon(two, 2, e2d::Color4F(1, 1, 1, 1), 1.0f, e2d::Color4F(1, 1, 1, 1)));
    // A null array is refused before its claimed five points are read.
    EXPECT_FALSE(node->drawPolygon(nullptr, 5, e2d::Color4F(1, 1, 1, 1), 0.0f, e2d::Color4F()));
    EXPECT_EQ(0, node->getVertexCount());
}

}  // namespace
