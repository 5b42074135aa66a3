// The sample game as the run command plays it: packed with zpak, played for 180 frames with
// the tap of samples/demo-touches.txt, and its screenshot compared at chosen points with what
// the scene must show there. The expected colours are worked out here from the scene's
// layout (the numbers of samples/demo/scripts/game/layout.lua, written down again below):
// one design point is one pixel at 1280 x 720, the origin at the bottom left. The 3D cube
// under the 2D layer is checked against its outline projected here.
// test-timeout: 120
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
const Rgb kTitle{255, 255, 255};
const Rgb kTitleOutline{60, 25, 10};
// The panel: a clipping node whose stencil is this rectangle, over a colour layer reaching 60
// points past it on every side; the title is centred in it.
const int kPanelX = 760, kPanelY = 260, kPanelW = 440, kPanelH = 300, kPanelMargin = 60;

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
    p.status = zvtest::runShell("ZV_LOG_ECHO=0 " + kPlayer + " --data " + (tmp / "data") + " --frames 180 --input " +
                                    kTouches + " --screenshot " + png + " " + pak + " 2>&1",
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
    for (const char* line : {"trace: scene\t1280\t720\n", "trace: level\t\xe6\x98\x9f\xe5\x85\x89\xe4\xb9\x8b\xe5\x9f\x8e\t4096\n", "trace: touch at\t640\t360\n",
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
    expectColour(p.shot, kPanelX + 1, kPanelY + 1, kPanel, "panel's corner");
    expectColour(p.shot, kPanelX + kPanelW - 2, kPanelY + kPanelH - 2, kPanel, "panel's far corner");
    // The layer under the clipping node reaches past the stencil; only the stencil's part shows.
    for (int d : {1, kPanelMargin / 2, kPanelMargin - 1}) {
        expectColour(p.shot, kPanelX - d, kPanelY + kPanelH / 2, kBackground, "clipped left of the panel");
        expectColour(p.shot, kPanelX + kPanelW + d - 1, kPanelY + kPanelH / 2, kBackground, "clipped right");
        expectColour(p.shot, kPanelX + kPanelW / 2, kPanelY + kPanelH + d - 1, kBackground, "clipped above");
        expectColour(p.shot, kPanelX + kPanelW / 2, kPanelY - d, kBackground, "clipped below");
    }
}

// Counts the pixels of a colour (within 2 per channel) in a rectangle of design points.
int countColour(const testimg::Image& image, int x0, int y0, int w, int h, Rgb c) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p = at(image, x, y);
            if (std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2) ++n;
        }
    return n;
}

// The level's title (four CJK characters at 72 points: the desktop's default font holds no
// Latin letters) in white with its dark outline around the middle of the panel, and nothing
// of it near the panel's edges.
TEST(SampleScene, TheTitleIsDrawnOutlinedInThePanel) {
    const Played& p = played();
    const int cx = kPanelX + kPanelW / 2, cy = kPanelY + kPanelH / 2;
    EXPECT_GT(countColour(p.shot, cx - 150, cy - 45, 300, 90, kTitle), 2000) << "title pixels";
    EXPECT_GT(countColour(p.shot, cx - 150, cy - 45, 300, 90, kTitleOutline), 1000) << "outline pixels";
    EXPECT_EQ(0, countColour(p.shot, kPanelX, kPanelY, kPanelW, 60, kTitle)) << "white near the panel's bottom";
    EXPECT_EQ(0, countColour(p.shot, kPanelX, kPanelY + kPanelH - 60, kPanelW, 60, kTitle)) << "near its top";
}

// The hero: the sheet's 64 x 64 "hero" frames at twice their size, centred at (320, 340). Each
// frame is a gold border 8 pixels wide around a body of the frame's own colour, with a white
// 8 x 8 eye at (16 + 6 x frame, 16) from the frame's top left (tools/demo_sheet.cpp). Which
// frame the last one shows comes from the animation's clock; whichever it is, its border,
// body and eye must all be the ones of that one frame.
TEST(SampleScene, TheHeroShowsOneWholeFrameOfItsAnimation) {
    const Played& p = played();
    const Rgb gold{250, 200, 40};
    const Rgb bodies[4] = {{220, 40, 40}, {40, 190, 80}, {60, 90, 230}, {200, 60, 200}};
    const int left = 320 - 64, top = 340 + 64;
    auto framePixel = [&](int fx, int fy) { return at(p.shot, left + 2 * fx + 1, top - 2 * fy - 1); };
    for (int i : {2, 30, 61}) {
        expectColour(p.shot, left + 2 * 2 + 1, top - 2 * i - 1, gold, "hero's left border");
        expectColour(p.shot, left + 2 * i + 1, top - 2 * 61 - 1, gold, "hero's bottom border");
    }
    const uint8_t* body = framePixel(32, 40);
    int frame = -1;
    for (int i = 0; i < 4; ++i)
        if (std::abs(body[0] - bodies[i].r) <= 2 && std::abs(body[1] - bodies[i].g) <= 2 &&
            std::abs(body[2] - bodies[i].b) <= 2)
            frame = i;
    ASSERT_GE(frame, 0) << "no frame's body colour: " << int(body[0]) << "," << int(body[1]) << "," << int(body[2]);
    const int eye = 16 + 6 * frame;
    expectColour(p.shot, left + 2 * (eye + 4) + 1, top - 2 * 20 - 1, {255, 255, 255}, "the frame's eye");
    expectColour(p.shot, left + 2 * (eye - 2) + 1, top - 2 * 20 - 1, bodies[frame], "left of the eye");
    expectColour(p.shot, left + 2 * (eye + 10) + 1, top - 2 * 20 - 1, bodies[frame], "right of the eye");
}

// The score: the level's 4096 in the sheet's seven-segment digits (16 x 24 cells, segments 3
// pixels thick inside a 2-pixel margin), three times their size from x = 40 with their middle
// at y = 660. The middle of every segment is white where the digit lights it and the
// background where it does not.
TEST(SampleScene, TheScoreShowsTheLevelsDigits) {
    const Played& p = played();
    // Segments a-g: the middle of each in the cell, x from the left and y from the top.
    const float middles[7][2] = {{8, 3.5f}, {12.5f, 7}, {12.5f, 17}, {8, 20.5f}, {3.5f, 17}, {3.5f, 7}, {8, 12.5f}};
    const int lit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const std::string score = "4096";
    for (std::size_t k = 0; k < score.size(); ++k) {
        const int digit = score[k] - '0';
        for (int s = 0; s < 7; ++s) {
            const float lx = 16.0f * k + middles[s][0], ly = 24.0f - middles[s][1];
            const int x = static_cast<int>(40 + 3 * lx), y = static_cast<int>(660 + 3 * (ly - 12));
            const bool on = (lit[digit] & (1 << s)) != 0;
            expectColour(p.shot, x, y, on ? Rgb{255, 255, 255} : kBackground,
                         (std::string("digit ") + score[k] + " segment " + char('a' + s)).c_str());
        }
    }
}

}  // namespace

namespace {

// The cube under the 2D layer (game/cube.lua, layout.cube): a unit cube centred at
// (-0.8, 1, 6), tilted 20 degrees about the world's x axis, then turned 1.5 degrees about the
// world's y axis once per frame its Lua component ran (the count is in the run's log). The
// main camera sits at the origin looking along +z with a vertical field of view of 60
// degrees over the 1280 x 720 screen, and clears to the sky's colour. The outline is the
// convex hull of the eight corners' projections, worked out here.
struct P2 {
    double x, y;
};

// Turns v about a unit axis by `degrees` (right-handed).
void rotate(double v[3], const double axis[3], double degrees) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const double cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                             axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i) v[i] = v[i] * c + cross[i] * s + axis[i] * d * (1 - c);
}

std::vector<P2> hull(std::vector<P2> p) {
    std::sort(p.begin(), p.end(), [](const P2& a, const P2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto turn = [](const P2& o, const P2& a, const P2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<P2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;  // counter-clockwise
}

// Signed distance of a point to the hull's outline: positive inside.
double inside(const std::vector<P2>& h, double x, double y) {
    double d = 1e9;
    for (size_t i = 0; i < h.size(); ++i) {
        const P2& a = h[i];
        const P2& b = h[(i + 1) % h.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        d = std::min(d, ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len);
    }
    return d;
}

TEST(SampleScene, TheCubeUnderThe2DLayerShowsTheTurnsItsComponentMade) {
    const Played& p = played();
    const std::string tag = "trace: cube turned\t";
    const size_t pos = p.out.find(tag);
    ASSERT_NE(std::string::npos, pos) << p.out;
    const int turns = std::atoi(p.out.c_str() + pos + tag.size());
    EXPECT_GT(turns, 150);  // once a game frame, pauses aside

    const double xAxis[3] = {1, 0, 0}, yAxis[3] = {0, 1, 0};
    const double focal = 360.0 / std::tan(M_PI / 6);  // pixels per unit at distance 1
    std::vector<P2> corners;
    for (int i = 0; i < 8; ++i) {
        double v[3] = {i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5};
        rotate(v, xAxis, 20.0);
        rotate(v, yAxis, 1.5 * turns);
        const double x = v[0] - 0.8, y = v[1] + 1.0, z = v[2] + 6.0;
        corners.push_back({640 + focal * x / z, 360 + focal * y / z});
    }
    const std::vector<P2> outline = hull(corners);
    const Rgb kCube{120, 220, 240};
    int cube = 0, wrong = 0;
    for (int y = 300; y < 640; ++y)
        for (int x = 400; x < 720; ++x) {
            const double d = inside(outline, x + 0.5, y + 0.5);
            if (std::fabs(d) < 1.5) continue;  // the edge's own pixels
            const Rgb want = d > 0 ? kCube : kBackground;
            const uint8_t* px = at(p.shot, x, y);
            const bool ok =
                std::abs(px[0] - want.r) <= 2 && std::abs(px[1] - want.g) <= 2 && std::abs(px[2] - want.b) <= 2;
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << (d > 0 ? "inside" : "outside") << " the cube at " << x << "," << y << ": "
                              << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
            if (d > 0) ++cube;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(cube, 5000);
}

}  // namespace
