// The 2D sprite: its quad for a texture rectangle (trimmed, rotated, flipped, a sheet's
// mirrored frame), the material it picks for its texture's alpha kind and its effect, a custom
// material with its own block, what its draw records, who holds the alpha texture, and the
// sprite-frame cache's purge of unused frames.
#include "platform/engine2d/nodes/Sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/nodes/SpriteFrame.h"
#include "platform/engine2d/nodes/SpriteFrameCache.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "support/RecordingRenderer.h"

namespace {

using e2d::Rect;
using e2d::Size;
using e2d::Sprite;
using e2d::Vec2;

// Distinct tokens for the GUI materials: the sprite only stores and hands them on.
rt::Material* token(int i) { return reinterpret_cast<rt::Material*>(0x1000 + 0x10 * i); }

// Kept at file scope because the block hooks that SetUp installs capture nothing; SetUp resets all
// three, so counts never carry over from one test to the next.
int s_blocksMade = 0;
int s_blocksFreed = 0;
rt::Texture* s_lastMainTex = nullptr;

// Each test gets a recording device, token materials and counting block hooks. The fixture owns
// one reference to every texture made by texture(), so a test that passes one to something that
// takes a reference over must retain it first.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        rt::SetGfxDevice(&device);
        // guiMaterials() hands out a reference to shared state, so the copy has to be taken before
        // the tokens overwrite it; TearDown puts it back.
        saved = e2d::guiMaterials();
        e2d::GuiMaterials& m = e2d::guiMaterials();
        m.texture = token(1);
        m.textureAlphaTex = token(2);
        m.textureRGBAlpha = token(3);
        m.text = token(4);
        m.textureGray = token(5);
        m.textureAlphaTexGray = token(6);
        m.textureRGBAlphaGray = token(7);
        // The material passed in is ignored: it is a token, not an object, and must never be
        // dereferenced.
        m.copyPropertyBlock = [](rt::Material*) {
            ++s_blocksMade;
            return new rt::MaterialPropertyBlock();
        };
        m.setPropertyBlockMainTex = [](rt::MaterialPropertyBlock*, rt::Texture* t) { s_lastMainTex = t; };
        // Frees what copyPropertyBlock made with new, so made minus freed is the number of blocks
        // still alive.
        m.releasePropertyBlock = [](rt::MaterialPropertyBlock* b) {
            ++s_blocksFreed;
            delete b;
        };
        s_blocksMade = s_blocksFreed = 0;
        s_lastMainTex = nullptr;
    }
    void TearDown() override {
        // The order matters: clearing the pool destroys the autoreleased sprites while the
        // textures and the counting hooks are still in place, since a sprite that goes frees its
        // block through releasePropertyBlock. Only then do the textures, the saved materials and
        // the device follow.
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        for (UiTexture2D* t : textures) t->release();
        e2d::guiMaterials() = saved;
        rt::SetGfxDevice(nullptr);
    }

    // Returns a borrowed pointer: the reference from new stays with the textures list until
    // TearDown. The buffer holds four bytes a pixel, so 64 x 32 takes 8192, and the cast widens
    // the product before it is multiplied out.
    UiTexture2D* texture(int w, int h) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 200);
        auto* t = new UiTexture2D();
        EXPECT_TRUE(t->initWithData(px.data(), static_cast<ssize_t>(px.size()), UiTexture2D::PixelFormat::RGBA8888, w,
                                    h, Size(float(w), float(h))));
        textures.push_back(t);
        return t;
    }

    rt::RecordingGfxDevice device{nullptr};
    e2d::GuiMaterials saved;
    std::vector<UiTexture2D*> textures;
};

// Coordinates are fractions of the whole texture, not texels, so callers divide by its width and
// height.
void expectUv(const e2d::Vertex2D& v, float u, float vv) {
    EXPECT_FLOAT_EQ(u, v.uv.u);
    EXPECT_FLOAT_EQ(vv, v.uv.v);
}

void expectPos(const e2d::Vertex2D& v, float x, float y) {
    EXPECT_FLOAT_EQ(x, v.position.x);
    EXPECT_FLOAT_EQ(y, v.position.y);
}

TEST_F(SpriteTest, ATrimmedRectangleSitsAtItsOffsetWithTexelCoordinates) {
    UiTexture2D* t = texture(64, 32);
    Sprite* s = Sprite::createWithTexture(t, Rect(16, 8, 20, 10));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(2, s->getGUIType());
    EXPECT_EQ(Size(20, 10), s->getContentSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), s->getAnchorPoint());
    const e2d::VertexQuad& q = s->getQuad();
    expectPos(q.bl, 0, 0);
    expectPos(q.tr, 20, 10);
    // Rows run from the top: the rectangle's top is v = 8 / 32.
    expectUv(q.tl, 16 / 64.0f, 8 / 32.0f);
    // Right edge (16 + 20) / 64, bottom edge (8 + 10) / 32.
    expectUv(q.br, 36 / 64.0f, 18 / 32.0f);

    // A trimmed frame inside an untrimmed 40 x 30, moved right 3 and down 2 from the centre.
    e2d::SpriteFrame* f = e2d::SpriteFrame::createWithTexture(t, Rect(16, 8, 20, 10), false, Vec2(3, -2), Size(40, 30));
    // Replaces the bare rectangle: the content size becomes the untrimmed 40 x 30, while the quad
    // keeps the trimmed 20 x 10 and moves to the offset.
    s->setSpriteFrame(f);
    EXPECT_EQ(Size(40, 30), s->getContentSize());
    EXPECT_EQ(Vec2(13, 8), s->getOffsetPosition());  // (40-20)/2 + 3, (30-10)/2 - 2
    expectPos(s->getQuad().bl, 13, 8);
    // The offset plus the trimmed size: 13 + 20 and 8 + 10.
    expectPos(s->getQuad().tr, 33, 18);
    EXPECT_EQ(1, s->getQuadCount());
}

TEST_F(SpriteTest, RotatedMirroredAndFlippedFramesTurnTheirTextureCoordinates) {
    UiTexture2D* t = texture(100, 50);
    e2d::SpriteFramePod pod;
    pod.texture = t;
    // rect keeps the shown size even when rotated, so the stored region swaps its sides: u runs
    // from 10 to 10 + 20 = 30 and v from 5 to 5 + 30 = 35.
    pod.rect = pod.rectInPixels = Rect(10, 5, 30, 20);  // shown 30 x 20; stored 20 wide, 30 high
    pod.originalSize = Size(30, 20);
    pod.rotated = true;
    Sprite* s = Sprite::create();
    s->setSpriteFramePod(&pod);
    EXPECT_EQ(t, s->getTexture());
    const float l = 10 / 100.0f, r = 30 / 100.0f, top = 5 / 50.0f, bottom = 35 / 50.0f;
    // The picture's top runs down the stored region's right edge.
    expectUv(s->getQuad().tl, r, top);
    expectUv(s->getQuad().tr, r, bottom);
    expectUv(s->getQuad().bl, l, top);
    expectUv(s->getQuad().br, l, bottom);

    // Unrotated and mirrored: left and right change places, and so does the offset.
    pod.rotated = false;
    pod.mirrored = true;
    pod.offset = Vec2(4, 0);
    pod.originalSize = Size(40, 20);
    // The pod was changed in place, so it has to be set again for the sprite to take up the new
    // values.
    s->setSpriteFramePod(&pod);
    EXPECT_TRUE(s->isFrameMirrored());
    // Without rotation the region is 30 wide, from 10 to 40, and mirroring puts its right edge,
    // 40, on the quad's left.
    expectUv(s->getQuad().tl, 40 / 100.0f, top);
    expectUv(s->getQuad().tr, 10 / 100.0f, top);
    EXPECT_EQ(Vec2(1, 0), s->getOffsetPosition());  // (40-30)/2 - 4
    // A flip of the node's own on a mirrored frame shows it the right way round again.
    s->setFlippedX(true);
    expectUv(s->getQuad().tl, 10 / 100.0f, top);
    s->setFlippedX(false);

    // A null pod clears the texture, the size and the mirrored flag together, and a draw after
    // that records nothing.
    s->setSpriteFramePod(nullptr);
    EXPECT_EQ(nullptr, s->getTexture());
    EXPECT_EQ(Size(0, 0), s->getContentSize());
    EXPECT_FALSE(s->isFrameMirrored());
    zvtest::RecordingRenderer renderer;
    s->draw(&renderer, e2d::Mat4(), 0);
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(SpriteTest, TheMaterialFollowsTheAlphaKindTheAlphaTextureAndTheEffect) {
    struct Case {
        int kind;  // 0 plain, 1 combined, 2 separate
        bool spriteAlpha;
        int effect;
        // The number passed to token(), matching the slots filled in SetUp: 1 to 3 without grey, 5
        // to 7 with it.
        int material;
    };
    // Effect 2 picks the same material as effect 0 on a plain texture. The sprite's own alpha
    // texture turns a plain texture's choice from 1 to 2, but a combined one keeps 3.
    const Case cases[] = {
        {0, false, 0, 1}, {0, false, 1, 5}, {0, false, 2, 1}, {0, true, 0, 2}, {0, true, 1, 6},
        {1, false, 0, 3}, {1, false, 1, 7}, {1, true, 0, 3},  {2, false, 0, 2}, {2, false, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " alpha " << c.spriteAlpha << " effect " << c.effect);
        UiTexture2D* t = texture(4, 4);
        if (c.kind == 1) t->setCombineAlpha(true);
        if (c.kind == 2) {
            UiTexture2D* own = texture(4, 4);
            own->retain();  // the texture takes one over
            t->setAlphaTexture(own);
        }
        Sprite* s = Sprite::createWithTexture(t);
        // No retain is needed here, unlike for the texture above: the sprite adds a reference of
        // its own.
        if (c.spriteAlpha) s->setAlphaTexture(texture(4, 4));
        s->setEffect(c.effect);
        EXPECT_EQ(token(c.material), s->getMaterial());
    }
    // Effects outside 0-2 are kept but choose nothing; without a texture nothing is chosen.
    Sprite* s = Sprite::createWithTexture(texture(4, 4));
    s->setEffect(1);
    // Effect 1 comes first so that there is a choice to keep: 7 is stored, yet token(5) stays.
    s->setEffect(7);
    EXPECT_EQ(7, s->getEffect());
    EXPECT_EQ(token(5), s->getMaterial());
    Sprite* bare = Sprite::create();
    bare->setEffect(1);
    EXPECT_EQ(nullptr, bare->getMaterial());
    // A texture set later chooses with the stored effect.
    bare->setTexture(texture(4, 4));
    EXPECT_EQ(token(5), bare->getMaterial());
}

TEST_F(SpriteTest, ACustomMaterialKeepsItsOwnBlockWhateverTheEffect) {
    UiTexture2D* t = texture(4, 4);
    Sprite* s = Sprite::createWithTexture(t);
    // Outside the numbers SetUp uses, so it can't be mistaken for a material chosen by effect.
    rt::Material* custom = token(20);
    s->setMaterial(custom);
    EXPECT_EQ(custom, s->getMaterial());
    EXPECT_NE(0u, s->getSpriteFlags() & Sprite::FLAG_CUSTOM_MATERIAL);
    ASSERT_NE(nullptr, s->getPropertyBlock());
    EXPECT_EQ(t->getRuntimeTexture(), s_lastMainTex);
    // The effect only refreshes the block's texture.
    UiTexture2D* other = texture(4, 4);
    s->setTexture(other);
    EXPECT_EQ(custom, s->getMaterial());
    EXPECT_EQ(other->getRuntimeTexture(), s_lastMainTex);
    // A second material replaces the block.
    s->setMaterial(token(21));
    EXPECT_EQ(2, s_blocksMade);
    EXPECT_EQ(1, s_blocksFreed);
    // Null forgets the material only.
    rt::MaterialPropertyBlock* block = s->getPropertyBlock();
    // Remembered so the check below can tell the same block from a new one.
    s->setMaterial(nullptr);
    EXPECT_EQ(nullptr, s->getMaterial());
    EXPECT_EQ(block, s->getPropertyBlock());
    // Choosing an effect does not bring token(1) back once the custom material has been set to
    // null.
    s->setEffect(0);
    EXPECT_EQ(nullptr, s->getMaterial());
    // The pool holds the sprite's only reference, so this destroys it and frees the second block,
    // making two made and two freed. The sprite must not be used afterwards.
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(2, s_blocksFreed);
}

TEST_F(SpriteTest, TheDrawRecordsOneQuadWithTheBlendCodeOfItsBlendFunction) {
    UiTexture2D* t = texture(8, 8);
    Sprite* s = Sprite::createWithTexture(t);
    s->setGlobalZOrder(7);
    zvtest::RecordingRenderer renderer;
    struct Case {
        e2d::BlendFunc blend;
        int code;
    };
    // DISABLE has no code of its own and is recorded as 1, like the non-premultiplied blend.
    const Case cases[] = {{e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED, 1},
                          {e2d::BlendFunc::ALPHA_PREMULTIPLIED, 2},
                          {e2d::BlendFunc::ADDITIVE, 3},
                          {e2d::BlendFunc::DISABLE, 1}};
    for (const Case& c : cases) {
        s->setBlendFunc(c.blend);
        renderer.calls.clear();
        e2d::Mat4 m;
        m.SetTranslate(rt::Vector3f(5, 6, 0));
        s->draw(&renderer, m, 0);
        ASSERT_EQ(1u, renderer.calls.size());
        const auto& d = renderer.calls[0];
        EXPECT_EQ(c.code, d.drawFlags);
        EXPECT_EQ(t, d.texture);
        EXPECT_EQ(token(1), d.material);
        EXPECT_EQ(1, d.count);
        // The draw passes the address of the sprite's own quad rather than a copy, so the recorded
        // data is valid only while the sprite lives.
        EXPECT_EQ(&s->getQuad(), d.data);
        EXPECT_EQ(7, d.sortKey);
        // Row 0, column 3 holds the x translation, 5.
        EXPECT_FLOAT_EQ(5, d.matrix.Get(0, 3));
    }
    // A texture without premultiplied alpha blends non-premultiplied and keeps its colour.
    EXPECT_FALSE(s->isOpacityModifyRGB());
    s->setOpacity(128);
    EXPECT_EQ(255, s->getQuad().tl.colour.r);
    EXPECT_EQ(128, s->getQuad().tl.colour.a);
    // Switching the flag rewrites the quad's colour at once: full red, 255, scaled by opacity 128
    // gives 128.
    s->setOpacityModifyRGB(true);
    EXPECT_EQ(128, s->getQuad().tl.colour.r);
}

TEST_F(SpriteTest, TheAlphaTextureIsHandedToTheTextureOnceAndTakenBackAtTheEnd) {
    UiTexture2D* t = texture(8, 8);
    UiTexture2D* alpha = texture(8, 8);  // the test's reference
    Sprite* s = Sprite::createWithTexture(t);
    // With this extra reference the sprite goes only after both the release and the pool's
    // clearing below, so the test decides when it ends.
    s->retain();
    s->setAlphaTexture(alpha);
    EXPECT_EQ(token(2), s->getMaterial());
    EXPECT_EQ(2u, alpha->getReferenceCount());
    zvtest::RecordingRenderer renderer;
    // The first draw hands the alpha texture on, raising the count from 2 to 3; the two after it
    // must add nothing.
    for (int i = 0; i < 3; ++i) s->draw(&renderer, e2d::Mat4(), 0);
    EXPECT_EQ(alpha, t->getAlphaTexture());
    EXPECT_EQ(3u, alpha->getReferenceCount());  // the sprite's, the texture's and the test's
    s->release();
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(nullptr, t->getAlphaTexture());
    // Both the sprite's and the texture's references are gone, which leaves the one TearDown
    // releases.
    EXPECT_EQ(1u, alpha->getReferenceCount());

    // A texture's own alpha texture (a sheet's) is not the sprite's to take away.
    UiTexture2D* sheet = texture(8, 8);
    UiTexture2D* own = texture(8, 8);
    own->retain();
    sheet->setAlphaTexture(own);
    Sprite* other = Sprite::createWithTexture(sheet);
    other->setAlphaTexture(texture(8, 8));
    // Destroys the second sprite, whose end must leave the sheet's own alpha texture in place.
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(own, sheet->getAlphaTexture());
}

TEST_F(SpriteTest, ANullTextureStaysNullAndTheBoundBoxStartsAtTheOffset) {
    UiTexture2D* t = texture(16, 16);
    e2d::SpriteFrame* f = e2d::SpriteFrame::createWithTexture(t, Rect(0, 0, 8, 8), false, Vec2(1, 1), Size(12, 12));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    ASSERT_NE(nullptr, s);
    // The origin is the offset, (12 - 8) / 2 + 1 = 3 on each axis, but the size is the untrimmed
    // 12 x 12.
    EXPECT_EQ(Rect(3, 3, 12, 12), s->getLocalRect());
    s->setTexture(nullptr);
    EXPECT_EQ(nullptr, s->getTexture());
    // A null frame or a missing picture gives no sprite at all, not an empty one, so callers have
    // to check the result.
    EXPECT_EQ(nullptr, Sprite::createWithSpriteFrame(nullptr));
    EXPECT_EQ(nullptr, Sprite::create("no/such/picture.png"));
}

TEST_F(SpriteTest, PurgingCachedDataDropsTheFramesOnlyTheCacheHolds) {
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLView* view = e2d::GLView::create("game");
    view->setFrameSize(64, 64);
    director->setOpenGLView(view);
    UiTexture2D* t = texture(16, 16);
    e2d::SpriteFrameCache* cache = e2d::SpriteFrameCache::getInstance();
    cache->addSpriteFrame(e2d::SpriteFrame::createWithTexture(t, Rect(0, 0, 8, 8)), "free");
    cache->addSpriteFrame(e2d::SpriteFrame::createWithTexture(t, Rect(8, 8, 8, 8)), "shown");
    Sprite* s = Sprite::createWithSpriteFrameName("shown");
    ASSERT_NE(nullptr, s);
    // Keeps the sprite, and through it the "shown" frame, alive when the pool is cleared next.
    s->retain();
    // Needed before the purge: the pool's pending references would otherwise make both frames look
    // used.
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(2u, cache->size());
    director->purgeCachedData();
    EXPECT_EQ(1u, cache->size());
    EXPECT_NE(nullptr, cache->getSpriteFrameByName("shown"));
    // Cleared so that the message checked below can only come from the lookup of "free".
    android::clearLog();
    EXPECT_EQ(nullptr, cache->getSpriteFrameByName("free"));
    EXPECT_TRUE(android::logContains("Frame 'free' not found"));
    s->release();
}

}  // namespace
