// Art-font labels and their batch node: glyph naming, widths and alignment, the quads and
// texture coordinates they build, colours, materials by alpha kind, what they draw and when,
// and the batch node that hands its sheet to the labels added to it.
#include "ui2d/artfont/LabelArtFont.h"

#include <gtest/gtest.h>

#include "platform/engine2d/nodes/Layer.h"
#include "support/ZspriteFixture.h"
#include "ui2d/artfont/ArtFontBatchNode.h"

namespace {

using zspritefile::Animation1;
using zspritefile::Rgba;
using zvtest::RecordingRenderer;
using zvtest::RecordingUser;

// A glyph of the sheet: an animation of one frame at texel (x, y) of a 128 x 64 image.
Animation1 glyph(const std::string& name, int x, int y, int16_t w, int16_t h, int16_t untrimmedW, int16_t untrimmedH,
                 float ox = 0, float oy = 0, bool rotated = false) {
    Animation1 a;
    a.name = name;
    zspritefile::Frame1 f;
    // The origin is stored as a fraction of the image while the size stays in texels, so x 32
    // becomes 0.25. The divisors must match the 128 x 64 image that fontSheet() makes.
    f.fx = x / 128.0f;
    f.fy = y / 64.0f;
    f.width = w;
    f.height = h;
    // The untrimmed size is what the layout advances by; the trimmed one is what gets drawn. num_3
    // is drawn 18 wide but takes up 20.
    f.hasUntrimmed = true;
    f.untrimmedWidth = untrimmedW;
    f.untrimmedHeight = untrimmedH;
    f.offsetX = ox;
    f.offsetY = oy;
    f.rotated = rotated;
    a.frames = {f};
    return a;
}

// Returns the bytes of a complete sheet file. The flag swaps the plain image for a compressed one
// marked as carrying its own alpha, which TheMaterialFollowsTheSheetsAlphaKind needs; the glyphs
// are the same in both.
zspritefile::Bytes fontSheet(bool combinedEtc = false) {
    zspritefile::Sheet1 s;
    s.combinedAlpha = combinedEtc;
    s.images.push_back({combinedEtc ? zspritefile::pkm(128, 64) : zspritefile::tgaFilled(128, 64, Rgba{1, 2, 3, 255}), {}});
    s.animations = {glyph("num_3", 0, 0, 18, 20, 20, 20, 1, -1), glyph("num_0", 32, 0, 20, 25, 20, 25),
                    glyph("num_5", 64, 0, 20, 10, 20, 10, 0, 2), glyph("rot", 96, 8, 12, 6, 12, 6, 0, 0, true),
                    glyph("coin", 0, 32, 30, 30, 30, 30)};
    return zspritefile::writeFormat1(s);
}

// Flattens the label's glyph list to plain strings, so that a test can compare content and order
// in one step.
std::vector<std::string> names(const LabelArtFont* l) {
    std::vector<std::string> out;
    for (const LabelArtFont::ImageName& n : l->getImageNames()) out.push_back(n.name);
    return out;
}

// Gives each test a font sheet that is already loaded, plus a renderer that records what is drawn.
// The base is set up first and torn down last, so the sheet is released while what the base
// provides still exists.
class LabelArtFontTest : public zvtest::ZspriteFixture {
protected:
    void SetUp() override {
        zvtest::ZspriteFixture::SetUp();
        RecordingUser user;
        sheet = present("font.zsprite", fontSheet(), &user);
        ASSERT_EQ(kResStateReady, sheet->GetLoadState());
        // The user passed to present() ends with this function, so the fixture takes its own
        // reference to the sheet and gives it back in TearDown.
        sheet->retain();
    }
    void TearDown() override {
        sheet->release();
        zvtest::ZspriteFixture::TearDown();
    }
    // A label on the font sheet, told of it.
    LabelArtFont* label() {
        LabelArtFont* l = LabelArtFont::createWithSpriteFile("font.zsprite");
        // Even for a sheet that is already loaded, the label is told through the manager's update,
        // so tests call this before they rely on IsLoaded().
        manager->update(0.0f);
        // An ASSERT macro would not compile here, since those need a function that returns void.
        EXPECT_TRUE(l->IsLoaded());
        return l;
    }
    // Held by one reference from SetUp to TearDown; tests also compare it with a label's sheet to
    // see that the same object is shared.
    UiResZsprite* sheet = nullptr;
    // Calls pile up over a test, so a test that counts one step's calls clears the list first.
    RecordingRenderer renderer;
};

TEST_F(LabelArtFontTest, GlyphNamesComeFromThePrefixAndTheContent) {
    LabelArtFont* l = LabelArtFont::create();
    EXPECT_EQ(17, l->getGUIType());
    l->setFontPrefix("num_");
    l->setContentString("305");
    EXPECT_EQ((std::vector<std::string>{"num_3", "num_0", "num_5"}), names(l));
    // A new prefix renames the glyphs made from the content string, so "305" turns from num_3,
    // num_0, num_5 into the big_ names without being set again.
    l->setFontPrefix("big_");
    EXPECT_EQ((std::vector<std::string>{"big_3", "big_0", "big_5"}), names(l));
    // With one argument the text is a whole glyph name; with a prefix as well, each character
    // becomes a glyph, so "12" and "s_" add s_1 and s_2.
    l->addContent("coin");
    l->addContent("12", "s_");
    EXPECT_EQ((std::vector<std::string>{"big_3", "big_0", "big_5", "coin", "s_1", "s_2"}), names(l));
    EXPECT_EQ("305", l->getContentString());
    EXPECT_EQ("big_", l->getFontPrefix());
    // A null in either argument adds nothing, so the list stays at its six names.
    l->addContent(nullptr);
    l->addContent(nullptr, "x");
    l->addContent("1", nullptr);
    EXPECT_EQ(6u, l->getImageNames().size());
    // A glyph name keeps at most 63 characters: of the 70 given here the last 7 are dropped.
    l->addContent(std::string(70, 'n').c_str());
    EXPECT_EQ(std::string(63, 'n'), names(l).back());
    // Null clears the whole list, including the names that came through addContent.
    l->setContentString(nullptr);
    EXPECT_TRUE(l->getImageNames().empty());
    EXPECT_EQ(0, l->getQuadCount());
}

TEST_F(LabelArtFontTest, WidthsSpacingAndTheQuadsOfEachGlyph) {
    LabelArtFont* l = label();
    l->setFontPrefix("num_");
    l->setContentString("3x05");  // num_x is not in the sheet: no quad, no width
    l->setHorzSpace(2);
    l->setAlignType(LabelArtFont::kAlignCenter);
    l->setColor(e2d::Color3B(200, 100, 50));
    l->setOpacity(128);
    l->BuildVertices();
    EXPECT_FALSE(l->isRebuildPending());
    // Untrimmed widths 20 each plus the spacing after every glyph; the tallest line.
    EXPECT_EQ(e2d::Size(66, 25), l->getContentSize());
    EXPECT_EQ(e2d::Vec2(33, 12), l->getAnchorPointInPoints());  // truncated 12.5
    EXPECT_EQ(e2d::Rect(0, 0, 66, 25), l->getTextureRect());
    // Stops the test here on a wrong count, because the loop below indexes three quads.
    ASSERT_EQ(3u, l->getQuads().size());
    const float W = 128, H = 64;
    struct Expect {
        float left, right, bottom, top;
        float u0, v0, u1, v1;  // top-left and bottom-right texture coordinates
    };
    // Each glyph starts where the last one's untrimmed width and spacing end, at x 0, 22 and 44.
    // The right edge uses the trimmed width: num_3 starts at 1 and ends at 1 + 18 = 19. Positions
    // grow upwards while v grows downwards, so the top vertices take v0.
    const Expect want[] = {
        {1, 19, 1, 21, 0 / W, 0 / H, 18 / W, 20 / H},       // num_3: x 0 + offset 1; bottom trunc(2.5) - 1
        {22, 42, 0, 25, 32 / W, 0 / H, 52 / W, 25 / H},     // num_0 at x 22
        {44, 64, 9, 19, 64 / W, 0 / H, 84 / W, 10 / H},     // num_5: 10 high in 25: bottom 7 + 2
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const e2d::VertexQuad& q = l->getQuads()[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(want[i].left, q.tl.position.x);
        EXPECT_FLOAT_EQ(want[i].left, q.bl.position.x);
        EXPECT_FLOAT_EQ(want[i].right, q.tr.position.x);
        EXPECT_FLOAT_EQ(want[i].bottom, q.bl.position.y);
        EXPECT_FLOAT_EQ(want[i].top, q.tl.position.y);
        EXPECT_FLOAT_EQ(want[i].bottom, q.br.position.y);
        EXPECT_FLOAT_EQ(want[i].u0, q.tl.uv.u);
        EXPECT_FLOAT_EQ(want[i].v0, q.tl.uv.v);
        EXPECT_FLOAT_EQ(want[i].u0, q.bl.uv.u);
        EXPECT_FLOAT_EQ(want[i].v1, q.bl.uv.v);
        EXPECT_FLOAT_EQ(want[i].u1, q.br.uv.u);
        EXPECT_FLOAT_EQ(want[i].v1, q.br.uv.v);
        EXPECT_EQ(e2d::Color4B(200, 100, 50, 128), q.tl.colour);  // no opacity in the colour
    }
    // Spacing already stored: nothing to rebuild.
    l->setHorzSpace(2);
    EXPECT_FALSE(l->isRebuildPending());
    // A value that differs from the stored one only marks the label; the quads wait for the next
    // build.
    l->setHorzSpace(3);
    EXPECT_TRUE(l->isRebuildPending());
}

// The glyph is 12 x 6 on screen but fills 6 x 12 texels of the sheet, from (96, 8) to (102, 20).
// Its top-left vertex therefore reads the region's top-right corner, and its bottom-left vertex
// the top-left corner.
TEST_F(LabelArtFontTest, ARotatedGlyphTakesItsRegionTurned) {
    LabelArtFont* l = label();
    l->addContent("rot");
    l->BuildVertices();
    ASSERT_EQ(1u, l->getQuads().size());
    const e2d::VertexQuad& q = l->getQuads()[0];
    const float W = 128, H = 64, fx = 96, fy = 8, fw = 12, fh = 6;
    EXPECT_FLOAT_EQ((fx + fh) / W, q.tl.uv.u);
    EXPECT_FLOAT_EQ(fy / H, q.tl.uv.v);
    EXPECT_FLOAT_EQ(fx / W, q.bl.uv.u);
    EXPECT_FLOAT_EQ(fy / H, q.bl.uv.v);
    EXPECT_FLOAT_EQ((fx + fh) / W, q.tr.uv.u);
    EXPECT_FLOAT_EQ((fy + fw) / H, q.tr.uv.v);
    EXPECT_FLOAT_EQ(fx / W, q.br.uv.u);
    EXPECT_FLOAT_EQ((fy + fw) / H, q.br.uv.v);
    // Only the texture coordinates turn; the quad keeps its upright width of 12.
    EXPECT_FLOAT_EQ(12, q.tr.position.x);
}

TEST_F(LabelArtFontTest, AlignmentsSetTheAnchorPointAndTheTop) {
    struct Case {
        int type;
        e2d::Vec2 anchor;
        float top;  // for a line 25 high
    };
    // The top follows from the anchor as the line height times (1 - anchor y), truncated: 25 x 0.5
    // = 12.5 gives 12, anchor y 1 gives 0 and anchor y 0 gives 25.
    const Case cases[] = {{0, {0.5f, 1}, 0}, {1, {0.5f, 0.5f}, 12}, {2, {0.5f, 0}, 25}, {3, {1, 0.5f}, 12}, {4, {0, 0.5f}, 12}};
    LabelArtFont* l = LabelArtFont::create();
    EXPECT_EQ(2, l->getAlignType());
    for (const Case& c : cases) {
        l->setAlignType(c.type);
        EXPECT_EQ(c.anchor, l->getAnchorPoint()) << c.type;
        EXPECT_FLOAT_EQ(c.top, l->GetTop(25)) << c.type;
    }
    // A type outside the table leaves the anchor of type 4 in place, yet the top changes from 12
    // to 0, so GetTop() no longer treats the label as type 4.
    l->setAlignType(9);
    EXPECT_EQ(e2d::Vec2(0, 0.5f), l->getAnchorPoint());  // unchanged
    EXPECT_FLOAT_EQ(0, l->GetTop(25));
}

TEST_F(LabelArtFontTest, ColourChangesReachEveryVertex) {
    LabelArtFont* l = label();
    EXPECT_FALSE(l->isOpacityModifyRGB());
    EXPECT_EQ(e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED, l->getBlendFunc());
    l->setContentString("coin");  // four glyphs of which none exist
    l->addContent("coin");
    l->BuildVertices();
    ASSERT_EQ(1u, l->getQuads().size());
    // The quads are already built: colour and opacity are written straight into their vertices,
    // with no further BuildVertices().
    l->setColor(e2d::Color3B(10, 20, 30));
    EXPECT_EQ(e2d::Color4B(10, 20, 30, 255), l->getQuads()[0].br.colour);
    l->setOpacity(100);
    EXPECT_EQ(e2d::Color4B(10, 20, 30, 100), l->getQuads()[0].tr.colour);
    l->setOpacityModifyRGB(true);
    // With this mode on, each channel is scaled by opacity / 255 and truncated: 10 x 100 / 255 =
    // 3.9 gives 3, 20 gives 7 and 30 gives 11.
    EXPECT_EQ(e2d::Color4B(3, 7, 11, 100), l->getQuads()[0].tl.colour);
    EXPECT_TRUE(l->isDirty());
}

TEST_F(LabelArtFontTest, TheMaterialFollowsTheSheetsAlphaKind) {
    EXPECT_EQ(gGUITextureMat, label()->getMaterial());
    e2d::Image::setDeviceFormats(uint64_t(1) << 34);  // ETC taken as it is, carrying its alpha
    RecordingUser user;
    UiResZsprite* etc = present("font_etc.zsprite", fontSheet(true), &user);
    ASSERT_EQ(UiTexture2D::kAlphaCombined, etc->GetFirstTexture2D()->getAlphaKind());
    LabelArtFont* combined = LabelArtFont::createWithSpriteFile("font_etc.zsprite");
    manager->update(0.0f);
    EXPECT_EQ(gGUITextureRGBAlphaMat, combined->getMaterial());
    UiTexture2D* own = new UiTexture2D();
    etc->GetFirstTexture2D()->setAlphaTexture(own);
    // Setting the resource makes the label choose its material again, now that the texture has a
    // separate alpha texture.
    combined->setResource(etc, nullptr);
    EXPECT_EQ(gGUITextureAlphaTexMat, combined->getMaterial());
}

TEST_F(LabelArtFontTest, ItDrawsItsQuadsInOneCallOnceTheSheetIsThere) {
    file("late.zsprite", fontSheet());
    LabelArtFont* l = LabelArtFont::createWithSpriteFile("late.zsprite");
    // The test keeps its own reference while frames are pumped; the release at the end balances
    // it.
    l->retain();
    l->setFontPrefix("num_");
    l->setContentString("30");
    l->setGlobalZOrder(4);
    e2d::LayerColor* child = e2d::LayerColor::create(e2d::Color4B(1, 2, 3, 4), 5, 5);
    l->addChild(child);
    const e2d::Mat4 identity;
    l->visit(&renderer, identity, 0);
    EXPECT_TRUE(renderer.calls.empty());  // not loaded: nothing, the children neither
    EXPECT_TRUE(l->isRebuildPending());
    ASSERT_TRUE(pumpUntil([l] { return l->IsLoaded(); }));
    // The request id returns to zero once the load has finished.
    EXPECT_EQ(0u, l->getLoadRequestId());
    l->visit(&renderer, identity, 0);
    std::vector<RecordingRenderer::Call> draws = renderer.callsOf(RecordingRenderer::Draw);
    ASSERT_EQ(2u, draws.size());  // the label, then its child
    // Two glyphs make two quads, sent together in one draw call.
    EXPECT_EQ(2, draws[0].count);
    EXPECT_EQ(l->getQuadPtr(), draws[0].data);
    EXPECT_EQ(l->getSheet()->GetFirstTexture2D(), draws[0].texture);
    EXPECT_EQ(gGUITextureMat, draws[0].material);
    EXPECT_EQ(1, draws[0].drawFlags);
    // The sort key is the global z order set above.
    EXPECT_EQ(4, draws[0].sortKey);
    struct Case {
        e2d::BlendFunc blend;
        int code;
    };
    // The default blend was drawn with flag 1 above; additive gives 3, and the other two share 2.
    for (const Case& c : {Case{e2d::BlendFunc::ADDITIVE, 3}, Case{e2d::BlendFunc::ALPHA_PREMULTIPLIED, 2},
                          Case{e2d::BlendFunc::DISABLE, 2}}) {
        l->setBlendFunc(c.blend);
        renderer.calls.clear();
        // Calls draw() rather than visit(), so the child adds no call and exactly one is expected.
        l->draw(&renderer, identity, 0);
        ASSERT_EQ(1u, renderer.calls.size());
        EXPECT_EQ(c.code, renderer.calls[0].drawFlags);
    }
    // Emptied: nothing drawn, no quads rebuilt.
    l->clearContent();
    renderer.calls.clear();
    l->visit(&renderer, identity, 0);
    // No calls at all means that the child is skipped too when its label has no content.
    EXPECT_TRUE(renderer.calls.empty());
    l->release();
}

TEST_F(LabelArtFontTest, AnotherSheetCancelsThePendingOne) {
    file("slow.zsprite", fontSheet());
    LabelArtFont* l = LabelArtFont::createWithSpriteFile("slow.zsprite");
    l->retain();
    UiResZsprite* slow = l->getSheet();
    ASSERT_NE(nullptr, slow);
    // The waiting label is the sheet's only listener. Switching sheets must bring this to zero, or
    // the late load would still reach a label that has moved on.
    EXPECT_EQ(1u, slow->GetLoadedListnerCount());
    l->initWithSpriteFile("font.zsprite");
    EXPECT_EQ(0u, slow->GetLoadedListnerCount());
    EXPECT_STREQ("font.zsprite", l->getResourceName());
    // font.zsprite was loaded in SetUp, so one update is enough and no pumping is needed.
    manager->update(0.0f);
    EXPECT_TRUE(l->IsLoaded());
    EXPECT_EQ(sheet, l->getSheet());
    l->release();
}

TEST_F(LabelArtFontTest, TheBatchNodeHandsItsSheetToTheLabelsAddedToIt) {
    file("batch.zsprite", fontSheet());
    ArtFontBatchNode* batch = ArtFontBatchNode::createWithSpriteFile("batch.zsprite");
    batch->retain();
    EXPECT_EQ(24, batch->getGUIType());
    LabelArtFont* early = LabelArtFont::create();
    batch->addChild(early);
    EXPECT_EQ(0u, batch->getChildrenCount());  // still loading: refused, not retained
    EXPECT_EQ(1u, early->getReferenceCount());
    ASSERT_TRUE(pumpUntil([batch] { return batch->getSheet()->GetLoadState() == kResStateReady; }));

    LabelArtFont* plain = LabelArtFont::create();
    plain->setFontPrefix("num_");
    plain->setContentString("5");
    // Counted before the add, so that the check below sees exactly the one reference the new label
    // takes.
    const int sheetRefs = batch->getSheet()->getReferenceCount();
    batch->addChild(plain, 5);
    ASSERT_EQ(1u, batch->getChildrenCount());
    EXPECT_TRUE(plain->IsLoaded());  // it took the batch node's sheet
    EXPECT_EQ(batch->getSheet(), plain->getSheet());
    EXPECT_EQ(sheetRefs + 1, batch->getSheet()->getReferenceCount());
    EXPECT_EQ(gGUITextureMat, plain->getMaterial());
    LabelArtFont* own = label();
    batch->addChild(own, -3);
    EXPECT_EQ(sheet, own->getSheet());  // a label's own sheet stays

    // Empties the log so that the messages below can only come from the calls that follow. The
    // null child, the plain node and the null resource are each refused with a message.
    android::clearLog();
    batch->addChild(nullptr);
    EXPECT_TRUE(android::logContains("child should not be null"));
    e2d::Node* node = e2d::Node::create();
    batch->addChild(node, 0, 7);
    EXPECT_TRUE(android::logContains("UiSpriteBatchNode only supports UiLabelArtFont as children"));
    EXPECT_EQ(2u, batch->getChildrenCount());
    batch->setResource(nullptr, nullptr);
    EXPECT_TRUE(android::logContains("resource should not be null"));

    // Children keep the order they came in, whatever their z order.
    batch->sortAllChildren();
    // Sorting by z order would put `own` (-3) ahead of `plain` (5); the order of adding keeps
    // `plain` first.
    EXPECT_EQ(plain, batch->getChildren()[0]);
    e2d::Mat4 identity;
    batch->visit(&renderer, identity, 0);
    std::vector<RecordingRenderer::Call> draws = renderer.callsOf(RecordingRenderer::Draw);
    ASSERT_EQ(1u, draws.size());  // `own` has no content
    EXPECT_EQ(plain->getQuadPtr(), draws[0].data);

    // The batch node's own finished load reaches every child again.
    plain->setOpacityModifyRGB(true);
    batch->setResource(batch->getSheet(), nullptr);
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    batch->release();
}

TEST_F(LabelArtFontTest, AFailedSheetLeavesTheLabelEmptyAndTheBatchNodeRefusesChildren) {
    RecordingUser user;
    present("bad.zsprite", zspritefile::Bytes{'T', 'N', 'E', 'S', 0}, &user);
    LabelArtFont* l = LabelArtFont::createWithSpriteFile("bad.zsprite");
    l->setContentString("3");
    ArtFontBatchNode* batch = ArtFontBatchNode::createWithSpriteFile("bad.zsprite");
    // Delivers the outcome of the load; after a failure the label stays unloaded and a visit draws
    // nothing, even with content set.
    manager->update(0.0f);
    EXPECT_FALSE(l->IsLoaded());
    l->visit(&renderer, e2d::Mat4(), 0);
    EXPECT_TRUE(renderer.calls.empty());
    // A failed sheet never becomes ready, so the child is refused just as it is while a sheet is
    // still loading.
    batch->addChild(LabelArtFont::create());
    EXPECT_EQ(0u, batch->getChildrenCount());
}

}  // namespace
