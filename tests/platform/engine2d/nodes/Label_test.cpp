// The 2D label over FreeType: how many bytes of a text fit a width (on Debian's DejaVu Sans,
// measured here through FreeType itself), characters without glyphs, the four effects as
// state, what a label records (shadow or outline copies first, then the text, at its z + 50),
// copies that follow the text, the default font found through the file utilities, and a
// font file FreeType refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/fonts/Utf8.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "support/FontProbe.h"
#include "support/RecordingRenderer.h"
#include "support/TestFiles.h"

namespace {

using zvtest::RecordingRenderer;

// Checks the 2D label by measuring the same font file through a FreeType probe and comparing the
// label's fitted byte counts, quads and recorded draws with those figures. The fixture makes that
// file the process-wide atlas font, so the font names handed to the labels do not matter to the
// layout. Layout is lazy: a test calls updateContent or visits the label with a recording renderer
// before it reads atlases or quads. Effect copies sit in shadow atlases of their own, and stateOf
// turns them into a count per glyph. The last test leaves the label aside and checks the UTF-8
// decoder.
const std::string kDejaVu = testfont::fontPath("DejaVuSans.ttf");

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        // The probes in these tests open the same file, so their advances and bitmaps are the
        // expected values to the pixel. With another default font the expected widths would no
        // longer match.
        e2d::Label::setDefaultAtlasFont(kDejaVu);
        // A token material, so draws can be told to use the text material.
        e2d::guiMaterials().text = reinterpret_cast<rt::Material*>(0x7e47);
    }
    void TearDown() override {
        e2d::guiMaterials().text = nullptr;
        // The pool goes first because it holds the labels made by the create calls, and a label
        // holds its atlas. Emptying it lets the labels die while the atlas cache and the Director
        // still exist.
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::FontAtlasCache::purgeCachedData();
        // The default font is static state of the label class and outlives the fixture, so it is
        // put back for tests that come later in the same process.
        e2d::Label::setDefaultAtlasFont(e2d::Label::kDefaultFontFile);
        e2d::Director::destroyInstance();
    }

    // Hands out the atlas's own buffer, not a copy, so the drawing test can compare this address
    // with the data pointer of a recorded draw.
    static const e2d::VertexQuad* quadsOf(const e2d::TextureAtlas* a) { return a->getQuads(); }
};

// ---- getFitText --------------------------------------------------------------------------

TEST_F(LabelTest, GetFitTextCutsAtTheOverflowingCharacterOrAfterTheLastBlank) {
    // Opened at 20, the size passed to getFitText below. At a content scale of 1 the probe's
    // advances and maxWidth are then in the same unit, so widths can be written as sums of A, S
    // and E.
    testfont::Probe font(kDejaVu, 20);
    ASSERT_TRUE(font.ok());
    const int A = font.advance(U'a'), S = font.advance(U' '), E = font.advance(U'\u00e9');
    ASSERT_GT(A, 0);
    ASSERT_GT(S, 0);
    ASSERT_GT(E, 0);
    // The "no glyph" row counts on this. If the font had the character, it would take up width and
    // the expected byte count would be wrong.
    ASSERT_FALSE(font.has(U'\u4e2d'));  // DejaVu Sans has no CJK

    struct Case {
        const char* what;
        std::string text;
        int maxWidth;
        // Bytes of UTF-8, not characters: three two-byte letters that fit give 6.
        int bytes;
    };
    // Traced for "after the blank": 6 x A + S holds "aaaa aa", 7 bytes, and the next letter
    // overflows. The piece after the blank has 2 bytes, more than one and fewer than the 4 before
    // it, so the cut moves back to just after the blank, at 5. In "one byte after" that piece has
    // a single byte, so the cut stays at the overflowing letter, at 6. In "no glyph" the two
    // three-byte characters add no width, so 1 + 3 + 3 + 1 = 8 bytes fit into 2 x A.
    const Case cases[] = {
        {"fits exactly", "aaaa", 4 * A, 4},
        {"one short", "aaaaaaaaaa", 5 * A - 1, 4},
        {"exactly four", "aaaaaaaaaa", 4 * A, 4},
        // The part after the blank ("aa", 2 bytes) is shorter than the part before ("aaaa").
        {"after the blank", "aaaa aaaaaaaa", 6 * A + S, 5},
        // After the blank "aaa" is not shorter than "aa": the cut is at the character.
        {"after part not shorter", "aa aaaaaaa", 5 * A + S, 6},
        // The blank is the second byte: not more than one byte into the text.
        {"blank too early", "a aaaaaaa", 4 * A + S, 5},
        // One byte after the blank is not more than one.
        {"one byte after", "aaaa aaaaa", 5 * A + S, 6},
        {"two-byte characters", "\u00e9\u00e9\u00e9\u00e9\u00e9", 3 * E, 6},
        {"between two-byte ones", "\u00e9\u00e9\u00e9\u00e9\u00e9", 3 * E + E / 2, 6},
        // Characters without a glyph take no room.
        {"no glyph", "a\u4e2d\u6587a", 2 * A, 8},
        {"everything fits", "aa aa", 100 * A, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bytes, e2d::Label::getFitText(c.text, c.maxWidth, "ignored", 20));
    }
}

// Both ends of the ranges are pinned: size 0 and 129 give 0 while 1 and 128 work, and width 1
// gives 0 while 2 works. A refusal returns the same 0 as an empty text, so a caller can't tell the
// two apart.
TEST_F(LabelTest, GetFitTextRefusesSizesAndWidthsOutsideItsRange) {
    EXPECT_EQ(0, e2d::Label::getFitText("aaaa", 100, "", 0));
    EXPECT_EQ(0, e2d::Label::getFitText("aaaa", 100, "", 129));
    EXPECT_EQ(0, e2d::Label::getFitText("aaaa", 1, "", 20));
    EXPECT_EQ(0, e2d::Label::getFitText("", 100, "", 20));
    EXPECT_EQ(4, e2d::Label::getFitText("aaaa", 1000, "", 128));
    EXPECT_GT(e2d::Label::getFitText("aaaa", 2, "", 1), 0);  // size 1 is allowed
}

TEST_F(LabelTest, GetFitTextMeasuresSmallSizesTheWayTheLabelRasterisesThemUnderAContentScale) {
    // With a content scale factor of 2, sizes 12 to 24 are rasterised at 24 x 2 pixels and the
    // width is scaled alike (24 / size x 2).
    e2d::Director::getInstance()->setContentScaleFactor(2.0f);
    testfont::Probe big(kDejaVu, 48);
    const int A48 = big.advance(U'a');
    // maxWidth A48 is 4 x A48 pixels of the 48-pixel rasterisation at size 12.
    EXPECT_EQ(4, e2d::Label::getFitText("aaaaaaaa", A48, "", 12));
    // Worked out: 24 / 12 x 2 = 4. Size 30 is above 24 and size 10 is below 12, so both get only
    // the content scale of 2.
    EXPECT_FLOAT_EQ(4.0f, e2d::Label::pixelsPerPoint(12));
    EXPECT_FLOAT_EQ(2.0f, e2d::Label::pixelsPerPoint(30));
    EXPECT_FLOAT_EQ(2.0f, e2d::Label::pixelsPerPoint(10));  // below 24 / 2: its own size
    e2d::Director::getInstance()->setContentScaleFactor(1.0f);
    // With a content scale of 1, size 12 is rasterised at 12 and not raised to 24.
    EXPECT_FLOAT_EQ(1.0f, e2d::Label::pixelsPerPoint(12));
}

// ---- glyphs --------------------------------------------------------------------------------

TEST_F(LabelTest, HaveInvalidCharTellsOfCharactersTheFontHasNoGlyphFor) {
    e2d::Label* label = e2d::Label::createWithTTF("Hello, world\nagain", "any.ttf", 20);
    // The line break in the text has no glyph to draw, yet it must not count as an invalid
    // character.
    EXPECT_FALSE(label->haveInvalidChar());
    EXPECT_EQ(2, label->getStringNumLines());
    label->setString("Hello \u4e2d");
    EXPECT_TRUE(label->haveInvalidChar());
    label->setString("");
    EXPECT_FALSE(label->haveInvalidChar());
    // A broken byte sequence reads as one replacement character.
    label->setString("a\xff" "b");
    // The three are a, the replacement character and b. The literal is written in two pieces
    // because a hex escape takes in as many hex digits as follow, and b is one.
    EXPECT_EQ(3, label->getStringLength());
    // The expected value is asked of the font, so the check holds whether or not the installed
    // version has a glyph for the replacement character.
    EXPECT_EQ(!testfont::Probe(kDejaVu, 20).has(0xFFFD), label->haveInvalidChar());
}

TEST_F(LabelTest, TheDefaultFontIsThePackagesFileFoundThroughTheFileUtilities) {
    // The package's "assets/fonts/DroidSansFallback.ttf" is Debian's font on this desktop.
    e2d::FileUtils::getInstance()->addSearchPath(std::string(ZV_BINARY_DIR) + "/desktop-assets/");
    e2d::Label::setDefaultAtlasFont(e2d::Label::kDefaultFontFile);
    // The stored path stays relative. Only the search path added above lets the file utilities
    // turn it into a real file when the font is loaded.
    EXPECT_EQ("assets/fonts/DroidSansFallback.ttf", e2d::Label::getDefaultAtlasFont().fontFilePath);
    e2d::Label* label = e2d::Label::createWithSystemFont("\u4f60\u597d", "Helvetica", 24);
    EXPECT_FALSE(label->haveInvalidChar());
    EXPECT_EQ("assets/fonts/DroidSansFallback.ttf", label->getTTFConfig().fontFilePath);
    EXPECT_EQ(24.0f, label->getTTFConfig().fontSize);
    // The system font name is kept for the getter alone; the file in the TTF config is still the
    // default one.
    EXPECT_EQ("Helvetica", label->getSystemFontName());
    ASSERT_NE(nullptr, label->getFontAtlas());
    EXPECT_GT(label->getContentSize().width, 0.0f);
    // Debian's fallback font is one of CJK glyphs: it has no Latin letters.
    label->setString("\u4f60\u597d, world");
    EXPECT_TRUE(label->haveInvalidChar());
    // The fixture does not reset the file utilities, so the desktop search path is dropped here
    // before it can reach another test.
    e2d::FileUtils::destroyInstance();
}

TEST_F(LabelTest, SizesOfOneFontFileShareItsBytesReadOnce) {
    // The count has to come out as exactly one, so the font must not be cached from an earlier
    // test either. The purge in TearDown sees to that.
    e2d::FileUtils::resetReadCount();
    e2d::Label* small = e2d::Label::createWithTTF("a", "", 12);
    e2d::Label* big = e2d::Label::createWithTTF("a", "", 40);
    small->updateContent();
    big->updateContent();
    // The size is part of what tells atlases apart: 12 and 40 get one each, although both are
    // built from the same bytes in memory.
    EXPECT_NE(small->getFontAtlas(), big->getFontAtlas());
    EXPECT_EQ(1u, e2d::FileUtils::getReadCount());
}

TEST_F(LabelTest, AFontFileFreeTypeRefusesFailsCleanlyWithALogLine) {
    testfiles::TempDir tmp;
    const std::string bad = tmp / "bad.ttf";
    ASSERT_TRUE(testfiles::writeFileText(bad, "this is not a font, only text that claims the name"));
    e2d::Label::setDefaultAtlasFont(bad);
    e2d::Label* label = e2d::Label::createWithTTF("abc", "", 20);
    RecordingRenderer r;
    label->visit(&r, e2d::Mat4(), 0);
    EXPECT_TRUE(r.callsOf(RecordingRenderer::Draw).empty());
    EXPECT_EQ(nullptr, label->getFontAtlas());
    EXPECT_TRUE(android::logContains("is no font FreeType can read"));
    // An unreadable font shows up as a fit of 0 bytes here and as invalid characters below, even
    // for plain Latin letters. Callers see no exception.
    EXPECT_EQ(0, e2d::Label::getFitText("abc", 100, "", 20));
    EXPECT_TRUE(label->haveInvalidChar());
    // Asked again, the refusal is remembered: no second line.
    android::clearLog();
    // Size 22 has not been used before, so no atlas for it can exist. That no line is logged shows
    // the refusal is remembered for the file and not for one size of it.
    e2d::Label::createWithTTF("x", "", 22)->haveInvalidChar();
    EXPECT_FALSE(android::logContains("FreeType"));

    // A file that can't be read takes another path than one FreeType rejects, and has a log
    // message of its own.
    e2d::Label::setDefaultAtlasFont(tmp / "missing.ttf");
    EXPECT_TRUE(e2d::Label::createWithTTF("abc", "", 20)->haveInvalidChar());
    EXPECT_TRUE(android::logContains("cannot read the font file"));
}

TEST_F(LabelTest, TheDirectorsPurgeFreesOnlyTheAtlasesNoLabelHolds) {
    e2d::Label* kept = e2d::Label::createWithTTF("kept", "", 20);
    // The extra reference carries this label through the pool's clearing below. The label "gone"
    // has only the pool's reference and dies there.
    kept->retain();
    kept->updateContent();
    e2d::Label::createWithTTF("gone", "", 30)->updateContent();
    e2d::AutoreleasePool::getInstance()->clear();
    // Still two: the death of a label does not take its atlas out of the cache. That happens only
    // in removeUnusedFontAtlases.
    EXPECT_EQ(2u, e2d::FontAtlasCache::getCachedCount());
    e2d::FontAtlasCache::removeUnusedFontAtlases();
    EXPECT_EQ(1u, e2d::FontAtlasCache::getCachedCount());
    e2d::Label* same = e2d::Label::createWithTTF("same size", "", 20);
    same->updateContent();
    EXPECT_EQ(kept->getFontAtlas(), same->getFontAtlas());  // the one in use stayed cached
    RecordingRenderer r;
    kept->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(1u, r.callsOf(RecordingRenderer::Draw).size());
    // Gives back the retain from above; the pool let go of its own reference when it was cleared.
    kept->release();
}

TEST_F(LabelTest, SizesOutsideOneTo128LayNothingOut) {
    // The values lie just outside the range at both ends, plus a negative one. For these sizes no
    // atlas is requested at all, so the getter stays null even after a visit.
    for (float size : {0.0f, -3.0f, 129.0f}) {
        e2d::Label* label = e2d::Label::createWithSystemFont("abc", "", size);
        RecordingRenderer r;
        label->visit(&r, e2d::Mat4(), 0);
        EXPECT_TRUE(r.callsOf(RecordingRenderer::Draw).empty()) << size;
        EXPECT_EQ(nullptr, label->getFontAtlas());
    }
}

TEST_F(LabelTest, GlyphsSitAtTheirPenPositionsOnTheBaselineWithoutKerning) {
    testfont::Probe font(kDejaVu, 20);
    e2d::Label* label = e2d::Label::createWithTTF("AVA", "", 20);
    label->updateContent();
    ASSERT_EQ(1u, label->getGlyphAtlases().size());
    const e2d::TextureAtlas* glyphs = label->getGlyphAtlases()[0];
    ASSERT_EQ(3, glyphs->getTotalQuads());
    const float height = static_cast<float>(font.lineHeight());
    // One line is as wide as the sum of its advances, A + V + A, and as high as the font's line
    // height. These are whole numbers, so comparing the floats exactly is sound.
    EXPECT_EQ(e2d::Size(float(font.advance(U'A') * 2 + font.advance(U'V')), height), label->getContentSize());
    int pen = 0;
    for (int i = 0; i < 3; ++i) {
        const testfont::Bitmap b = font.render(i == 1 ? U'V' : U'A');
        const e2d::VertexQuad& q = quadsOf(glyphs)[i];
        EXPECT_EQ(static_cast<float>(pen + b.left), q.bl.position.x) << i;
        EXPECT_EQ(static_cast<float>(pen + b.left + b.width), q.br.position.x) << i;
        // The y axis points up from the bottom of the label, so the baseline lies at height -
        // ascender. With a line height of 24 and an ascender of 19, say, it lies at 5, and a glyph
        // whose top is 15 above the baseline ends at 20.
        EXPECT_EQ(height - font.ascender() + b.top, q.tl.position.y) << i;
        EXPECT_EQ(height - font.ascender() + b.top - b.rows, q.bl.position.y) << i;
        pen += b.advance;  // no kerning between A and V
    }
}

TEST_F(LabelTest, AWidthWrapsAtTheLastBlankAndAlignmentPlacesEachLine) {
    testfont::Probe font(kDejaVu, 20);
    const int A = font.advance(U'a'), S = font.advance(U' ');
    // The width holds "aaa aa", which takes 5 x A + S, but not the next blank together with
    // another letter. The line therefore breaks at that blank. The height of 0 sets no limit.
    e2d::Label* label = e2d::Label::createWithTTF("aaa aa aaaa", "", 20, e2d::Size(float(6 * A + S), 0),
                                                  e2d::TextHAlignment::RIGHT);
    EXPECT_EQ(2, label->getStringNumLines());  // "aaa aa " then "aaaa"
    // With a width set, the content is that wide even if no line fills it; right alignment is
    // measured against this edge.
    EXPECT_EQ(float(6 * A + S), label->getContentSize().width);
    EXPECT_EQ(float(2 * font.lineHeight()), label->getContentSize().height);
    // Blanks produce no quads. The first line fills quads 0 to 4 with its 3 + 2 letters, so quad 5
    // is the first letter of the second line.
    const e2d::VertexQuad* q = quadsOf(label->getGlyphAtlases()[0]);
    const testfont::Bitmap a = font.render(U'a');
    // The second line's first "a" is pushed right by the width the line leaves free.
    EXPECT_EQ(float(6 * A + S - 4 * A + a.left), q[5].bl.position.x);
    EXPECT_LT(q[5].tl.position.y, q[4].bl.position.y);
}

// ---- effects -------------------------------------------------------------------------------

struct EffectState {
    e2d::LabelEffect effect;
    // -1 stands for no outline. A request for -1 is stored as 1, as the second row of the table
    // shows.
    int outlineSize;
    e2d::Color3B outlineColor;
    e2d::Color4B effectColor;
    // The flag tells what was switched on, not what is drawn: after setEffect 3 it is still true,
    // yet no copies are recorded.
    bool shadow;
    e2d::Color3B shadowColor;
    int shadowAlpha;  // opacity x 255
    e2d::Size shadowOffset;
    // 8 for an outline, 1 for a shadow, 0 for the other effects, and -1 if the label has no glyphs
    // to compare with.
    int copies;  // copies recorded before the text
};

// Visits the label before reading it, because the copies are built while drawing. For "ab" with an
// outline, 16 shadow quads over 2 glyph quads give 8.
EffectState stateOf(e2d::Label* l) {
    RecordingRenderer r;
    l->visit(&r, e2d::Mat4(), 0);
    const int glyphQuads = l->getGlyphAtlases().empty() ? 0 : l->getGlyphAtlases()[0]->getTotalQuads();
    const int shadowQuads = l->getShadowAtlases().empty() ? 0 : l->getShadowAtlases()[0]->getTotalQuads();
    return {l->getLabelEffectType(),        l->getOutlineSize(),
            l->getOutlineColor(),           l->getEffectColor(),
            l->isShadowEnabled(),           l->getShadowColor(),
            int(l->getShadowOpacity() * 255.0f + 0.5f), l->getShadowOffset(),
            glyphQuads ? shadowQuads / glyphQuads : -1};
}

// The rows run in order on one label, and each expects what the earlier ones left behind. Moving
// or adding a row changes the expected state of the rows after it.
TEST_F(LabelTest, EffectsZeroToThreeAsStateTable) {
    using E = e2d::LabelEffect;
    const e2d::Color3B black3 = e2d::Color3B::BLACK;
    const e2d::Color4B black = e2d::Color4B::BLACK;
    const e2d::Color4B red(255, 0, 0, 255), blue(0, 0, 255, 128), green(0, 200, 0, 255);
    struct Step {
        const char* what;
        std::function<void(e2d::Label*)> call;
        EffectState expected;
    };
    const e2d::Size d(2, -2);
    // Opaque black counts as "keep the colour": the outline stays red and the shadow stays blue,
    // while the size or offset is still taken over. Disabling resets the type, the outline size
    // and the shadow flag but keeps colours and offset. setEffect 1 takes its outline colour from
    // the effect colour, here the glow's green, and setEffect 9 changes nothing.
    const std::vector<Step> steps = {
        {"new", [](e2d::Label*) {}, {E::NORMAL, -1, black3, black, false, black3, 255, d, 0}},
        {"outline red, size -1", [&](e2d::Label* l) { l->enableOutline(red, -1); },
         {E::OUTLINE, 1, e2d::Color3B(255, 0, 0), black, false, black3, 255, d, 8}},
        {"outline opaque black, 3", [&](e2d::Label* l) { l->enableOutline(black, 3); },
         {E::OUTLINE, 3, e2d::Color3B(255, 0, 0), black, false, black3, 255, d, 8}},
        {"shadow blue", [&](e2d::Label* l) { l->enableShadow(blue, e2d::Size(1, -1), 5); },
         {E::SHADOW, 3, e2d::Color3B(255, 0, 0), black, true, e2d::Color3B(0, 0, 255), 128, e2d::Size(1, -1), 1}},
        {"shadow opaque black", [&](e2d::Label* l) { l->enableShadow(black, e2d::Size(3, 3), 0); },
         {E::SHADOW, 3, e2d::Color3B(255, 0, 0), black, true, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 1}},
        {"disable", [](e2d::Label* l) { l->disableEffect(); },
         {E::NORMAL, -1, e2d::Color3B(255, 0, 0), black, false, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 0}},
        {"glow green", [&](e2d::Label* l) { l->enableGlow(green); },
         {E::GLOW, -1, e2d::Color3B(255, 0, 0), green, false, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 0}},
        {"setEffect 1", [](e2d::Label* l) { l->setEffect(1); },
         {E::OUTLINE, 1, e2d::Color3B(0, 200, 0), green, false, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 8}},
        {"setEffect 2", [](e2d::Label* l) { l->setEffect(2); },
         {E::SHADOW, 1, e2d::Color3B(0, 200, 0), green, true, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 1}},
        {"setEffect 3", [](e2d::Label* l) { l->setEffect(3); },
         {E::GLOW, 1, e2d::Color3B(0, 200, 0), green, true, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 0}},
        {"setEffect 9", [](e2d::Label* l) { l->setEffect(9); },
         {E::GLOW, 1, e2d::Color3B(0, 200, 0), green, true, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 0}},
        {"setEffect 0", [](e2d::Label* l) { l->setEffect(0); },
         {E::NORMAL, -1, e2d::Color3B(0, 200, 0), green, false, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 0}},
        {"setEffect 1 from none", [](e2d::Label* l) { l->setEffect(1); },
         {E::OUTLINE, 1, e2d::Color3B(0, 200, 0), green, false, e2d::Color3B(0, 0, 255), 128, e2d::Size(3, 3), 8}},
    };
    e2d::Label* label = e2d::Label::createWithTTF("ab", "", 20);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.call(label);
        const EffectState got = stateOf(label);
        const EffectState& e = s.expected;
        EXPECT_EQ(e.effect, got.effect);
        EXPECT_EQ(e.outlineSize, got.outlineSize);
        EXPECT_EQ(e.outlineColor, got.outlineColor);
        EXPECT_EQ(e.effectColor, got.effectColor);
        EXPECT_EQ(e.shadow, got.shadow);
        EXPECT_EQ(e.shadowColor, got.shadowColor);
        EXPECT_EQ(e.shadowAlpha, got.shadowAlpha);
        EXPECT_EQ(e.shadowOffset, got.shadowOffset);
        EXPECT_EQ(e.copies, got.copies);
    }
    EXPECT_EQ(0, label->getShadowBlurRadius());
}

// ---- drawing -----------------------------------------------------------------------------------

TEST_F(LabelTest, ShadowsAreRecordedBeforeTheTextBothAtTheLabelsZPlus50) {
    e2d::Label* label = e2d::Label::createWithTTF("ab", "", 20);
    label->setGlobalZOrder(7);
    label->enableOutline(e2d::Color4B(10, 20, 30, 255), 2);
    label->setOpacity(200);
    RecordingRenderer r;
    label->visit(&r, e2d::Mat4(), 0);
    const std::vector<RecordingRenderer::Call> draws = r.callsOf(RecordingRenderer::Draw);
    ASSERT_EQ(2u, draws.size());
    const e2d::TextureAtlas* glyphs = label->getGlyphAtlases()[0];
    const e2d::TextureAtlas* shadows = label->getShadowAtlases()[0];
    EXPECT_EQ(quadsOf(shadows), draws[0].data);
    // Eight copies of two glyphs go out in a single draw.
    EXPECT_EQ(16, draws[0].count);
    EXPECT_EQ(quadsOf(glyphs), draws[1].data);
    EXPECT_EQ(2, draws[1].count);
    for (const RecordingRenderer::Call& d : draws) {
        EXPECT_EQ(57, d.sortKey);
        EXPECT_EQ(e2d::guiMaterials().text, d.material);
        EXPECT_EQ(1, d.drawFlags);
        // The copies sample the glyphs' own texture; they differ from the text only in position
        // and colour.
        EXPECT_EQ(glyphs->getTexture(), d.texture);
    }
    // Eight copies of both glyphs at the listed offsets, in the outline colour.
    const float offsets[8][2] = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    // Copies lie offset by offset, with the glyphs in text order inside each run, so copy c of
    // glyph g is quad c x 2 + g.
    for (int c = 0; c < 8; ++c)
        for (int g = 0; g < 2; ++g) {
            const e2d::VertexQuad& copy = quadsOf(shadows)[c * 2 + g];
            const e2d::VertexQuad& glyph = quadsOf(glyphs)[g];
            EXPECT_EQ(glyph.tl.position.x + offsets[c][0], copy.tl.position.x) << c;
            EXPECT_EQ(glyph.br.position.y + offsets[c][1], copy.br.position.y) << c;
            EXPECT_EQ(glyph.tl.uv.u, copy.tl.uv.u);
            EXPECT_EQ(e2d::Color4B(10, 20, 30, 200), copy.bl.colour);
        }
    EXPECT_EQ(e2d::Color4B(255, 255, 255, 200), quadsOf(glyphs)[0].tl.colour);
    // The label's children are not visited.
    label->addChild(e2d::Label::createWithTTF("child", "", 20));
    // Without this the two draws of the first visit would still be counted below.
    r.clean();
    label->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(2u, r.callsOf(RecordingRenderer::Draw).size());
}

TEST_F(LabelTest, CopiesFollowNewTextAndOpacityChangesOnlyTheirColour) {
    e2d::Label* label = e2d::Label::createWithTTF("ab", "", 20);
    // Alpha 102 is 0.4 of 255, which is the share that turns up again when the label's opacity
    // changes.
    label->enableShadow(e2d::Color4B(0, 0, 0, 102), e2d::Size(3, -4));
    RecordingRenderer r;
    label->visit(&r, e2d::Mat4(), 0);
    const e2d::TextureAtlas* glyphs = label->getGlyphAtlases()[0];
    const e2d::TextureAtlas* shadows = label->getShadowAtlases()[0];
    ASSERT_EQ(2, shadows->getTotalQuads());
    EXPECT_EQ(102, quadsOf(shadows)[0].tl.colour.a);

    // Same number of glyphs, other places: the copies move with them.
    label->setString("WW");
    r.clean();
    label->visit(&r, e2d::Mat4(), 0);
    ASSERT_EQ(2, shadows->getTotalQuads());
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(quadsOf(glyphs)[g].tl.position.x + 3, quadsOf(shadows)[g].tl.position.x);
        EXPECT_EQ(quadsOf(glyphs)[g].br.position.y - 4, quadsOf(shadows)[g].br.position.y);
        EXPECT_EQ(quadsOf(glyphs)[g].br.uv.v, quadsOf(shadows)[g].br.uv.v);
    }
    // Remembered before the opacity changes, to show that the copies are recoloured without being
    // moved.
    const float x = quadsOf(shadows)[1].tr.position.x;
    label->setOpacity(128);
    r.clean();
    label->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(51, quadsOf(shadows)[1].tl.colour.a);  // 128 x 0.4
    EXPECT_EQ(x, quadsOf(shadows)[1].tr.position.x);
    EXPECT_EQ(128, quadsOf(glyphs)[1].tl.colour.a);

    // The shadow atlas may still exist after this, but the visit must record only the text's own
    // draw.
    label->disableEffect();
    r.clean();
    label->visit(&r, e2d::Mat4(), 0);
    EXPECT_EQ(1u, r.callsOf(RecordingRenderer::Draw).size());
}

TEST_F(LabelTest, AnEmptyOrInvisibleLabelRecordsNothing) {
    e2d::Label* label = e2d::Label::createWithTTF("", "", 20);
    RecordingRenderer r;
    label->visit(&r, e2d::Mat4(), 0);
    // Checks the whole call list and not only the draws, so an empty label may not leave any other
    // trace in the renderer either.
    EXPECT_TRUE(r.calls.empty());
    label->setString("x");
    label->setVisible(false);
    label->visit(&r, e2d::Mat4(), 0);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(3, label->getGUIType());
}

TEST(Utf8, BadSequencesReadAsOneReplacementCharacterPerByte) {
    struct Case {
        std::string bytes;
        std::u32string chars;
    };
    // After a bad byte the decoder moves on by one byte and tries again, so a sequence that is
    // refused yields as many replacement characters as it has bytes. The four bytes f4 90 80 80
    // would encode 0x110000, one past the last code point, and give four.
    const Case cases[] = {
        {"a\xc3\xa9z", U"a\u00e9z"},
        {"\xe4\xb8\xad", U"\u4e2d"},
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
        {"\x80x", U"\ufffdx"},                 // a stray continuation byte
        {"\xc3", U"\ufffd"},                   // cut off at the end
        {"\xe4\xb8", U"\ufffd\ufffd"},         // cut off: each byte on its own
        {"\xc0\xaf", U"\ufffd\ufffd"},         // overlong
        {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},  // a surrogate
        {"\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(c.chars, e2d::utf8ToUtf32(c.bytes));
}

}  // namespace
