// The 2D nodes drawing for real through the 2D renderer on the OpenGL ES device (a 256 x 256
// target, one design point a pixel, the design origin at its centre): an outlined label,
// nested clipping nodes, sibling and inverted clipping nodes, colour layers and a draw node's
// shapes. Each picture read back is compared with this test's own composition of what the
// node should show (glyph bitmaps from FreeType here, the blend rules of the compositor),
// within 2 per channel, and written with its expected twin into the build's pixel-tests/.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/nodes/ClippingNode.h"
#include "platform/engine2d/nodes/DrawNode.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/runtime/player/ScreenManager.h"
#include "support/FontProbe.h"
#include "support/GlesTestDevice.h"
#include "support/PixelCompositor.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

using testimg::Blend;
using testimg::RGBAf;

// One number sets the target, the frame, the design resolution and the projection, which is what
// keeps a design point equal to a pixel. The boxes in the tests are written out for 256 and reach
// up to 250, so a smaller value would cut them off.
const int kSize = 256;
const RGBAf kBackground{30 / 255.0f, 40 / 255.0f, 50 / 255.0f, 1.0f};

RGBAf colourOf(const e2d::Color4B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
// Wraps one colour as the per-point function that the canvas asks for. The colour is captured by
// value because callers pass temporaries, which a captured reference could outlive.
std::function<RGBAf(float, float)> flat(const e2d::Color4B& c) {
    return [c](float, float) { return colourOf(c); };
}

// Pixel rectangles [x0, x1) x [y0, y1), y up.
struct Box {
    // The upper bounds are exclusive, so a box from 40 to 200 holds pixels 40 to 199, and x1 - x0
    // = 160 is its width as well. layer() and contains() therefore agree on the same pixels.
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Each test builds a node tree, gets the real picture from drawFrame, paints the expected one on a
// Canvas and hands both to expectPicture. SetUp installs a new device for each test, so no pixels
// carry over.
class NodePixels : public ::testing::Test {
public:
    void SetUp() override {
        android::setLogEcho(false);
        std::string error;
        gles = testgles::makeDevice(kSize, kSize, &error);
        // A fatal failure here makes gtest skip the test body but still run TearDown, which then
        // finds a null device pointer.
        ASSERT_NE(gles, nullptr) << error;
        // Only a raw pointer is installed; the fixture keeps ownership, so TearDown must uninstall
        // it before resetting the unique_ptr.
        rt::SetGfxDevice(gles.get());
        rt::GetScreenManager().SetSize(kSize, kSize);
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(kSize, kSize);
        e2d::Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(kSize, kSize, e2d::ResolutionPolicy::EXACT_FIT);
        InitializeGUIShaders();
    }
    void TearDown() override {
        // The renderer, the pooled nodes and the cached font atlases go first, while a device is
        // still installed. The device is uninstalled and destroyed after everything that was used
        // with it.
        ReleaseRender();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::FontAtlasCache::purgeCachedData();
        // The default font is static state that outlives the fixture, so the label test's choice
        // is undone here for whichever test runs next.
        e2d::Label::setDefaultAtlasFont(e2d::Label::kDefaultFontFile);
        e2d::Director::destroyInstance();
        rt::SetGfxDevice(nullptr);
        gles.reset();
    }

    // Visits `root` into a fresh renderer, draws the frame over the background and reads it back.
    testimg::Image drawFrame(e2d::Node* root) {
        UiRenderer* r = CreateRender();
        r->init();
        e2d::Mat4 projection;
        // The visible range is -128 to 128 on both axes, which puts the design origin in the
        // middle of the target.
        projection.SetOrtho(-kSize / 2.0f, kSize / 2.0f, -kSize / 2.0f, kSize / 2.0f, -1000, 1000);
        r->clean();
        // Instructions are drawn in key order, not recording order. The keys -2000 and 2000 put
        // the matrix pushes before, and the pops after, the nodes' own much smaller keys.
        r->pushProjectionMatrix(projection, -2000);
        r->pushViewMatrix(e2d::Mat4(), -2000);
        root->visit(r, e2d::Mat4(), 0);
        r->popViewMatrix(2000);
        r->popProjectionMatrix(2000);
        r->visit();
        // visit() only prepares the batches and renderOverlays() issues the draws, so the target
        // is cleared between the two, just before anything is drawn on it.
        gles->ResetCameraState(rt::RectInt(0, 0, kSize, kSize));
        gles->Clear(rt::kGfxClearAll, rt::ColorRGBAf(kBackground.r, kBackground.g, kBackground.b, 1), 1, 0);
        r->renderOverlays();
        std::vector<uint8_t> px(kSize * kSize * 4);
        EXPECT_TRUE(gles->ReadPixels(0, 0, kSize, kSize, px.data()));
        // The rows read back start at the bottom of the target, and the conversion turns them
        // over. In the resulting image y counts from the top, so a y-up row y is found at kSize -
        // 1 - y.
        return testimg::fromBottomUp(px.data(), kSize, kSize);
    }

    // Compares and leaves both pictures; true when they agree within 2.
    void expectPicture(const std::string& name, const testimg::Canvas& canvas, const testimg::Image& shown) {
        // Both pictures are written before the comparison, so they are there to look at when it
        // fails.
        const testimg::Image expected = canvas.image();
        const std::string folder = testgles::pictureFolder();
        testimg::writePng(folder + "/" + name + ".png", shown);
        testimg::writePng(folder + "/" + name + "-expected.png", expected);
        const testimg::Difference d = testimg::compare(expected, shown);
        EXPECT_LE(d.worst, 2) << name << ": " << d.describe(expected, shown);
    }

    // A node whose origin is the target's bottom-left pixel corner.
    static e2d::Node* pixelRoot() {
        // Moving the root by -128, -128 cancels the centred projection: a child at (40, 100)
        // starts at pixel column 40 and row 100 from the bottom.
        e2d::Node* root = e2d::Node::create();
        root->setPosition(-kSize / 2.0f, -kSize / 2.0f);
        return root;
    }
    // The box is given in the space of the node that the layer will be added to, so under a parent
    // that is not at the origin it is not a box of target pixels.
    static e2d::LayerColor* layer(const Box& b, const e2d::Color4B& c) {
        e2d::LayerColor* l = e2d::LayerColor::create(c, float(b.x1 - b.x0), float(b.y1 - b.y0));
        l->setPosition(float(b.x0), float(b.y0));
        return l;
    }
    static e2d::LayerColor* everywhere(const e2d::Color4B& c) { return layer(Box{0, 0, kSize, kSize}, c); }
    static e2d::DrawNode* rectShape(const Box& b) {
        // The white of this shape serves only as a stencil; none of the expected pictures contains
        // it.
        e2d::DrawNode* d = e2d::DrawNode::create();
        d->drawSolidRect(e2d::Vec2(float(b.x0), float(b.y0)), e2d::Vec2(float(b.x1), float(b.y1)),
                         e2d::Color4F(1, 1, 1, 1));
        return d;
    }
    // Blends `c` over every pixel of the canvas where `where` holds.
    static void fill(testimg::Canvas& canvas, const e2d::Color4B& c, const std::function<bool(int, int)>& where,
                     Blend mode = Blend::Alpha) {
        // Each matching pixel is its own one-pixel quad and is blended exactly once per call, so a
        // translucent colour does not build up within one fill. The order of the fill calls is the
        // drawing order.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (where(x, y)) canvas.quad(x, y, x + 1, y + 1, mode, flat(c));
    }

    std::unique_ptr<rt::GlesGfxDevice> gles;
};

TEST_F(NodePixels, AnOutlinedLabelIsItsEightCopiesUnderTheText) {
    const std::string font = testfont::fontPath("DejaVuSans.ttf");
    e2d::Label::setDefaultAtlasFont(font);
    const int size = 32, s = 2;
    const e2d::Color4B outline(220, 30, 40, 255), text(250, 240, 120, 255);
    e2d::Node* root = pixelRoot();
    e2d::Label* label = e2d::Label::createWithTTF("Hg&", "", size);
    // With the anchor at (0, 0) the position is the label's bottom-left corner, which is the 40
    // and 100 that the glyph placement below starts from.
    label->setAnchorPoint(e2d::Vec2(0, 0));
    label->setPosition(40, 100);
    label->setTextColor(text);
    label->enableOutline(outline, s);
    root->addChild(label);
    const testimg::Image shown = drawFrame(root);

    // The expected picture from FreeType's own bitmaps: each glyph at its pen position on a
    // baseline one ascender below the label's top, the copies first.
    testfont::Probe probe(font, size);
    ASSERT_TRUE(probe.ok());
    struct Placed {
        testfont::Bitmap b;
        int x, top;  // left column, top row (y up, exclusive)
    };
    std::vector<Placed> glyphs;
    // The pen is the sum of the advances of the glyphs before, so it moves on only after the
    // current glyph has been placed. No kerning is added.
    int pen = 0;
    for (char32_t c : {U'H', U'g', U'&'}) {
        Placed p{probe.render(c), 0, 0};
        p.x = 40 + pen + p.b.left;
        // The baseline is 100 + line height - ascender, and the bitmap's top is measured up from
        // it. With a line height of 38 and an ascender of 30, say, the baseline is 108, and a
        // bitmap top of 23 gives 131.
        p.top = 100 + probe.lineHeight() - probe.ascender() + p.b.top;
        pen += p.b.advance;
        glyphs.push_back(p);
    }
    testimg::Canvas canvas(kSize, kSize, kBackground);
    auto drawGlyphs = [&](const e2d::Color4B& c, int dx, int dy) {
        for (const Placed& g : glyphs) {
            canvas.quad(g.x + dx, g.top - g.b.rows + dy, g.x + g.b.width + dx, g.top + dy, Blend::Alpha,
                        [&](float u, float v) {
                            RGBAf col = colourOf(c);
                            // The position across the quad picks a bitmap column: for a width of
                            // 10, u = 0.35 gives 3. The min keeps u = 1 on column 9 instead of
                            // reading past the row.
                            const int tx = std::min(g.b.width - 1, int(u * g.b.width));
                            const int ty = std::min(g.b.rows - 1, int(v * g.b.rows));
                            // The bitmap byte is coverage and scales only the alpha; the colour
                            // itself stays unmultiplied, as Blend::Alpha expects.
                            col.a *= g.b.at(tx, ty) / 255.0f;
                            return col;
                        });
        }
    };
    // The eight copies are blended one after another and not merged into one silhouette, because
    // their soft edges overlap: two copies of coverage 0.5 on a pixel leave 0.75 outline colour,
    // not 0.5.
    const int offsets[8][2] = {{s, s}, {-s, s}, {s, -s}, {-s, -s}, {s, 0}, {-s, 0}, {0, s}, {0, -s}};
    for (const auto& o : offsets) drawGlyphs(outline, o[0], o[1]);
    drawGlyphs(text, 0, 0);
    expectPicture("label-outline", canvas, shown);

    // The text and its outline both left their colours.
    int red = 0, yellow = 0;
    // Two pictures that both lack the glyphs would agree with each other, so the shown one is also
    // searched for pixels of the exact, fully covered colours.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t* p = shown.at(x, y);
            red += p[0] == 220 && p[1] == 30;
            yellow += p[0] == 250 && p[1] == 240;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(yellow, 100);
}

TEST_F(NodePixels, NestedClippingShowsTheInnerContentInBothAreasAndTheOuterStillClipsWhatFollows) {
    // The boxes overlap only in part so that each clip is visible. The inner content may show only
    // where a and b meet, x 120 to 200 and y 40 to 120; z sticks out of a on the left and at the
    // top and is cut to x 40 to 100, y 150 to 200.
    const Box a{40, 40, 200, 200}, b{120, 20, 240, 120}, z{20, 150, 100, 230};
    const e2d::Color4B outerColour(40, 90, 200, 255), innerColour(230, 120, 20, 200), after(20, 200, 90, 160);
    e2d::Node* root = pixelRoot();
    e2d::ClippingNode* outer = e2d::ClippingNode::create(rectShape(a));
    e2d::ClippingNode* inner = e2d::ClippingNode::create(rectShape(b));
    inner->addChild(everywhere(innerColour));
    // The local z orders -1, 0 and 1 fix the sequence: outer content, nested clip, then the layer
    // that shows whether the outer clip is back in force once the inner one has ended.
    outer->addChild(everywhere(outerColour), -1);
    outer->addChild(inner, 0);
    outer->addChild(layer(z, after), 1);
    root->addChild(outer);
    const testimg::Image shown = drawFrame(root);

    testimg::Canvas canvas(kSize, kSize, kBackground);
    fill(canvas, outerColour, [&](int x, int y) { return a.contains(x, y); });
    fill(canvas, innerColour, [&](int x, int y) { return a.contains(x, y) && b.contains(x, y); });
    fill(canvas, after, [&](int x, int y) { return a.contains(x, y) && z.contains(x, y); });
    expectPicture("clipping-nested", canvas, shown);
    // Red 30 is the background's red.
    EXPECT_EQ(30, shown.at(230, kSize - 1 - 30)[0]);  // inside the inner area, outside the outer: nothing
}

TEST_F(NodePixels, SiblingClippingNodesEachClipToTheirOwnStencilAndAnInvertedOneToItsOutside) {
    // s1 and s2 overlap, so a stencil left over from the first node would change the second one's
    // area. In the overlap q lies over p, and its red is 50 * 200/255 + 200 * 55/255, about 82.
    const Box s1{20, 20, 120, 120}, s2{80, 60, 200, 160}, s3{100, 100, 180, 240};
    const e2d::Color4B p(200, 50, 50, 255), q(50, 200, 50, 200), r(40, 40, 220, 128);
    e2d::Node* root = pixelRoot();
    e2d::ClippingNode* first = e2d::ClippingNode::create(rectShape(s1));
    first->addChild(everywhere(p));
    e2d::ClippingNode* second = e2d::ClippingNode::create(rectShape(s2));
    second->addChild(everywhere(q));
    e2d::ClippingNode* inverted = e2d::ClippingNode::create(rectShape(s3));
    inverted->setInverted(true);
    inverted->addChild(everywhere(r));
    root->addChild(first);
    root->addChild(second);
    root->addChild(inverted);
    const testimg::Image shown = drawFrame(root);

    testimg::Canvas canvas(kSize, kSize, kBackground);
    fill(canvas, p, [&](int x, int y) { return s1.contains(x, y); });
    fill(canvas, q, [&](int x, int y) { return s2.contains(x, y); });
    fill(canvas, r, [&](int x, int y) { return !s3.contains(x, y); });
    expectPicture("clipping-siblings-inverted", canvas, shown);
}

TEST_F(NodePixels, ColourLayersBlendTheirColourAndCascadedOpacityOverTheirRectangle) {
    e2d::Node* root = pixelRoot();
    e2d::LayerColor* parent = layer(Box{60, 60, 100, 100}, e2d::Color4B(20, 60, 230, 255));
    // The layer is made 40 x 40 and then resized. Its corner stays at (60, 60), so it covers x 60
    // to 220 and y 60 to 180.
    parent->changeWidthAndHeight(160, 120);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    // The box is in the parent's space: 20 + 60 = 80 makes it x and y 80 to 120 on the target. Its
    // own opacity stays 255, so the cascade gives 255 * 128 / 255 = 128.
    e2d::LayerColor* child = layer(Box{20, 20, 60, 60}, e2d::Color4B(0, 0, 0, 255));
    child->setColor(e2d::Color3B(240, 30, 30));
    parent->addChild(child);
    e2d::LayerColor* plain = layer(Box{10, 150, 90, 250}, e2d::Color4B(250, 250, 250, 255));
    plain->setOpacity(77);
    root->addChild(parent);
    root->addChild(plain);
    const testimg::Image shown = drawFrame(root);

    testimg::Canvas canvas(kSize, kSize, kBackground);
    canvas.quad(60, 60, 220, 180, Blend::Alpha, flat(e2d::Color4B(20, 60, 230, 128)));
    canvas.quad(80, 80, 120, 120, Blend::Alpha, flat(e2d::Color4B(240, 30, 30, 128)));
    canvas.quad(10, 150, 90, 250, Blend::Alpha, flat(e2d::Color4B(250, 250, 250, 77)));
    expectPicture("colour-layers", canvas, shown);
}

TEST_F(NodePixels, ADrawNodesShapesArePremultipliedTrianglesInOneDraw) {
    e2d::Node* root = pixelRoot();
    e2d::DrawNode* shapes = e2d::DrawNode::create();
    // The fractions keep pixel centres off the edges, where coverage would depend on the
    // rasteriser's tie rule. Centres lie at .5, and along the slanted edge x + y is 90.6, while
    // the sum for a centre is a whole number.
    const e2d::Vec2 t0(20.3f, 10.3f), t1(80.3f, 10.3f), t2(20.3f, 70.3f);
    shapes->drawTriangle(t0, t1, t2, e2d::Color4F(1.0f, 0.8f, 0.0f, 1.0f));
    shapes->drawSolidRect(e2d::Vec2(100, 20), e2d::Vec2(160, 60), e2d::Color4F(0.0f, 1.0f, 0.0f, 0.5f));
    // The radius reaches to both sides of the line, so y runs from 97 to 103; the ends are not
    // extended, so x stays within 100 to 200.
    shapes->drawSegment(e2d::Vec2(100, 100), e2d::Vec2(200, 100), 3.0f, e2d::Color4F(0.2f, 0.4f, 1.0f, 1.0f));
    const e2d::Vec2 box[4] = {{30, 120}, {90, 120}, {90, 200}, {30, 200}};
    shapes->drawPolygon(box, 4, e2d::Color4F(1.0f, 1.0f, 1.0f, 0.6f), 2.0f, e2d::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    root->addChild(shapes);
    const testimg::Image shown = drawFrame(root);

    // Premultiplied bytes as the node stores them, blended One / OneMinusSrcAlpha.
    auto pm = [](float r, float g, float b, float a) {
        // Rounds to the nearest byte, halves upward: 0.5 * 255 = 127.5 becomes 128.
        auto q = [](float v) { return uint8_t(std::lround(v * 255.0f)); };
        return e2d::Color4B(q(r * a), q(g * a), q(b * a), q(a));
    };
    testimg::Canvas canvas(kSize, kSize, kBackground);
    // The triangle: pixel centres inside its three edges (none lies on one).
    auto inside = [&](int x, int y) {
        const float px = x + 0.5f, py = y + 0.5f;
        // The two legs are both 60 long, so the slanted edge is where the distances from the two
        // legs add up to 60. Pixel (30, 20) gives 10.2 + 10.2 = 20.4 and lies inside.
        return px > t0.x && py > t0.y && (px - t0.x) + (py - t0.y) < (t1.x - t0.x);
    };
    fill(canvas, pm(1.0f, 0.8f, 0.0f, 1.0f), inside, Blend::Premultiplied);
    canvas.quad(100, 20, 160, 60, Blend::Premultiplied, flat(pm(0, 1, 0, 0.5f)));
    canvas.quad(100, 97, 200, 103, Blend::Premultiplied, flat(pm(0.2f, 0.4f, 1.0f, 1.0f)));
    canvas.quad(30, 120, 90, 200, Blend::Premultiplied, flat(pm(1, 1, 1, 0.6f)));
    const e2d::Color4B border = pm(0, 0, 0, 1);
    // A border of 2 reaches 2 to each side of its edge, so the edge at y = 120 covers 118 to 122.
    // The strips stop at the corner points, which leaves the outer 2 x 2 corners unpainted. They
    // come after the fill because they cover its rim.
    canvas.quad(30, 118, 90, 122, Blend::Premultiplied, flat(border));
    canvas.quad(88, 120, 92, 200, Blend::Premultiplied, flat(border));
    canvas.quad(30, 198, 90, 202, Blend::Premultiplied, flat(border));
    canvas.quad(28, 120, 32, 200, Blend::Premultiplied, flat(border));
    expectPicture("draw-node-shapes", canvas, shown);
    EXPECT_EQ(255, shown.at(30, kSize - 1 - 20)[0]);  // inside the triangle
}

}  // namespace
