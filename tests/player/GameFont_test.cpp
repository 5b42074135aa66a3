// A game's own fonts/DroidSansFallback.ttf is the labels' font on the desktop too: a Latin
// label drawn through the player (the OpenGL ES device, a screenshot) is compared with this
// test's own composition of FreeType's bitmaps of the same font file over the background.
// Without a font of its own the game gets the desktop's, which has no Latin letters: the
// same label draws nothing.
// test-timeout: 120
#include <gtest/gtest.h>

#include <string>

#include "support/GlesTestDevice.h"
#include "support/LabelPicture.h"
#include "support/PixelCompositor.h"
#include "support/PlayerRun.h"
#include "support/PngImage.h"

namespace {

using testimg::RGBAf;

// The surface is the design size: one design point a pixel, the origin at the bottom left.
const int kWidth = 1280, kHeight = 720;
const int kLabelX = 40, kLabelY = 300, kFontSize = 48;
const char kText[] = "Zorv Quest";
const RGBAf kBackground{24 / 255.0f, 40 / 255.0f, 64 / 255.0f, 1};
const RGBAf kTextColour{250 / 255.0f, 220 / 255.0f, 90 / 255.0f, 1};

const char kMainLua[] = R"(
function main()
    local director = ui.Director:getInstance()
    local size = director:getVisibleSize()
    local game = ui.GameScene:create()
    game:getUICamera():setEyeXY(size.width / 2, size.height / 2)
    local root = ui.Node:create()
    root:setContentSize(size)
    game:addToRenderGroup(root, 100)
    root:addChild(ui.LayerColor:create({r = 24, g = 40, b = 64, a = 255}, size.width, size.height), 0)
    local label = ui.Label:createWithSystemFont("Zorv Quest", "", 48)
    label:setAnchorPoint({x = 0, y = 0})
    label:setPosition(40, 300)
    label:setTextColor({r = 250, g = 220, b = 90, a = 255})
    root:addChild(label, 1)
    director:runWithScene(game)
    log("trace: design size", size.width, size.height)
end
)";

testimg::Image play(const testfiles::TempDir& tmp, bool ownFont) {
    const std::string game = playertest::writeGame(tmp / "game", kMainLua);
    if (ownFont) {
        testfiles::Bytes font;
        EXPECT_TRUE(testfiles::readFileBytes(testfont::fontPath("DejaVuSans.ttf"), &font));
        EXPECT_TRUE(testfiles::writeFileBytes(game + "/fonts/DroidSansFallback.ttf", font));
    }
    const std::string png = tmp / "shot.png";
    const playertest::PlayerRun r = playertest::runPlayer(
        tmp / "data", "--frames 3 --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --screenshot " +
                          png + " " + game);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("trace: design size\t1280\t720\n")) << r.out;
    testimg::Image shot;
    EXPECT_TRUE(testimg::readPng(png, shot)) << r.out << r.err;
    return shot;
}

TEST(GameFont, LatinTextDrawsInTheGamesOwnFont) {
    testfiles::TempDir tmp("zv_game_font");
    const testimg::Image shown = play(tmp, true);
    ASSERT_EQ(kWidth, shown.width);
    ASSERT_EQ(kHeight, shown.height);

    testfont::Probe probe(testfont::fontPath("DejaVuSans.ttf"), kFontSize);
    ASSERT_TRUE(probe.ok());
    testimg::Canvas canvas(kWidth, kHeight, kBackground);
    const int inked = testfont::drawLabel(canvas, probe, kText, kLabelX, kLabelY, kTextColour);
    ASSERT_GT(inked, 1000);
    testgles::expectPicture("game-font-latin", testfont::opaque(canvas.image()), shown);
}

TEST(GameFont, WithoutItsOwnFontLatinTextDrawsNothing) {
    testfiles::TempDir tmp("zv_game_font_none");
    const testimg::Image shown = play(tmp, false);
    testgles::expectPicture("game-font-none", testimg::Canvas(kWidth, kHeight, kBackground).image(), shown);
}

}  // namespace
