// The trial game (tests/player/games/trial, a game written from the README alone) played by
// the player twice on one data folder, with a font of its own: its title screen and its 3D
// scene are checked in screenshots at listed frames against pictures and colours worked out
// here from its layout (the numbers of its scripts/game/layout.lua, written down again
// below), and the second run finds the settings and the file the first one left.
// test-timeout: 120
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/GlesTestDevice.h"
#include "support/LabelPicture.h"
#include "support/PlayerRun.h"
#include "support/PngImage.h"

namespace {

using testimg::RGBAf;

const int kWidth = 1280, kHeight = 720;
const double kPi = 3.14159265358979323846;
const std::string kGame = std::string(ZV_SOURCE_DIR) + "/tests/player/games/trial";

// 2D, in design points (one a pixel), y up.
const RGBAf kTitleBackground{40 / 255.0f, 24 / 255.0f, 72 / 255.0f, 1};
const RGBAf kWhite{1, 1, 1, 1};
const RGBAf kRunsColour{250 / 255.0f, 220 / 255.0f, 90 / 255.0f, 1};
struct Line {
    int size, x, y;
};
const Line kHeading{72, 100, 420}, kRuns{36, 100, 340}, kHud{36, 40, 640};

// 3D, in world units.
struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalized(V3 a) {
    const double n = std::sqrt(dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}
V3 turnY(V3 v, double degrees) {
    const double a = degrees * kPi / 180;
    return {std::cos(a) * v.x + std::sin(a) * v.z, v.y, -std::sin(a) * v.x + std::cos(a) * v.z};
}
const V3 kEye{0, 1.5, -6};
const double kPitch = 10, kFov = 60;
const double kSky[3] = {0.55, 0.7, 0.9};
const V3 kCube{-1.3, 0.5, 0};
const double kCubeTurn = 30;
const double kCubeColour[3] = {0.9, 0.2, 0.15};
const V3 kSphere{1.3, 0.6, 0.2};
const double kSphereColour[3] = {0.2, 0.8, 0.3};
const double kFloorColour[3] = {0.5, 0.5, 0.55};
const V3 kLamp{-30, 50, -40};
const double kLampColour[3] = {1, 1, 0.9};
const double kAmbient = 0.2;  // the render settings' own

struct Pixel {
    int x, row;  // row 0 at the top, as images are read
};

// Where a world point shows: the camera turned down by its pitch, a perspective of its field
// of view over the screen's aspect.
Pixel project(V3 p) {
    const V3 d = p - kEye;
    const double a = kPitch * kPi / 180;
    // Into the camera's frame (the inverse of a turn about x by the pitch).
    const V3 c{d.x, std::cos(a) * d.y + std::sin(a) * d.z, -std::sin(a) * d.y + std::cos(a) * d.z};
    const double t = std::tan(kFov / 2 * kPi / 180), aspect = double(kWidth) / kHeight;
    const double nx = c.x / (c.z * t * aspect), ny = c.y / (c.z * t);
    const int x = int(std::floor((nx + 1) / 2 * kWidth)), y = int(std::floor((ny + 1) / 2 * kHeight));
    return {x, kHeight - 1 - y};
}

// The lit colour of a surface point with normal n, as bytes.
void lit(const double albedo[3], V3 p, V3 n, int out[3]) {
    const double k = std::fmax(0.0, dot(n, normalized(kLamp - p)));
    for (int c = 0; c < 3; ++c) out[c] = int(std::lround(std::fmin(1.0, albedo[c] * (kAmbient + kLampColour[c] * k)) * 255));
}

void expectAt(const testimg::Image& image, Pixel p, const int rgb[3], const char* what) {
    const uint8_t* got = image.at(p.x, p.row);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], got[c], 2) << what << " at " << p.x << "," << p.row << " channel " << c;
}

struct Played {
    playertest::PlayerRun run;
    testimg::Image title, world;
};

Played play(const testfiles::TempDir& tmp, const std::string& game, const std::string& name) {
    Played p;
    const std::string shots = tmp / name;
    p.run = playertest::runPlayer(tmp / "data", "--frames 60 --size 1280x720 --screenshot-at 10,60 " + shots + " " + game);
    EXPECT_EQ(0, p.run.status) << p.run.out << p.run.err;
    EXPECT_EQ("", p.run.err);
    EXPECT_TRUE(testimg::readPng(tmp / (name + "-10.png"), p.title)) << p.run.out;
    EXPECT_TRUE(testimg::readPng(tmp / (name + "-60.png"), p.world)) << p.run.out;
    return p;
}

void checkTitle(const testimg::Image& shown, int run, const std::string& picture) {
    const testfont::Probe heading(testfont::fontPath("DejaVuSans.ttf"), kHeading.size);
    const testfont::Probe small(testfont::fontPath("DejaVuSans.ttf"), kRuns.size);
    ASSERT_TRUE(heading.ok());
    testimg::Canvas canvas(kWidth, kHeight, kTitleBackground);
    EXPECT_GT(testfont::drawLabel(canvas, heading, "Zorv Quest", kHeading.x, kHeading.y, kWhite), 3000);
    EXPECT_GT(testfont::drawLabel(canvas, small, "run " + std::to_string(run), kRuns.x, kRuns.y, kRunsColour), 300);
    testgles::expectPicture(picture, testfont::opaque(canvas.image()), shown);
}

void checkWorld(const testimg::Image& shown, int run, const std::string& picture) {
    ASSERT_EQ(kWidth, shown.width);
    ASSERT_EQ(kHeight, shown.height);
    testimg::writePng(testgles::pictureFolder() + "/" + picture + ".png", shown);
    const int sky[3] = {int(std::lround(kSky[0] * 255)), int(std::lround(kSky[1] * 255)), int(std::lround(kSky[2] * 255))};
    for (Pixel p : {Pixel{640, 100}, Pixel{1200, 250}, Pixel{20, 300}}) expectAt(shown, p, sky, "sky");

    // The line of text over the sky, top left: the sky and the glyphs there, nothing else.
    const testfont::Probe probe(testfont::fontPath("DejaVuSans.ttf"), kHud.size);
    testimg::Canvas canvas(kWidth, kHeight, RGBAf{float(kSky[0]), float(kSky[1]), float(kSky[2]), 1});
    EXPECT_GT(testfont::drawLabel(canvas, probe, "run " + std::to_string(run), kHud.x, kHud.y, kWhite), 300);
    const testimg::Image expected = testfont::opaque(canvas.image());
    int worst = 0;
    for (int row = 0; row < 120; ++row)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(expected.at(x, row)[c]) - int(shown.at(x, row)[c])));
    EXPECT_LE(worst, 2) << "the line of text";

    // The cube's front face and the side towards the camera, at their middles.
    int rgb[3];
    const V3 front = turnY({0, 0, -1}, kCubeTurn), side = turnY({1, 0, 0}, kCubeTurn);
    for (V3 n : {front, side}) {
        const V3 middle = kCube + V3{n.x * 0.5, n.y * 0.5, n.z * 0.5};
        lit(kCubeColour, middle, n, rgb);
        expectAt(shown, project(middle), rgb, n.x < 0 ? "the cube's front" : "the cube's side");
    }
    // The floor in front of the objects.
    for (V3 p : {V3{1.5, 0, -2.5}, V3{-2.5, 0, -3.5}, V3{0, 0, -1.2}}) {
        lit(kFloorColour, p, {0, 1, 0}, rgb);
        expectAt(shown, project(p), rgb, "the floor");
    }
    // The sphere (faceted: each triangle has its own normal) is green, between its ambient
    // colour and its full colour.
    const uint8_t* s = shown.at(project(kSphere).x, project(kSphere).row);
    EXPECT_GT(s[1], s[0] + 40);
    EXPECT_GT(s[1], s[2] + 40);
    EXPECT_GE(s[1], int(kSphereColour[1] * kAmbient * 255) - 2);
    EXPECT_LE(s[1], int(kSphereColour[1] * 255) + 2);
}

TEST(TrialGame, ItsTitleAnd3DSceneShowAndItsSettingsLastOverTwoRuns) {
    testfiles::TempDir tmp("zv_trial_game");
    const std::string game = tmp / "trial";
    std::filesystem::copy(kGame, game, std::filesystem::copy_options::recursive);
    testfiles::Bytes font;
    ASSERT_TRUE(testfiles::readFileBytes(testfont::fontPath("DejaVuSans.ttf"), &font));
    ASSERT_TRUE(testfiles::writeFileBytes(game + "/fonts/DroidSansFallback.ttf", font));

    const Played first = play(tmp, game, "first");
    for (const char* line : {"trial: runs\t1\ttrial\n", "trial: save\tnone\n", "trial: title\t1280\t720\n",
                             "trial: scene 3d\tZVNEngine.Light\t10.0000\n", ", 0 failed Lua calls"})
        EXPECT_NE(std::string::npos, first.run.out.find(line)) << line << " in:\n" << first.run.out;
    checkTitle(first.title, 1, "trial-title-1");
    checkWorld(first.world, 1, "trial-world-1");

    const Played second = play(tmp, game, "second");
    for (const char* line : {"trial: runs\t2\ttrial\n", "trial: save\tlast run 1\n"})
        EXPECT_NE(std::string::npos, second.run.out.find(line)) << line << " in:\n" << second.run.out;
    checkTitle(second.title, 2, "trial-title-2");
    checkWorld(second.world, 2, "trial-world-2");
}

}  // namespace
