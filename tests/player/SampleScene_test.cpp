// The sample game as the run command plays it: packed with zpak, played for 180 frames with
// the tap of samples/demo-touches.txt, and its screenshot compared at chosen points with what
// the scene must show there. The expected colours are worked out here from the scene's
// layout (the numbers of samples/demo/scripts/game/layout.lua, written down again below):
// one design point is one pixel at 1280 x 720, the origin at the bottom left.
// test-timeout: 120
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PngImage.h"
#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace {

const std::string kPlayer = std::string(ZV_BINARY_DIR) + "/src/player/zorv_player";
const std::string kZpak = std::string(ZV_BINARY_DIR) + "/tools/zpak";
const std::string kDemo = std::string(ZV_SOURCE_DIR) + "/samples/demo";
const std::string kTouches = std::string(ZV_SOURCE_DIR) + "/samples/demo-touches.txt";
const int kWidth = 1280, kHeight = 720;

struct Rgb {
    int r, g, b;
};
const Rgb kBackground{24, 40, 64};
const Rgb kFloor{70, 130, 60};
const Rgb kPanel{210, 110, 40};

struct Played {
    int status = -1;
    std::string out;
    testimg::Image shot;
};

// Packs and plays the sample once for every test of this file.
const Played& played() {
    static Played p;
    static bool done = false;
    if (done) return p;
    done = true;
    static testfiles::TempDir tmp("zv_sample_scene");
    const std::string pak = tmp / "demo.pak";
    const std::string png = tmp / "shot.png";
    std::string out;
    if (zvtest::runShell(kZpak + " create " + pak + " -C " + kDemo + " . 2>&1", &out) != 0) {
        ADD_FAILURE() << out;
        return p;
    }
    p.status = zvtest::runShell("ZV_LOG_ECHO=0 " + kPlayer + " --frames 180 --input " + kTouches + " --screenshot " +
                                    png + " " + pak + " 2>&1",
                                &p.out);
    if (!testimg::readPng(png, p.shot)) ADD_FAILURE() << "no screenshot:\n" << p.out;
    return p;
}

// The pixel at design point (x, y), y up.
const uint8_t* at(const testimg::Image& image, int x, int y) { return image.at(x, kHeight - 1 - y); }

void expectColour(const testimg::Image& image, int x, int y, Rgb c, const char* what) {
    const uint8_t* p = at(image, x, y);
    EXPECT_NEAR(c.r, p[0], 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, p[1], 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, p[2], 2) << what << " at " << x << "," << y;
}

TEST(SampleScene, PlaysWithItsLevelAndTheTap) {
    const Played& p = played();
    ASSERT_EQ(0, p.status) << p.out;
    for (const char* line : {"trace: scene\t1280\t720\n", "trace: level\tZORVANE\t4096\n", "trace: touch at\t640\t360\n",
                             " 0 failed Lua calls"})
        EXPECT_NE(std::string::npos, p.out.find(line)) << line << " in:\n" << p.out;
}

TEST(SampleScene, TheScreenshotShowsTheLayout) {
    const Played& p = played();
    ASSERT_EQ(kWidth, p.shot.width);
    ASSERT_EQ(kHeight, p.shot.height);
    // The colour layers: the background everywhere the others leave free, the floor band at
    // the bottom, the panel (back where it was once the shake ended).
    expectColour(p.shot, 5, 700, kBackground, "background");
    expectColour(p.shot, 640, 600, kBackground, "background");
    expectColour(p.shot, 10, 10, kFloor, "floor");
    expectColour(p.shot, 1270, 139, kFloor, "floor's top row");
    expectColour(p.shot, 1270, 140, kBackground, "above the floor");
    expectColour(p.shot, 761, 261, kPanel, "panel's corner");
    expectColour(p.shot, 1198, 558, kPanel, "panel's far corner");
    expectColour(p.shot, 759, 400, kBackground, "left of the panel");
    expectColour(p.shot, 1201, 400, kBackground, "right of the panel");
}

}  // namespace
