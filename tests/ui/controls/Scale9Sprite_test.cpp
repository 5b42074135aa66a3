// The nine-patch sprite: how cap insets cut a picture (equal thirds for none, insets cut to
// the picture, a centre of no width widened to one texel), the pieces' texture corners
// matching the whole picture's for plain and turned frames, their placement for a content size
// (at the visit after a change), plain mode (one unstretched sprite that ignores the size,
// colour and opacity setters but hears a parent's opacity), effects and global z reaching the
// batch or the plain sprite, mirrored zsprite frames, and colour and opacity on the pieces.
#include "platform/engine2d/extension/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/nodes/SpriteBatchNode.h"
#include "platform/engine2d/nodes/SpriteFrame.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"
#include "support/RecordingRenderer.h"
#include "support/SpriteNodeFixture.h"

namespace {

using e2d::Rect;
using e2d::Scale9Sprite;
using e2d::Size;
using e2d::Vec2;

class NinePatchTest : public zvtest::SpriteNodeFixture {
protected:
    // A 30 x 24 picture at (4, 6) of a 64 x 64 texture.
    e2d::SpriteFrame* frame(bool rotated = false) {
        return e2d::SpriteFrame::createWithTexture(texture(), Rect(4, 6, 30, 24), rotated, Vec2::ZERO, Size(30, 24));
    }
    static Scale9Sprite* sliced(e2d::SpriteFrame* f, const Rect& insets) {
        Scale9Sprite* s = Scale9Sprite::create();
        EXPECT_TRUE(s->initWithSpriteFrame(f, insets));
        return s;
    }
    static void visit(e2d::Node* n) {
        zvtest::RecordingRenderer r;
        n->visit(&r, e2d::Mat4(), 0);
    }
    static std::vector<Rect> pieceRects(const Scale9Sprite* s) {
        std::vector<Rect> out;
        for (int i = 0; i < Scale9Sprite::kPieceCount; ++i) {
            const e2d::Sprite* p = s->getPiece(static_cast<Scale9Sprite::Piece>(i));
            out.push_back(p ? p->getTextureRect() : Rect(-1, -1, -1, -1));
        }
        return out;
    }
};

TEST_F(NinePatchTest, CapInsetsCutThePictureIntoNinePieces) {
    struct Case {
        Rect insets;
        float cols[3], rows[3];  // widths left to right, heights top to bottom
    } cases[] = {
        {Rect(5, 4, 20, 10), {5, 20, 5}, {4, 10, 10}},
        {Rect::ZERO, {10, 10, 10}, {8, 8, 8}},                  // thirds
        {Rect(12, 0, 0, 24), {12, 1, 17}, {0, 24, 0}},           // no width: one texel column
        {Rect(3, 24, 20, 0), {3, 20, 7}, {23, 1, 0}},            // no height at the bottom: one row
        {Rect(100, -5, 50, 90), {29, 1, 0}, {0, 24, 0}},         // outside the picture: cut to it
        {Rect(0, 0, 30, 24), {0, 30, 0}, {0, 24, 0}},            // all centre
    };
    for (const Case& k : cases) {
        Scale9Sprite* s = sliced(frame(), k.insets);
        EXPECT_EQ(k.insets, s->getCapInsets());
        const std::vector<Rect> rects = pieceRects(s);
        float y = 6;
        for (int row = 0; row < 3; ++row) {
            float x = 4;
            for (int col = 0; col < 3; ++col) {
                EXPECT_EQ(Rect(x, y, k.cols[col], k.rows[row]), rects[static_cast<size_t>(row * 3 + col)])
                    << k.insets.origin.x << "," << k.insets.origin.y << " piece " << row * 3 + col;
                x += k.cols[col];
            }
            y += k.rows[row];
        }
        EXPECT_EQ(Size(30, 24), s->getContentSize());
        EXPECT_EQ(Size(30, 24), s->getOriginalSize());
        EXPECT_EQ(Size(30, 24), s->getPreferredSize());  // none asked: the picture's
    }
}

TEST_F(NinePatchTest, ThePiecesCornersAreThePicturesForPlainAndTurnedFrames) {
    for (bool rotated : {false, true}) {
        e2d::SpriteFrame* f = frame(rotated);
        e2d::Sprite* whole = e2d::Sprite::createWithSpriteFrame(f);
        Scale9Sprite* s = sliced(f, Rect(5, 4, 20, 10));
        auto quad = [s](Scale9Sprite::Piece p) { return s->getPiece(p)->getQuad(); };
        const e2d::VertexQuad& w = whole->getQuad();
        auto same = [](const e2d::Tex2F& a, const e2d::Tex2F& b) { return a.u == b.u && a.v == b.v; };
        EXPECT_TRUE(same(w.tl.uv, quad(Scale9Sprite::TopLeft).tl.uv)) << rotated;
        EXPECT_TRUE(same(w.tr.uv, quad(Scale9Sprite::TopRight).tr.uv)) << rotated;
        EXPECT_TRUE(same(w.bl.uv, quad(Scale9Sprite::BottomLeft).bl.uv)) << rotated;
        EXPECT_TRUE(same(w.br.uv, quad(Scale9Sprite::BottomRight).br.uv)) << rotated;
        // Inner corners meet: the top-left piece's bottom-right is the centre's top-left.
        EXPECT_TRUE(same(quad(Scale9Sprite::TopLeft).br.uv, quad(Scale9Sprite::Centre).tl.uv)) << rotated;
        EXPECT_TRUE(same(quad(Scale9Sprite::Centre).br.uv, quad(Scale9Sprite::BottomRight).tl.uv)) << rotated;
        EXPECT_EQ(rotated, s->getPiece(Scale9Sprite::Centre)->isTextureRectRotated());
    }
}

TEST_F(NinePatchTest, PiecesArePlacedForTheContentSizeAtTheNextVisit) {
    Scale9Sprite* s = sliced(frame(), Rect(5, 4, 20, 10));
    ASSERT_NE(nullptr, s->getBatchNode());
    EXPECT_EQ(s, s->getBatchNode()->getParent());
    EXPECT_EQ(-1, s->getBatchNode()->getLocalZOrder());
    EXPECT_EQ(Vec2(0.5f, 0.5f), s->getAnchorPoint());
    s->setPreferredSize(Size(60, 44));
    EXPECT_EQ(Size(60, 44), s->getContentSize());
    EXPECT_EQ(Size(60, 44), s->getPreferredSize());
    visit(s);
    // Middle column scaled (60 - 10) / 20, middle row (44 - 14) / 10.
    const float xs[3] = {0, 5, 55}, ys[3] = {40, 10, 0}, sx[3] = {1, 2.5f, 1}, sy[3] = {1, 3, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const e2d::Sprite* p = s->getPiece(static_cast<Scale9Sprite::Piece>(row * 3 + col));
            EXPECT_EQ(Vec2(xs[col], ys[row]), p->getPosition()) << row * 3 + col;
            EXPECT_EQ(sx[col], p->getScaleX()) << row * 3 + col;
            EXPECT_EQ(sy[row], p->getScaleY()) << row * 3 + col;
        }
    // The batch draws the nine quads in the node's space: the top-right corner ends at the
    // content size.
    zvtest::RecordingRenderer r;
    s->visit(&r, e2d::Mat4(), 0);
    const auto draws = r.callsOf(zvtest::RecordingRenderer::Draw);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(9, draws[0].count);

    // A content size below the corners: the middle shrinks to nothing, not below.
    s->setContentSize(Size(6, 6));
    EXPECT_EQ(2.5f, s->getPiece(Scale9Sprite::Centre)->getScaleX());  // not until the visit
    visit(s);
    EXPECT_EQ(0.0f, s->getPiece(Scale9Sprite::Centre)->getScaleX());
    EXPECT_EQ(0.0f, s->getPiece(Scale9Sprite::Centre)->getScaleY());
    // New insets cut the picture again.
    s->setCapInsets(Rect(1, 1, 28, 22));
    EXPECT_EQ(Rect(5, 7, 28, 22), s->getPiece(Scale9Sprite::Centre)->getTextureRect());
}

TEST_F(NinePatchTest, PlainModeShowsOneUnstretchedSprite) {
    Scale9Sprite* s = Scale9Sprite::create();
    s->setScale9Enabled(false);
    EXPECT_FALSE(s->isScale9Enabled());
    s->setEffect(1);  // before the picture: applied when it comes
    ASSERT_TRUE(s->initWithSpriteFrame(frame()));
    EXPECT_EQ(nullptr, s->getBatchNode());
    e2d::Sprite* plain = s->getPlainSprite();
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(s, plain->getParent());
    EXPECT_EQ(1, plain->getEffect());
    EXPECT_EQ(Size(30, 24), s->getContentSize());

    s->setPreferredSize(Size(90, 90));
    s->setColor(e2d::Color3B(1, 2, 3));
    s->setOpacity(7);
    EXPECT_EQ(Size(30, 24), s->getContentSize());
    EXPECT_EQ(e2d::Color3B::WHITE, s->getColor());
    EXPECT_EQ(255, s->getOpacity());

    // Unstretched in the middle of the content size; with no size, on the node's position.
    s->setContentSize(Size(80, 40));
    visit(s);
    EXPECT_EQ(Vec2(40, 20), plain->getPosition());
    EXPECT_EQ(Size(30, 24), plain->getContentSize());
    s->setContentSize(Size::ZERO);
    visit(s);
    EXPECT_EQ(Vec2(0, 0), plain->getPosition());
    EXPECT_EQ(Vec2(0, 0), s->getAnchorPointInPoints());

    // A parent's cascading opacity still reaches it.
    e2d::Node* parent = e2d::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(s);
    parent->setOpacity(128);
    EXPECT_EQ(128, plain->getDisplayedOpacity());

    // Back to slicing at the next picture: the plain sprite goes.
    plain->retain();
    s->setScale9Enabled(true);
    ASSERT_TRUE(s->initWithSpriteFrame(frame()));
    EXPECT_EQ(nullptr, plain->getParent());
    EXPECT_EQ(nullptr, s->getPlainSprite());
    EXPECT_EQ(1, s->getBatchNode()->getEffect());
    plain->release();

    EXPECT_EQ(nullptr, Scale9Sprite::createWithSpriteFrame(nullptr));
    Scale9Sprite* made = Scale9Sprite::createWithSpriteFrame(frame(), false);
    ASSERT_NE(nullptr, made);
    EXPECT_NE(nullptr, made->getPlainSprite());
    made = Scale9Sprite::createWithSpriteFrame(frame());
    ASSERT_NE(nullptr, made);
    EXPECT_NE(nullptr, made->getBatchNode());
}

TEST_F(NinePatchTest, EffectsGlobalZColourAndOpacityReachThePieces) {
    Scale9Sprite* s = sliced(frame(), Rect(5, 4, 20, 10));
    s->setEffect(1);
    EXPECT_EQ(1, s->getBatchNode()->getEffect());
    s->setGlobalZOrder(5);
    EXPECT_EQ(5, s->getBatchNode()->getGlobalZOrder());
    EXPECT_EQ(5, s->getGlobalZOrder());
    // A picture after that keeps the effect and the global z.
    ASSERT_TRUE(s->initWithSpriteFrame(frame(), Rect::ZERO));
    EXPECT_EQ(1, s->getBatchNode()->getEffect());
    EXPECT_EQ(5, s->getBatchNode()->getGlobalZOrder());

    s->setColor(e2d::Color3B(100, 50, 25));
    s->setOpacity(200);
    e2d::Node* parent = e2d::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->addChild(s);
    parent->setOpacity(128);
    for (int i = 0; i < Scale9Sprite::kPieceCount; ++i) {
        const e2d::Sprite* p = s->getPiece(static_cast<Scale9Sprite::Piece>(i));
        EXPECT_EQ(e2d::Color3B(100, 50, 25), p->getDisplayedColor()) << i;
        EXPECT_EQ(200 * 128 / 255, p->getDisplayedOpacity()) << i;
    }
    // Pieces cut later show the same.
    s->setCapInsets(Rect::ZERO);
    EXPECT_EQ(200 * 128 / 255, s->getPiece(Scale9Sprite::Top)->getDisplayedOpacity());
    EXPECT_EQ(e2d::Color3B(100, 50, 25), s->getPiece(Scale9Sprite::Top)->getDisplayedColor());

    s->setOpacityModifyRGB(true);
    EXPECT_TRUE(s->isOpacityModifyRGB());
    EXPECT_TRUE(s->getPiece(Scale9Sprite::Centre)->isOpacityModifyRGB());
    s->setOpacityModifyRGB(false);
    EXPECT_FALSE(s->getPiece(Scale9Sprite::Centre)->isOpacityModifyRGB());
}

TEST_F(NinePatchTest, ZspriteFramesSliceAndMirror) {
    e2d::SpriteFramePod pod;
    pod.texture = texture();
    pod.rect = Rect(4, 6, 30, 24);
    pod.originalSize = Size(30, 24);
    pod.mirrored = true;
    Scale9Sprite* s = Scale9Sprite::create();
    ASSERT_TRUE(s->initWithSpriteFrame(&pod, Rect(5, 4, 20, 10)));
    EXPECT_EQ(Rect(9, 10, 20, 10), s->getPiece(Scale9Sprite::Centre)->getTextureRect());
    EXPECT_EQ(-1.0f, s->getScaleX());
    EXPECT_EQ(1.0f, s->getScaleY());
    pod.mirrored = false;
    ASSERT_TRUE(s->initWithSpriteFrame(&pod, Rect(5, 4, 20, 10)));
    EXPECT_EQ(1.0f, s->getScaleX());
    EXPECT_FALSE(s->initWithSpriteFrame(static_cast<e2d::SpriteFramePod*>(nullptr), Rect::ZERO));

    // A frame without a texture cannot be sliced; shown plain it is an empty sprite.
    e2d::SpriteFramePod none;
    none.rect = Rect(0, 0, 8, 8);
    EXPECT_FALSE(s->initWithSpriteFrame(&none, Rect::ZERO));
    s->setScale9Enabled(false);
    EXPECT_TRUE(s->initWithSpriteFrame(&none, Rect::ZERO));
    EXPECT_EQ(nullptr, s->getPlainSprite()->getTexture());

    // A size given between pictures stays; a picture of another size replaces one it set.
    Scale9Sprite* t = Scale9Sprite::create();
    ASSERT_TRUE(t->initWithSpriteFrame(&pod, Rect::ZERO));
    EXPECT_EQ(Size(30, 24), t->getContentSize());
    pod.rect = Rect(0, 0, 12, 12);
    pod.originalSize = Size(12, 12);
    ASSERT_TRUE(t->initWithSpriteFrame(&pod, Rect::ZERO));
    EXPECT_EQ(Size(12, 12), t->getContentSize());
    t->setContentSize(Size(50, 50));
    pod.rect = Rect(0, 0, 30, 24);
    ASSERT_TRUE(t->initWithSpriteFrame(&pod, Rect::ZERO));
    EXPECT_EQ(Size(50, 50), t->getContentSize());
}

}  // namespace
