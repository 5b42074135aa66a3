// The clipping node's recording: the stencil states and draws of its visit, their sort keys
// and references, in a renderer group at its global z; nested layers with masks 3 and 7; the
// enclosing layer's state brought back after a nested one; siblings and inverted nodes that
// start from their bit cleared; the stencil node's own key -500 for its draw only; the cap of
// seven layers. What the states do to pixels is the pixel test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/nodes/ClippingNode.h"
#include "platform/engine2d/nodes/DrawNode.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "support/NodeFixture.h"
#include "support/RecordingRenderer.h"

namespace {

using zvtest::RecordingRenderer;
using Kind = RecordingRenderer::Kind;

class ClippingNodeTest : public zvtest::NodeFixture {
protected:
    static e2d::DrawNode* shape(float x) {
        e2d::DrawNode* d = e2d::DrawNode::create();
        d->drawSolidRect(e2d::Vec2(x, 0), e2d::Vec2(x + 10, 10), e2d::Color4F(1, 1, 1, 1));
        return d;
    }

    // The visit as lines "kind key [stencil: reference]"; stencil states also by their role.
    static std::vector<std::string> lines(const RecordingRenderer& r) {
        std::vector<std::string> out;
        for (const RecordingRenderer::Call& c : r.calls) {
            std::string s;
            switch (c.kind) {
                case Kind::PushGroup: s = "push"; break;
                case Kind::PopGroup: s = "pop"; break;
                case Kind::Draw: s = "quad"; break;
                case Kind::DrawDyn: s = "shape"; break;
                case Kind::Stencil: s = "stencil"; break;
                default: continue;
            }
            s += " " + std::to_string(c.sortKey);
            if (c.kind == Kind::Stencil) s += " ref " + std::to_string(c.reference) + " " + role(c.stencil);
            out.push_back(s);
        }
        return out;
    }
    static std::string role(const rt::DeviceStencilState* s) {
        for (int layer = 1; layer <= 7; ++layer) {
            if (s == e2d::ClippingNode::clearState(layer, false)) return "clear" + std::to_string(layer);
            if (s == e2d::ClippingNode::writeState(layer, false)) return "write" + std::to_string(layer);
            if (s == e2d::ClippingNode::writeState(layer, true)) return "write-inverted" + std::to_string(layer);
            if (s == e2d::ClippingNode::contentState(layer)) return "content" + std::to_string(layer);
        }
        if (s == e2d::ClippingNode::offState()) return "off";
        return "?";
    }
};

TEST_F(ClippingNodeTest, TheStatesDescribeLayersAsTheirBitsAndMasks) {
    const rt::GfxStencilDesc& write = e2d::ClippingNode::writeState(1, false)->desc;
    EXPECT_TRUE(write.enabled);
    EXPECT_EQ(2, write.readMask);
    EXPECT_EQ(2, write.writeMask);
    for (const rt::GfxStencilFace& f : {write.front, write.back}) {
        EXPECT_EQ(rt::CompareFunc::Never, f.compare);
        EXPECT_EQ(rt::StencilOp::Replace, f.fail);
        EXPECT_EQ(rt::StencilOp::Keep, f.pass);
        EXPECT_EQ(rt::StencilOp::Keep, f.zFail);
    }
    EXPECT_EQ(rt::StencilOp::Zero, e2d::ClippingNode::writeState(2, true)->desc.front.fail);
    EXPECT_EQ(rt::StencilOp::Zero, e2d::ClippingNode::writeState(2, true)->desc.back.fail);
    const rt::GfxStencilDesc& content = e2d::ClippingNode::contentState(2)->desc;
    EXPECT_EQ(7, content.readMask);
    EXPECT_EQ(7, content.writeMask);
    EXPECT_EQ(rt::CompareFunc::Equal, content.front.compare);
    EXPECT_EQ(rt::StencilOp::Keep, content.front.fail);
    EXPECT_EQ(3, e2d::ClippingNode::maskOf(1));
    EXPECT_EQ(7, e2d::ClippingNode::maskOf(2));
    const rt::GfxStencilDesc& clear = e2d::ClippingNode::clearState(3, false)->desc;
    EXPECT_EQ(9, clear.writeMask);  // the layer's bit and bit 0
    EXPECT_EQ(rt::CompareFunc::Never, clear.front.compare);
    EXPECT_EQ(rt::StencilOp::Replace, clear.front.fail);
    const rt::GfxStencilDesc& off = e2d::ClippingNode::offState()->desc;
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(255, off.readMask);
    EXPECT_EQ(255, off.writeMask);
    EXPECT_EQ(rt::CompareFunc::Always, off.front.compare);
}

TEST_F(ClippingNodeTest, NestedNodesTakeLayersOneAndTwoAndTheOuterOneClipsWhatFollowsTheInner) {
    e2d::ClippingNode* outer = e2d::ClippingNode::create(shape(0));
    EXPECT_EQ(23, outer->getGUIType());
    outer->setGlobalZOrder(5);
    e2d::ClippingNode* inner = e2d::ClippingNode::create(shape(20));
    inner->addChild(shape(40));
    outer->addChild(inner);
    outer->addChild(shape(60), 1);
    e2d::Node* stencil = outer->getStencil();
    stencil->setGlobalZOrder(33);

    RecordingRenderer r;
    outer->visit(&r, e2d::Mat4(), 0);
    const std::vector<std::string> expected = {
        "push 5",
        "stencil -1000 ref 1 clear1",
        "quad -1000",
        "stencil -1000 ref 2 write1",
        "shape -500",
        "stencil -400 ref 3 content1",
        "push 0",
        "stencil -1000 ref 1 clear2",
        "quad -1000",
        "stencil -1000 ref 4 write2",
        "shape -500",
        "stencil -400 ref 7 content2",
        "shape 0",
        "stencil 1000 ref 3 content1",
        "pop 0",
        "shape 0",
        "stencil 1000 ref 0 off",
        "pop 0",
    };
    EXPECT_EQ(expected, lines(r));
    EXPECT_EQ(33, stencil->getGlobalZOrder());  // -500 only while it drew
    EXPECT_EQ(0, e2d::ClippingNode::getStencilLayer());
    // The clearing quad covers any target, drawn untransformed with the white texture.
    const RecordingRenderer::Call clearQuad = r.callsOf(Kind::Draw).at(0);
    EXPECT_EQ(r.whiteTexture, clearQuad.texture);
    EXPECT_EQ(e2d::Mat4(), clearQuad.matrix);
    const auto* q = static_cast<const e2d::VertexQuad*>(clearQuad.data);
    EXPECT_LE(q->bl.position.x, -1.0e4f);
    EXPECT_GE(q->tr.position.y, 1.0e4f);
}

TEST_F(ClippingNodeTest, SiblingsBothTakeLayerOneAndAnInvertedOneStartsFromItsBitSet) {
    e2d::Node* root = e2d::Node::create();
    e2d::ClippingNode* a = e2d::ClippingNode::create(shape(0));
    e2d::ClippingNode* b = e2d::ClippingNode::create(shape(20));
    b->setInverted(true);
    a->addChild(shape(0));
    b->addChild(shape(0));
    root->addChild(a);
    root->addChild(b);
    RecordingRenderer r;
    root->visit(&r, e2d::Mat4(), 0);
    const std::vector<std::string> expected = {
        "push 0", "stencil -1000 ref 1 clear1", "quad -1000", "stencil -1000 ref 2 write1", "shape -500",
        "stencil -400 ref 3 content1", "shape 0", "stencil 1000 ref 0 off", "pop 0",
        "push 0", "stencil -1000 ref 3 clear1", "quad -1000", "stencil -1000 ref 2 write-inverted1", "shape -500",
        "stencil -400 ref 3 content1", "shape 0", "stencil 1000 ref 0 off", "pop 0",
    };
    EXPECT_EQ(expected, lines(r));
}

TEST_F(ClippingNodeTest, TheStencilsChildrenKeepTheirOwnKeys) {
    e2d::DrawNode* stencil = shape(0);
    e2d::DrawNode* stencilChild = shape(5);
    stencilChild->setGlobalZOrder(2);
    stencil->addChild(stencilChild);
    e2d::ClippingNode* clip = e2d::ClippingNode::create(stencil);
    RecordingRenderer r;
    clip->visit(&r, e2d::Mat4(), 0);
    std::vector<int> shapeKeys;
    for (const RecordingRenderer::Call& c : r.callsOf(Kind::DrawDyn)) shapeKeys.push_back(c.sortKey);
    EXPECT_EQ((std::vector<int>{-500, 2}), shapeKeys);
}

TEST_F(ClippingNodeTest, WithoutAStencilNothingIsClippedAndNoLayerIsTaken) {
    e2d::ClippingNode* plain = e2d::ClippingNode::create();
    e2d::ClippingNode* inner = e2d::ClippingNode::create(shape(0));
    inner->addChild(shape(0));
    plain->addChild(inner);
    RecordingRenderer r;
    plain->visit(&r, e2d::Mat4(), 0);
    const std::vector<std::string> got = lines(r);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ("stencil -1000 ref 1 clear1", got[2]);  // the inner node is the first layer
    EXPECT_EQ("stencil 1000 ref 0 off", got[got.size() - 3]);
}

TEST_F(ClippingNodeTest, BeyondSevenLayersANodeLogsOnceAndLeavesItsContentToItsParents) {
    e2d::ClippingNode* top = e2d::ClippingNode::create(shape(0));
    e2d::ClippingNode* at = top;
    for (int depth = 2; depth <= 8; ++depth) {
        e2d::ClippingNode* next = e2d::ClippingNode::create(shape(0));
        next->setName("depth" + std::to_string(depth));
        at->addChild(next);
        at = next;
    }
    at->addChild(shape(100));  // inside the eighth
    RecordingRenderer r;
    top->visit(&r, e2d::Mat4(), 0);
    EXPECT_TRUE(android::logContains("\"depth8\" does not clip"));
    int writes = 0;
    for (const RecordingRenderer::Call& c : r.callsOf(Kind::Stencil))
        if (role(c.stencil).compare(0, 5, "write") == 0) ++writes;
    EXPECT_EQ(7, writes);
    // The eighth node's child draws under the seventh layer's content state.
    const std::vector<std::string> got = lines(r);
    auto child = std::find(got.begin(), got.end(), "shape 0");
    ASSERT_NE(got.end(), child);
    EXPECT_EQ("stencil -400 ref 255 content7", *(child - 2));
    EXPECT_EQ(0, e2d::ClippingNode::getStencilLayer());

    android::clearLog();
    r.clean();
    top->visit(&r, e2d::Mat4(), 0);
    EXPECT_FALSE(android::logContains("does not clip"));
}

// A stencil that is the clipping node or one of its ancestors is refused; one whose tree comes
// to hold the clipping node later (its ancestor added below the stencil) is walked as far as
// the clipping node: entering, leaving and cleaning up end, once logged.
TEST_F(ClippingNodeTest, AStencilNeverLeadsBackIntoItsOwnClippingNode) {
    e2d::Node* root = e2d::Node::create();
    root->retain();
    e2d::ClippingNode* clip = e2d::ClippingNode::create();
    clip->setName("clip");
    root->addChild(clip);
    root->onEnter();
    for (e2d::Node* stencil : {static_cast<e2d::Node*>(clip), root}) {
        android::clearLog();
        clip->setStencil(stencil);
        EXPECT_TRUE(android::logContains("stencil is this node or one of its ancestors. It can't be set"));
        EXPECT_EQ(nullptr, clip->getStencil());
    }

    e2d::Node* stencil = e2d::Node::create();
    clip->setStencil(stencil);
    android::clearLog();
    stencil->addChild(root);  // root has no parent: nothing in the hierarchy refuses it
    EXPECT_TRUE(android::logContains("the stencil of \"clip\" holds the node itself"));
    EXPECT_TRUE(clip->isRunning());
    root->onExit();
    root->cleanup();
    EXPECT_FALSE(clip->isRunning());
    RecordingRenderer r;
    root->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(0, e2d::ClippingNode::getStencilLayer());
    // The cycle is the script's to break.
    stencil->removeChild(root, true);
    root->release();
}

}  // namespace
