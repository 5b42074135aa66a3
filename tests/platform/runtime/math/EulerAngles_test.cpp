// Euler angles read back from rotations near the poles (pitch about +-90 degrees), where yaw and
// roll turn about almost the same axis. Each case sets angles in degrees, reads them back, and
// checks against rotation matrices the test builds itself in doubles (R = Ry(yaw) Rx(pitch)
// Rz(roll)): the angles read back must give the same rotation to float precision, the pitch
// must be the one set, and where the angles are well determined (a roll of 0, or a pitch away
// from the pole) yaw and roll must be the ones set too.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"

namespace {

const double kPi = 3.14159265358979323846;

struct M3 {
    double m[3][3];
};

M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Ry(y) Rx(x) Rz(z), angles in degrees.
M3 rotation(double x, double y, double z) {
    const double a = x * kPi / 180, b = y * kPi / 180, c = z * kPi / 180;
    const M3 rx{{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
    const M3 ry{{{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}}};
    const M3 rz{{{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}}};
    return mul(ry, mul(rx, rz));
}

double worst(const M3& a, const M3& b) {
    double w = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) w = std::fmax(w, std::fabs(a.m[i][j] - b.m[i][j]));
    return w;
}

// The distance of two angles in degrees, round the circle.
double angleGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

struct Case {
    float pitch, yaw, roll;
};

const Case kCases[] = {
    {89.9f, 0, 0},        {-89.9f, 0, 0},       {89.99f, 0, 0},       {89.999f, 0, 0},    {89.9999f, 0, 0},
    {90, 0, 0},           {-90, 0, 0},          {270.1f, 0, 0},       {89.5f, 30, 0},     {89.9f, 30, 0},
    {89.99f, -120, 0},    {-89.999f, 179.5f, 0}, {90, 45, 0},         {-90, -60, 0},      {89.9f, 30, 20},
    {89.99f, 10, -170},   {-89.9f, 200, 45},    {90, 30, 20},         {-90, 10, 80},      {89.9999f, 15, 25},
    {88, 40, 60},         {-85, -100, 130},     {45, 0, 0},           {0.001f, 0, 0},     {0, 0, 0},
};

TEST(EulerAngles, NearThePolesTheAnglesReadBackAsTheyWereSet) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "set (" << c.pitch << ", " << c.yaw << ", " << c.roll << ")");
        const rt::Quaternionf q = rt::EulerToQuaternion(rt::Vector3f(c.pitch, c.yaw, c.roll));
        const rt::Vector3f back = rt::QuaternionToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // One rotation, to float precision.
        EXPECT_LE(worst(rotation(back.x, back.y, back.z), rotation(c.pitch, c.yaw, c.roll)), 5e-7)
            << "read (" << back.x << ", " << back.y << ", " << back.z << ")";

        // The pitch as set: a pitch beyond 90 reads as its mirror (180 - pitch) with yaw and
        // roll turned half a circle, which none of these cases is.
        EXPECT_LE(angleGap(back.x, c.pitch), 2e-5) << "pitch read " << back.x;
        // Yaw and roll are as well determined as cos(pitch) lets the rotation tell them apart;
        // with no roll, nothing needs telling apart.
        const double cosPitch = std::fabs(std::cos(c.pitch * kPi / 180));
        const double tolerance = c.roll == 0 ? 2e-5 : 2e-5 + 1e-5 / std::fmax(cosPitch, 1e-12);
        EXPECT_LE(angleGap(back.y, c.yaw), tolerance) << "yaw read " << back.y;
        EXPECT_LE(angleGap(back.z, c.roll), tolerance) << "roll read " << back.z;
    }
}

// The transform's angles go the same way.
TEST(EulerAngles, ATransformKeepsAPitchNearThePole) {
    rt::GameObject* object = rt::GameObject::Create("turned");
    rt::Transform& t = object->GetTransform();
    t.SetLocalEulerAngles(rt::Vector3f(89.9f, 0, 0));
    const rt::Vector3f e = t.GetLocalEulerAngles();
    EXPECT_NEAR(89.9f, e.x, 2e-5f);
    EXPECT_EQ(0.0f, e.y);
    EXPECT_EQ(0.0f, e.z);
    rt::GameObject::Destroy(object);
}

}  // namespace
