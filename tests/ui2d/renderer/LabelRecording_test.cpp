// A label recorded into the 2D renderer: its text (key z + 50) lands after a colour layer of
// the same global z and before one of z 60, its copies before its text; an outline of more
// glyph copies than one draw indexes is recorded in consecutive draws that each stay within
// the renderer's quad index buffer, and the batching covers every quad.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "support/FontProbe.h"
#include "support/UiRendererFixture.h"

namespace {

class LabelRecording : public UiRendererFixture {
public:
    void SetUp() override {
        UiRendererFixture::SetUp();
        e2d::Label::setDefaultAtlasFont(testfont::fontPath("DejaVuSans.ttf"));
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::FontAtlasCache::purgeCachedData();
        e2d::Label::setDefaultAtlasFont(e2d::Label::kDefaultFontFile);
        UiRendererFixture::TearDown();
    }
};

TEST_F(LabelRecording, TextLiesAboveTheLayersOfItsZAndBelowThoseFiftyHigher) {
    e2d::Node* root = e2d::Node::create();
    e2d::Label* label = e2d::Label::createWithTTF("Hi", "", 20);
    label->enableShadow();
    e2d::LayerColor* same = e2d::LayerColor::create(e2d::Color4B(255, 0, 0, 255), 10, 10);
    e2d::LayerColor* above = e2d::LayerColor::create(e2d::Color4B(0, 255, 0, 255), 10, 10);
    above->setGlobalZOrder(60);
    root->addChild(above);
    root->addChild(label);
    root->addChild(same);  // recorded after the label, drawn before it
    root->visit(renderer, e2d::Mat4(), 0);
    renderer->visit();

    const UiRenderer::InstructionList list = renderer->getFlattened();
    std::vector<const void*> order;
    for (const UIInstruction& ins : list)
        if (ins.kind == kUIDraw) order.push_back(ins.vertices);
    const e2d::TextureAtlas* glyphs = label->getGlyphAtlases()[0];
    const e2d::TextureAtlas* shadows = label->getShadowAtlases()[0];
    ASSERT_EQ(4u, order.size());
    EXPECT_EQ(static_cast<const void*>(&same->getQuad()), order[0]);
    EXPECT_EQ(static_cast<const void*>(static_cast<const e2d::TextureAtlas*>(shadows)->getQuads()), order[1]);
    EXPECT_EQ(static_cast<const void*>(static_cast<const e2d::TextureAtlas*>(glyphs)->getQuads()), order[2]);
    EXPECT_EQ(static_cast<const void*>(&above->getQuad()), order[3]);
}

TEST_F(LabelRecording, AnOutlineOfManyGlyphsIsDrawnInPiecesTheIndexBufferCovers) {
    std::string text(300, 'x');
    e2d::Label* label = e2d::Label::createWithTTF(text, "", 20);
    label->enableOutline(e2d::Color4B(0, 0, 255, 255), 1);
    label->visit(renderer, e2d::Mat4(), 0);
    renderer->visit();

    std::vector<int> quadsPerDraw;
    for (const UIInstruction& ins : renderer->getFlattened())
        if (ins.kind == kUIDraw) {
            EXPECT_EQ(0, ins.vertexCount % 4);
            EXPECT_LE(ins.vertexCount / 4, UiRenderer::kMaxQuadsPerDraw);
            EXPECT_LE(ins.indexCount, UiRenderer::kMaxQuadsPerDraw * 6);
            quadsPerDraw.push_back(ins.vertexCount / 4);
        }
    // 2,400 copies in two draws (1,820 + 580), then the 300 glyphs.
    EXPECT_EQ((std::vector<int>{1820, 580, 300}), quadsPerDraw);
    // Drawn, every quad's six indices reach the device.
    renderer->renderOverlays();
    int indices = 0;
    for (const rt::GfxCall& c : device.CallsOf(rt::GfxCallKind::DrawBuffers)) indices += c.ints[2];
    EXPECT_EQ((2400 + 300) * 6, indices);
}

}  // namespace
