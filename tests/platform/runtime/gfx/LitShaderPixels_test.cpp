// The 3D runtime's built-in shaders on the OpenGL ES device: a turned cube with the lit
// "Diffuse" shader and its "_Color", under two directional lights, a point light and the
// ambient colour, and an unlit "Default" quad in its own "_Color", seen by an orthographic and
// by a perspective camera. The expected picture is this test's own: a ray through each pixel's
// centre finds what it hits, and the hit face is shaded with the lighting rule (the colour
// times the ambient colour plus each light's colour x intensity x max(0, n . l)), worked out
// here in doubles. Pixels that straddle an edge (rays a third of a pixel apart disagree on what
// they hit) are left out of the comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/gfx/GlesGfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "support/GlesTestDevice.h"
#include "support/PngImage.h"

namespace {

// Renders one small scene through the runtime and compares it, pixel by pixel, with a picture
// ray-traced here in doubles. The constants below feed both sides: buildScene() turns them into
// runtime objects, while castRay() and shade() use them directly. For each pixel, ray() gives the
// camera ray, castRay() the nearest surface and shade() its colour, and check() sets that against
// the bytes read back. The camera numbers are written separately in buildScene() and ray(), so a
// change to one needs the same change in the other.
const int kWidth = 160, kHeight = 120;
const double kPi = 3.14159265358979323846;

// Kept apart from the runtime's own vector type, so that an error in the runtime's maths can't
// cancel itself out in the expected picture.
struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not be zero, as its length is the divisor.
V3 normalized(V3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }

// Rotation Ry(y) Rx(x) Rz(z), degrees, as rows.
struct Rotation {
    double m[3][3];
    // The product applies the z turn first, then x, then y; another order gives a differently
    // turned cube. With only y at 90 degrees, apply() takes (0,0,1) to (1,0,0).
    static Rotation euler(double xd, double yd, double zd) {
        const double a = xd * kPi / 180, b = yd * kPi / 180, c = zd * kPi / 180;
        const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
        const double ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
        const double rz[3][3] = {{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}};
        // Must start at zero because the loops add into it.
        double xz[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) xz[i][j] += rx[i][k] * rz[k][j];
        Rotation r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r.m[i][j] += ry[i][k] * xz[k][j];
        return r;
    }
    V3 apply(V3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // A rotation's inverse is its transpose, so this reads the matrix by columns where apply()
    // reads it by rows.
    V3 applyInverse(V3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
};

struct RGB {
    double r, g, b;
};

// The scene, in numbers the test and the runtime both take.
const V3 kCubeCentre{0.1, -0.05, 0.0};
const double kCubeSize = 0.9;
const double kCubeTurn[3] = {25, 40, 10};  // Euler angles, degrees
const RGB kCubeColour{0.85, 0.35, 0.2};
const V3 kQuadCentre{-1.05, 0.6, 0.0};
const double kQuadSize = 0.5;
const RGB kQuadColour{0.4, 0.9, 0.3};
const RGB kBackground{0.1, 0.1, 0.12};
const RGB kAmbient{0.15, 0.15, 0.2};
struct DirectionalLight {
    V3 shines;  // the way its light travels
    RGB colour;
    double intensity;
};
const DirectionalLight kSun{{0.5, -0.6, 0.8}, {1.0, 0.95, 0.8}, 0.9};
const DirectionalLight kFill{{-1.0, 0.2, 0.3}, {0.3, 0.4, 1.0}, 0.6};
const V3 kLampPosition{2.0, 3.0, -4.0};
const RGB kLampColour{0.25, 0.25, 0.25};

struct Hit {
    int what = 0;  // 0 nothing, 1 the cube, 2 the quad
    // For the cube, axis * 2 plus 0 for the negative side or 1 for the positive, so 0 to 5: the
    // local +z face is 5. The quad uses 0, and a miss keeps -1.
    int face = -1;
    // Measured in multiples of the ray's direction, which need not have unit length, so it
    // compares only between hits of the same ray.
    double t = 0;
    V3 normal;
};

// Finds the nearest of the cube and the quad along the ray. The cube is tested first, and the quad
// then replaces it only when it lies closer.
Hit castRay(V3 origin, V3 direction) {
    Hit best;
    // The cube: slabs in its own space.
    const Rotation r = Rotation::euler(kCubeTurn[0], kCubeTurn[1], kCubeTurn[2]);
    // Origin and direction are both turned back and divided by the cube's size, which makes it a
    // unit cube spanning -0.5 to 0.5 while t keeps its world meaning.
    const V3 o = r.applyInverse(origin - kCubeCentre) * (1 / kCubeSize);
    const V3 d = r.applyInverse(direction) * (1 / kCubeSize);
    const double os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    double tNear = -1e300, tFar = 1e300;
    int axis = -1;
    bool missed = false;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by zero. It misses if it runs outside
        // them; otherwise this axis sets no limit.
        if (std::fabs(ds[i]) < 1e-15) {
            if (std::fabs(os[i]) > 0.5) missed = true;
            continue;
        }
        double t0 = (-0.5 - os[i]) / ds[i], t1 = (0.5 - os[i]) / ds[i];
        // Travelling towards the negative side meets the 0.5 plane first. From 3 with direction
        // -1, t0 is 3.5 and t1 is 2.5, so they are swapped to keep t0 as the entry.
        if (t0 > t1) std::swap(t0, t1);
        // The ray is inside the cube once it has entered all the slabs, so the last entry gives
        // both the distance and the face that is hit.
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
        }
        tFar = std::fmin(tFar, t1);
    }
    // If the ray leaves one slab before entering another, tNear exceeds tFar and it misses.
    // Requiring tNear above 0 also drops a cube behind the origin or around it.
    if (!missed && tNear <= tFar && tNear > 0 && axis >= 0) {
        double n[3] = {0, 0, 0};
        // The face hit looks against the ray: moving towards positive, it enters at -0.5, where
        // the normal is -1.
        n[axis] = ds[axis] > 0 ? -1 : 1;
        best.what = 1;
        best.face = axis * 2 + (ds[axis] > 0 ? 0 : 1);
        best.t = tNear;
        // Turning back is enough for the normal, since the cube's scale is the same on all axes.
        best.normal = r.apply({n[0], n[1], n[2]});
    }
    // The quad: the plane z = its centre's z, facing -z.
    if (std::fabs(direction.z) > 1e-15) {
        const double t = (kQuadCentre.z - origin.z) / direction.z;
        const V3 p = origin + direction * t;
        // Half the size each way gives x from -1.3 to -0.8 and y from 0.35 to 0.85.
        if (t > 0 && std::fabs(p.x - kQuadCentre.x) <= kQuadSize / 2 && std::fabs(p.y - kQuadCentre.y) <= kQuadSize / 2 &&
            (best.what == 0 || t < best.t)) {
            best.what = 2;
            best.face = 0;
            best.t = t;
        }
    }
    return best;
}

// Gives the colour the shaders should produce for a hit. The same origin and direction must be
// passed as were given to castRay(), because the hit point is rebuilt from them.
RGB shade(const Hit& hit, V3 origin, V3 direction) {
    if (hit.what == 0) return kBackground;
    if (hit.what == 2) return kQuadColour;  // unlit
    const V3 p = origin + direction * hit.t;
    RGB light = kAmbient;
    auto add = [&](V3 towards, RGB colour, double intensity) {
        // Faces turned away from a light get 0 from it; without the floor they would subtract
        // light.
        const double k = std::fmax(0.0, dot(hit.normal, normalized(towards))) * intensity;
        light.r += colour.r * k;
        light.g += colour.g * k;
        light.b += colour.b * k;
    };
    // The stored vector runs from the light into the scene, while the rule wants the direction
    // back towards the light.
    add(kSun.shines * -1, kSun.colour, kSun.intensity);
    add(kFill.shines * -1, kFill.colour, kFill.intensity);
    // The direction is taken from the hit point, so it varies across a face. No distance falloff
    // is applied: the lamp's full colour counts wherever it is.
    add(kLampPosition - p, kLampColour, 1.0);
    // Sums above 1 are cut off, as they are when written to an 8-bit colour target.
    return {std::fmin(1.0, kCubeColour.r * light.r), std::fmin(1.0, kCubeColour.g * light.g),
            std::fmin(1.0, kCubeColour.b * light.b)};
}

rt::Vector3f toFloat(V3 v) { return rt::Vector3f(float(v.x), float(v.y), float(v.z)); }
rt::ColorRGBAf toColour(RGB c) { return rt::ColorRGBAf(float(c.r), float(c.g), float(c.b), 1.0f); }

class LitShaderPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_gles = testgles::makeDevice(kWidth, kHeight, &error);
        ASSERT_NE(m_gles, nullptr) << error;
        // The runtime is given a plain pointer while the fixture keeps ownership, so TearDown()
        // has to unset it before freeing the device.
        rt::SetGfxDevice(m_gles.get());
        rt::GetScreenManager().SetSize(kWidth, kHeight);
        rt::GetRenderSettings().SetAmbientLight(toColour(kAmbient));
    }
    void TearDown() override {
        // Objects go before the materials their renderers were given. The remaining resets put
        // back global state that would otherwise leak into the next test.
        rt::GameObject::DestroyAll();
        for (rt::Material* m : m_materials) delete m;
        rt::GetRenderSettings().Reset();
        rt::ResetGlobalShaderProperties();
        rt::SetGfxDevice(nullptr);
        m_gles.reset();
        rt::GetScreenManager().Reset();
    }

    rt::Material* material(const char* shader, RGB colour) {
        rt::Material* m = rt::Material::CreateMaterial(rt::Shader::Find(shader), 0);
        m->SetColor(rt::PropertyToID("_Color"), toColour(colour));
        // Remembered here because TearDown() deletes the materials itself.
        m_materials.push_back(m);
        return m;
    }
    rt::Light* light(int type, const char* name) {
        rt::GameObject* object = rt::GameObject::Create(name);
        rt::Light* l = object->AddComponent<rt::Light>();
        l->SetType(type);
        return l;
    }
    void addDirectional(const DirectionalLight& d, const char* name) {
        rt::Light* l = light(rt::kLightDirectional, name);
        l->SetColor(toColour(d.colour));
        l->SetIntensity(float(d.intensity));
        // The object is turned to look the way the light travels, so the vector goes in without
        // the sign change that shade() makes.
        l->GetGameObject()->GetTransform().SetRotation(rt::LookRotation(toFloat(d.shines), rt::Vector3f(0, 1, 0)));
    }

    void buildScene(bool orthographic) {
        rt::GameObject* camObject = rt::GameObject::Create("cam");
        // These distances are the ray origins in ray(): z of -5 for the orthographic camera and -3
        // for the perspective one.
        camObject->GetTransform().SetPosition(rt::Vector3f(0, 0, orthographic ? -5.0f : -3.0f));
        rt::Camera* cam = camObject->AddComponent<rt::Camera>();
        cam->SetOrthographic(orthographic);
        // Half the view's height in world units. At 1, the -1 to 1 range that ray() computes for y
        // is already a world coordinate.
        cam->SetOrthographicSize(1.0f);
        // The full vertical angle; ray() uses half of it, 30 degrees.
        cam->SetFov(60.0f);
        cam->SetClearFlags(rt::kClearSolidColor);
        cam->SetBackgroundColor(toColour(kBackground));

        rt::GameObject* cube = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
        rt::Transform& t = cube->GetTransform();
        t.SetPosition(toFloat(kCubeCentre));
        t.SetLocalEulerAngles(rt::Vector3f(float(kCubeTurn[0]), float(kCubeTurn[1]), float(kCubeTurn[2])));
        t.SetLocalScale(rt::Vector3f(float(kCubeSize), float(kCubeSize), float(kCubeSize)));
        cube->QueryComponent<rt::Renderer>()->SetMaterial(material("Diffuse", kCubeColour), 0);

        rt::GameObject* quad = rt::GameObject::CreatePrimitive(rt::kPrimitiveQuad);
        quad->GetTransform().SetPosition(toFloat(kQuadCentre));
        quad->GetTransform().SetLocalScale(rt::Vector3f(float(kQuadSize), float(kQuadSize), 1));
        quad->QueryComponent<rt::Renderer>()->SetMaterial(material("Default", kQuadColour), 0);

        addDirectional(kSun, "sun");
        addDirectional(kFill, "fill");
        // Intensity is left at the light's default, which shade() takes to be 1.0.
        rt::Light* lamp = light(rt::kLightPoint, "lamp");
        lamp->SetColor(toColour(kLampColour));
        lamp->GetGameObject()->GetTransform().SetPosition(toFloat(kLampPosition));
        // Lights that light nothing: a spot light, a disabled light, a light on an inactive object.
        light(rt::kLightSpot, "spot")->SetIntensity(5.0f);
        // The extra lights are given a strong intensity so that one wrongly taking part would
        // shift the cube's colours well past the tolerance.
        rt::Light* off = light(rt::kLightDirectional, "off");
        off->SetIntensity(5.0f);
        off->SetEnabled(false);
        rt::Light* hidden = light(rt::kLightPoint, "hidden");
        hidden->SetIntensity(5.0f);
        hidden->GetGameObject()->SetActive(false);
    }

    // The ray through pixel (x, y) (y up, fractions of a pixel allowed).
    void ray(bool orthographic, double px, double py, V3* origin, V3* direction) const {
        // Maps pixels to -1 to 1. The centre of the leftmost pixel, 0.5, gives -0.99375, and the
        // 4:3 aspect widens that to x = -1.325 in the orthographic view.
        const double nx = px / kWidth * 2 - 1, ny = py / kHeight * 2 - 1, aspect = double(kWidth) / kHeight;
        if (orthographic) {
            *origin = {nx * aspect, ny, -5};
            *direction = {0, 0, 1};
        } else {
            // The direction has z = 1, so t equals the depth in front of the camera. At depth 3
            // the view reaches about 1.73 up and down.
            const double tanHalf = std::tan(30.0 * kPi / 180);
            *origin = {0, 0, -3};
            *direction = {nx * tanHalf * aspect, ny * tanHalf, 1};
        }
    }

    void check(bool orthographic, const std::string& picture) {
        buildScene(orthographic);
        rt::RenderCameras();
        std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
        ASSERT_TRUE(m_gles->ReadPixels(0, 0, kWidth, kHeight, px.data()));
        const testimg::Image shown = testimg::fromBottomUp(px.data(), kWidth, kHeight);

        testimg::Image expected(kWidth, kHeight);
        int compared = 0, skipped = 0, cubePixels = 0, quadPixels = 0, worst = 0, faces = 0;
        bool faceSeen[6] = {};
        std::string where;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                V3 o, d;
                // Half a pixel is added to sample at the centre, where the rasterizer samples too.
                ray(orthographic, x + 0.5, y + 0.5, &o, &d);
                const Hit hit = castRay(o, d);
                const RGB c = shade(hit, o, d);
                // Image rows run from the top while y counts up from the bottom, so y = 0 is row
                // 119.
                uint8_t* e = expected.at(x, kHeight - 1 - y);
                e[0] = uint8_t(std::lround(c.r * 255));
                e[1] = uint8_t(std::lround(c.g * 255));
                e[2] = uint8_t(std::lround(c.b * 255));
                e[3] = 255;
                bool straddles = false;
                const double offsets[4][2] = {{-0.34, -0.34}, {0.34, -0.34}, {-0.34, 0.34}, {0.34, 0.34}};
                for (const auto& off : offsets) {
                    V3 o2, d2;
                    ray(orthographic, x + 0.5 + off[0], y + 0.5 + off[1], &o2, &d2);
                    const Hit h2 = castRay(o2, d2);
                    // Comparing faces as well as objects also leaves out the edges between two
                    // faces of the cube.
                    if (h2.what != hit.what || h2.face != hit.face) straddles = true;
                }
                if (straddles) {
                    ++skipped;
                    continue;
                }
                ++compared;
                quadPixels += hit.what == 2;
                if (hit.what == 1) {
                    ++cubePixels;
                    if (!faceSeen[hit.face]) ++faces;
                    faceSeen[hit.face] = true;
                }
                const uint8_t* s = shown.at(x, kHeight - 1 - y);
                // Only red, green and blue are compared; the alpha of the rendered picture is not
                // checked.
                for (int k = 0; k < 3; ++k) {
                    const int diff = std::abs(int(e[k]) - int(s[k]));
                    if (diff > worst) {
                        worst = diff;
                        where = std::to_string(x) + "," + std::to_string(y) + " expected " + std::to_string(e[0]) + "," +
                                std::to_string(e[1]) + "," + std::to_string(e[2]) + " got " + std::to_string(s[0]) +
                                "," + std::to_string(s[1]) + "," + std::to_string(s[2]);
                    }
                }
            }
        // Both pictures are written before the expectations below, so they are there to look at
        // when the comparison fails.
        testimg::writePng(testgles::pictureFolder() + "/" + picture + ".png", shown);
        testimg::writePng(testgles::pictureFolder() + "/" + picture + "-expected.png", expected);
        // Two steps of 255 leave room for rounding and float shading. The background's 0.1 is
        // 25.5, which rounds to 26 here but could come out as 25 on the device.
        EXPECT_LE(worst, 2) << where;
        EXPECT_EQ(3, faces) << "the turned cube shows three faces";
        // These minimums stop the test from passing on a picture of mostly background. The quad
        // covers about 30 x 30 pixels in the orthographic view and 17 x 17, roughly 300, in the
        // perspective one.
        EXPECT_GT(cubePixels, 800);
        EXPECT_GT(quadPixels, 200);
        // Bounds how much may be skipped, so that leaving out edges can't hide a real mismatch
        // over a wide area.
        EXPECT_LT(skipped, compared / 20) << "edge pixels left out";
    }

    std::unique_ptr<rt::GlesGfxDevice> m_gles;
    std::vector<rt::Material*> m_materials;
};

TEST_F(LitShaderPixels, ALitCubeUnderAnOrthographicCamera) { check(true, "lit-cube-orthographic"); }
TEST_F(LitShaderPixels, ALitCubeUnderAPerspectiveCamera) { check(false, "lit-cube-perspective"); }

}  // namespace
