// The sprite batch node: its sprite children's quads in one atlas, placed in its space and
// drawn as one draw in child order; children it refuses; sprites it lets go; the material of
// its effect by its texture's alpha kind. And the progress timer's GUI type and the parts of
// its sprite it shows.
#include "platform/engine2d/nodes/SpriteBatchNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/ProgressTimer.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "support/RecordingRenderer.h"

namespace {

using zvtest::RecordingRenderer;

rt::Material* token(int i) { return reinterpret_cast<rt::Material*>(0x2000 + 0x10 * i); }

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        rt::SetGfxDevice(&device);
        saved = e2d::guiMaterials();
        e2d::GuiMaterials& m = e2d::guiMaterials();
        m.texture = token(1);
        m.textureAlphaTex = token(2);
        m.textureRGBAlpha = token(3);
        m.textureGray = token(5);
        m.textureAlphaTexGray = token(6);
        m.textureRGBAlphaGray = token(7);
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        for (UiTexture2D* t : textures) t->release();
        e2d::guiMaterials() = saved;
        rt::SetGfxDevice(nullptr);
    }
    UiTexture2D* texture(int w = 64, int h = 64) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 200);
        auto* t = new UiTexture2D();
        EXPECT_TRUE(t->initWithData(px.data(), static_cast<ssize_t>(px.size()), UiTexture2D::PixelFormat::RGBA8888, w,
                                    h, e2d::Size(float(w), float(h))));
        textures.push_back(t);
        return t;
    }

    rt::RecordingGfxDevice device{nullptr};
    e2d::GuiMaterials saved;
    std::vector<UiTexture2D*> textures;
};

TEST_F(BatchTest, SpritesAreOneDrawOfQuadsInTheBatchsSpaceInChildOrder) {
    UiTexture2D* tex = texture();
    e2d::SpriteBatchNode* batch = e2d::SpriteBatchNode::createWithTexture(tex, 2);
    batch->setPosition(100, 50);
    batch->setGlobalZOrder(4);
    std::vector<e2d::Sprite*> sprites;
    for (int i = 0; i < 5; ++i) {
        e2d::Sprite* s = e2d::Sprite::createWithTexture(tex, e2d::Rect(0, 0, 10, 8));
        s->setPosition(20.0f * i, 5.0f);
        batch->addChild(s, 4 - i);  // drawn in reverse of their adding
        sprites.push_back(s);
    }
    RecordingRenderer r;
    batch->visit(&r, e2d::Mat4(), 0);
    const std::vector<RecordingRenderer::Call> draws = r.callsOf(RecordingRenderer::Draw);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(5, draws[0].count);
    EXPECT_EQ(4, draws[0].sortKey);
    EXPECT_EQ(tex, draws[0].texture);
    EXPECT_EQ(token(1), draws[0].material);
    EXPECT_EQ(1, draws[0].drawFlags);  // the texture is not premultiplied
    EXPECT_EQ(100.0f, draws[0].matrix.m_Data[12]);
    const auto* quads = static_cast<const e2d::VertexQuad*>(draws[0].data);
    for (int i = 0; i < 5; ++i) {
        // Atlas slot i holds the sprite of local z i: the last one added first.
        const e2d::Sprite* s = sprites[static_cast<size_t>(4 - i)];
        EXPECT_EQ(i, s->getAtlasIndex());
        EXPECT_FLOAT_EQ(s->getPosition().x - 5.0f, quads[i].bl.position.x) << i;  // anchored at its centre
        EXPECT_FLOAT_EQ(1.0f, quads[i].bl.position.y) << i;
        EXPECT_FLOAT_EQ(s->getPosition().x + 5.0f, quads[i].tr.position.x) << i;
    }

    // A moved sprite's quad follows on the next visit; a hidden one collapses.
    sprites[0]->setPosition(0, 40);
    sprites[1]->setVisible(false);
    r.clean();
    batch->visit(&r, e2d::Mat4(), 0);
    const auto* again = static_cast<const e2d::VertexQuad*>(r.callsOf(RecordingRenderer::Draw).at(0).data);
    EXPECT_FLOAT_EQ(36.0f, again[4].bl.position.y);
    EXPECT_EQ(again[3].bl.position, again[3].tr.position);
}

TEST_F(BatchTest, ItRefusesOtherNodesAndOtherTexturesAndLetsRemovedSpritesGo) {
    UiTexture2D* tex = texture();
    e2d::SpriteBatchNode* batch = e2d::SpriteBatchNode::createWithTexture(tex);
    batch->addChild(e2d::Node::create());
    EXPECT_TRUE(android::logContains("SpriteBatchNode only supports Sprites as children"));
    batch->addChild(e2d::Sprite::createWithTexture(texture()));
    EXPECT_TRUE(android::logContains("Sprite is not using the same texture id"));
    EXPECT_EQ(0u, batch->getChildrenCount());

    e2d::Sprite* kept = e2d::Sprite::createWithTexture(tex, e2d::Rect(0, 0, 4, 4));
    kept->retain();
    batch->addChild(kept);
    RecordingRenderer r;
    batch->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(1, batch->getTextureAtlas()->getTotalQuads());
    kept->removeFromParent();
    EXPECT_EQ(nullptr, kept->getBatchNode());
    EXPECT_EQ(e2d::Sprite::INDEX_NOT_INITIALIZED, kept->getAtlasIndex());
    r.clean();
    batch->visit(&r, e2d::Mat4(), 0);
    EXPECT_TRUE(r.callsOf(RecordingRenderer::Draw).empty());
    // On its own again it draws itself.
    r.clean();
    kept->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(1u, r.callsOf(RecordingRenderer::Draw).size());

    // A batch that goes while its sprite lives on unlinks it first.
    e2d::SpriteBatchNode* other = e2d::SpriteBatchNode::createWithTexture(tex);
    other->retain();
    other->addChild(kept);
    other->release();
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(nullptr, kept->getBatchNode());
    kept->setOpacity(10);  // would write into the freed atlas otherwise
    kept->release();
}

TEST_F(BatchTest, TheEffectChoosesTheMaterialByTheAtlasTexturesAlphaKind) {
    struct Case {
        int kind;  // 0 plain, 1 combined, 2 separate alpha texture
        int effect;
        rt::Material* material;
    };
    const Case cases[] = {{0, 0, token(1)}, {0, 1, token(5)}, {0, 2, token(1)}, {1, 0, token(3)},
                          {1, 1, token(7)}, {2, 0, token(2)}, {2, 1, token(6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " effect " << c.effect);
        UiTexture2D* tex = texture(8, 8);
        if (c.kind == 1) tex->setCombineAlpha(true);
        if (c.kind == 2) tex->setAlphaTexture(texture(8, 8));
        if (c.kind == 2) textures.back()->retain();  // the texture took one reference
        ASSERT_EQ(c.kind, tex->getAlphaKind());
        e2d::SpriteBatchNode* batch = e2d::SpriteBatchNode::createWithTexture(tex);
        batch->setEffect(c.effect);
        EXPECT_EQ(c.effect, batch->getEffect());
        EXPECT_EQ(c.material, batch->getMaterial());
    }
}

TEST_F(BatchTest, AProgressTimerShowsABarOrASectorOfItsSprite) {
    UiTexture2D* tex = texture();
    e2d::Sprite* sprite = e2d::Sprite::createWithTexture(tex, e2d::Rect(0, 0, 40, 20));
    e2d::ProgressTimer* timer = e2d::ProgressTimer::create(sprite);
    ASSERT_NE(nullptr, timer);
    EXPECT_EQ(22, timer->getGUIType());
    EXPECT_EQ(nullptr, e2d::ProgressTimer::create(nullptr));
    EXPECT_EQ(e2d::Size(40, 20), timer->getContentSize());

    RecordingRenderer r;
    timer->visit(&r, e2d::Mat4(), 0);
    EXPECT_TRUE(r.callsOf(RecordingRenderer::DrawDyn).empty());  // 0 %

    // A bar growing from the left edge along x only, half way.
    timer->setType(e2d::ProgressTimer::Type::BAR);
    timer->setMidpoint(e2d::Vec2(0, 0.5f));
    timer->setBarChangeRate(e2d::Vec2(1, 0));
    timer->setPercentage(50);
    timer->visit(&r, e2d::Mat4(), 0);
    std::vector<RecordingRenderer::Call> draws = r.callsOf(RecordingRenderer::DrawDyn);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(tex, draws[0].texture);
    EXPECT_EQ(6, draws[0].count);
    float maxX = 0, maxU = 0;
    for (const e2d::Vertex2D& v : timer->getVertices()) {
        maxX = std::max(maxX, v.position.x);
        maxU = std::max(maxU, v.uv.u);
    }
    EXPECT_FLOAT_EQ(20.0f, maxX);
    EXPECT_FLOAT_EQ(20.0f / 64.0f, maxU);

    // A quarter of a sector from twelve o'clock: the triangles cover a quarter of the area.
    timer->setType(e2d::ProgressTimer::Type::RADIAL);
    timer->setMidpoint(e2d::Vec2(0.5f, 0.5f));
    timer->setPercentage(25);
    r.clean();
    timer->visit(&r, e2d::Mat4(), 0);
    auto area = [](const std::vector<e2d::Vertex2D>& v) {
        float sum = 0;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            const e2d::Vec3 &a = v[i].position, &b = v[i + 1].position, &c = v[i + 2].position;
            sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        return sum;
    };
    EXPECT_NEAR(200.0f, area(timer->getVertices()), 0.01f);
    // Clockwise from the top: the quarter lies right of the centre.
    for (const e2d::Vertex2D& v : timer->getVertices()) EXPECT_GE(v.position.x, 20.0f - 1e-4f);
    timer->setReverseDirection(true);
    r.clean();
    timer->visit(&r, e2d::Mat4(), 0);
    for (const e2d::Vertex2D& v : timer->getVertices()) EXPECT_LE(v.position.x, 20.0f + 1e-4f);
    timer->setPercentage(100);
    r.clean();
    timer->visit(&r, e2d::Mat4(), 0);
    EXPECT_NEAR(800.0f, area(timer->getVertices()), 0.01f);
}

}  // namespace
