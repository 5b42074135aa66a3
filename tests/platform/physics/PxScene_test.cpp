// The physics SDK's query scene: object creation with its version checks, and ray queries
// against static capsules checked against a ray-capsule intersection worked out here in
// world space and doubles (the scene works in the capsule's own frame and floats).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PxPhysics.h"

namespace {

struct RecordingErrors : PxErrorCallback {
    void reportError(PxErrorCode code, const char* message, const char*, int) override {
        codes.push_back(code);
        messages.push_back(message);
    }
    std::vector<PxErrorCode> codes;
    std::vector<std::string> messages;
};

class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        ASSERT_NE(foundation, nullptr);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        ASSERT_NE(physics, nullptr);
        material = physics->createMaterial(0.5f, 0.5f, 0.1f);
        ASSERT_NE(material, nullptr);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        scene = physics->createScene(desc);
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        for (PxRigidStatic* a : actors) a->release();
        if (scene) scene->release();
        if (material) material->release();
        if (physics) physics->release();
        if (foundation) foundation->release();
    }

    // A static actor with one exclusive capsule shape, added to the scene (as colliders make them).
    PxRigidStatic* addCapsule(const PxTransform& pose, float radius, float halfHeight, void* user = nullptr) {
        PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
        PxShape* shape = physics->createShape(PxCapsuleGeometry(radius, halfHeight), *material, true);
        EXPECT_NE(shape, nullptr);
        actor->attachShape(*shape);
        shape->release();
        shape->userData = user;
        scene->addActor(*actor);
        actor->setGlobalPose(pose);
        actors.push_back(actor);
        return actor;
    }

    PxDefaultAllocator allocator;
    RecordingErrors errors;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
    std::vector<PxRigidStatic*> actors;
};

struct D3 {
    double x, y, z;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 toD(const PxVec3& v) { return {v.x, v.y, v.z}; }

// Smallest t >= 0 with |w + t d|^2 = r^2, restricted by `accept`; -1 when none.
template <typename F>
double sphereLike(D3 w, D3 d, double r, F accept) {
    const double a = dot(d, d), b = 2 * dot(w, d), c = dot(w, w) - r * r;
    const double disc = b * b - 4 * a * c;
    if (a < 1e-15 || disc < 0) return -1;
    for (double t : {(-b - std::sqrt(disc)) / (2 * a), (-b + std::sqrt(disc)) / (2 * a)})
        if (t >= 0 && accept(t)) return t;
    return -1;
}

struct Expected {
    bool hit = false;
    double t = 0;
    D3 normal{0, 0, 0};
};

// The capsule as a segment A-B with radius r, all in world space.
Expected rayCapsule(D3 o, D3 d, D3 A, D3 B, double r) {
    const D3 axis = B - A;
    const double len = std::sqrt(dot(axis, axis));
    const D3 u = axis * (1.0 / len);
    auto closestOnSegment = [&](D3 p) {
        double s = dot(p - A, u);
        s = s < 0 ? 0 : (s > len ? len : s);
        return A + u * s;
    };
    Expected e;
    const D3 c0 = closestOnSegment(o);
    if (dot(o - c0, o - c0) <= r * r) {
        e.hit = true;
        e.normal = d * -1;
        return e;
    }
    double best = -1;
    // Side: the components of w and d across the axis.
    const D3 w = o - A;
    const D3 wp = w - u * dot(w, u), dp = d - u * dot(d, u);
    const double ts = sphereLike(wp, dp, r, [&](double t) {
        const double s = dot(w + d * t, u);
        return s >= 0 && s <= len;
    });
    if (ts >= 0) best = ts;
    for (D3 cap : {A, B}) {
        const double tc = sphereLike(o - cap, d, r, [](double) { return true; });
        if (tc >= 0 && (best < 0 || tc < best)) best = tc;
    }
    if (best < 0) return e;
    e.hit = true;
    e.t = best;
    const D3 p = o + d * best;
    const D3 n = p - closestOnSegment(p);
    e.normal = n * (1.0 / std::sqrt(dot(n, n)));
    return e;
}

PxQuat randomRotation(std::mt19937& rng) {
    std::normal_distribution<float> n(0, 1);
    PxQuat q(n(rng), n(rng), n(rng), n(rng));
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

PxVec3 randomUnit(std::mt19937& rng) {
    std::normal_distribution<float> n(0, 1);
    PxVec3 v(n(rng), n(rng), n(rng));
    return v * (1.0f / v.magnitude());
}

}  // namespace

TEST(PhysicsObjects, VersionsAndTheOneFoundation) {
    PxDefaultAllocator allocator;
    RecordingErrors errors;
    EXPECT_EQ(PxCreateFoundation(0x01000001, allocator, errors), nullptr);
    ASSERT_EQ(errors.codes.size(), 1u);
    PxFoundation* f = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PxGetFoundation(), f);
    EXPECT_EQ(PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors), nullptr);
    EXPECT_EQ(errors.codes.size(), 2u);

    EXPECT_EQ(PxCreatePhysics(0x03030000, *f, PxTolerancesScale()), nullptr);
    EXPECT_EQ(errors.codes.size(), 3u);
    PxPhysics* p = PxCreatePhysics(PX_PHYSICS_VERSION, *f, PxTolerancesScale(), false, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTolerancesScale().length, 1.0f);
    EXPECT_EQ(p->getTolerancesScale().mass, 1000.0f);
    EXPECT_EQ(p->getTolerancesScale().speed, 10.0f);
    PxRegisterArticulations(*p);
    PxRegisterHeightFields(*p);
    PxRegisterCloth(*p);
    PxRegisterParticles(*p);

    PxMaterial* m = p->createMaterial(0.5f, 0.5f, 0.1f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getStaticFriction(), 0.5f);
    EXPECT_EQ(m->getDynamicFriction(), 0.5f);
    EXPECT_EQ(m->getRestitution(), 0.1f);
    EXPECT_EQ(p->createMaterial(-1.0f, 0.5f, 0.1f), nullptr);

    // A scene without dispatcher, filter shader or callbacks: queries only.
    PxSceneDesc desc(p->getTolerancesScale());
    desc.gravity = PxVec3(0, -9.81f, 0);
    PxScene* s = p->createScene(desc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getGravity().y, -9.81f);
    desc.gravity = PxVec3(NAN, 0, 0);
    EXPECT_EQ(p->createScene(desc), nullptr);

    // Height fields are never cooked here: a geometry without one makes no shape.
    EXPECT_EQ(p->createShape(PxHeightFieldGeometry(), *m, true), nullptr);
    EXPECT_EQ(p->createShape(PxCapsuleGeometry(0.0f, 1.0f), *m, true), nullptr);

    s->release();
    m->release();
    p->release();
    f->release();
    EXPECT_EQ(PxGetFoundation(), nullptr);
}

TEST_F(PhysicsScene, RandomRaysMatchTheIntersectionOfTheCapsule) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0, misses = 0, inside = 0;
    for (int shapeNo = 0; shapeNo < 8; ++shapeNo) {
        const float radius = 0.2f + 0.8f * (u(rng) + 1.0f);
        const float half = 0.00001f + 1.5f * (u(rng) + 1.0f);
        const PxTransform pose(PxVec3(u(rng) * 5, u(rng) * 5, u(rng) * 5), randomRotation(rng));
        PxRigidStatic* actor = addCapsule(pose, radius, half);
        const D3 A = toD(pose.transform(PxVec3(-half, 0, 0)));
        const D3 B = toD(pose.transform(PxVec3(half, 0, 0)));

        for (int i = 0; i < 60; ++i) {
            // Origins around the capsule, aimed near it so that hits, grazes and misses all occur.
            const PxVec3 origin = pose.p + randomUnit(rng) * (0.5f + 6.0f * (u(rng) + 1.0f) * 0.5f);
            const PxVec3 aim = pose.p + PxVec3(u(rng), u(rng), u(rng)) * (half + radius * 1.5f);
            PxVec3 dir = aim - origin;
            dir = dir * (1.0f / dir.magnitude());
            const float maxDist = i % 5 == 0 ? 3.0f : 100.0f;

            Expected want = rayCapsule(toD(origin), toD(dir), A, B, radius);
            if (want.hit && want.t > maxDist) want.hit = false;
            PxRaycastBuffer got;
            const bool hit = scene->raycast(origin, dir, maxDist, got);
            // Rays that graze the surface may fall either way in floats; skip those.
            const double grazing = [&] {
                double lo = 1e9;
                for (double t = 0; t < 20; t += 0.01) {
                    const D3 p = toD(origin) + toD(dir) * t;
                    const D3 ab = B - A;
                    double s = dot(p - A, ab) / dot(ab, ab);
                    s = s < 0 ? 0 : (s > 1 ? 1 : s);
                    const D3 c = A + ab * s;
                    lo = std::min(lo, std::fabs(std::sqrt(dot(p - c, p - c)) - radius));
                }
                return lo;
            }();
            if (want.hit != hit && grazing < 1e-3) continue;
            ASSERT_EQ(hit, want.hit) << "shape " << shapeNo << " ray " << i;
            ASSERT_EQ(got.hasBlock, hit);
            if (!hit) {
                ++misses;
                continue;
            }
            want.t == 0 ? ++inside : ++hits;
            const PxRaycastHit& h = got.block;
            EXPECT_NEAR(h.distance, want.t, 2e-4 * (1 + want.t));
            const D3 point = toD(origin) + toD(dir) * want.t;
            EXPECT_NEAR(h.position.x, point.x, 5e-4);
            EXPECT_NEAR(h.position.y, point.y, 5e-4);
            EXPECT_NEAR(h.position.z, point.z, 5e-4);
            EXPECT_NEAR(h.normal.x, want.normal.x, 2e-3);
            EXPECT_NEAR(h.normal.y, want.normal.y, 2e-3);
            EXPECT_NEAR(h.normal.z, want.normal.z, 2e-3);
            EXPECT_EQ(h.actor, actor);
            EXPECT_EQ(h.faceIndex, PX_NO_FACE);
        }
        // One capsule at a time: the next loop tests the next one alone.
        scene->removeActor(*actor);
    }
    // The sample covered all three outcomes.
    EXPECT_GT(hits, 100) << misses << " " << inside;
    EXPECT_GT(misses, 100);
    EXPECT_GT(inside, 5);
}

TEST_F(PhysicsScene, TheNearestOfTwoCapsulesIsReported) {
    int nearTag = 0, farTag = 0;
    // Far one first: the answer must not depend on the order of the actors.
    addCapsule(PxTransform(PxVec3(0, 0, 10)), 0.5f, 1.0f, &farTag);
    addCapsule(PxTransform(PxVec3(0, 0, 4)), 0.5f, 1.0f, &nearTag);
    PxRaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(0, 0, 1), 100.0f, hit));
    EXPECT_EQ(hit.block.shape->userData, &nearTag);
    EXPECT_FLOAT_EQ(hit.block.distance, 3.5f);
    EXPECT_FLOAT_EQ(hit.block.normal.z, -1.0f);
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0, 20), PxVec3(0, 0, -1), 100.0f, hit));
    EXPECT_EQ(hit.block.shape->userData, &farTag);
    EXPECT_FLOAT_EQ(hit.block.distance, 9.5f);
}

// Far from a small capsule the quadratic's terms grow with the square of the distance, and
// in floats the hit moves or vanishes; distances stay exact to a small part of the radius.
TEST_F(PhysicsScene, RaysFromFarAwayStillMeetASmallCapsuleExactly) {
    const float radius = 0.05f, half = 0.1f;
    const PxTransform pose(PxVec3(3, -2, 1), PxQuat(0.3f, 0.5f, -0.2f, 0.787401f));
    addCapsule(pose, radius, half);
    const D3 A = toD(pose.transform(PxVec3(-half, 0, 0)));
    const D3 B = toD(pose.transform(PxVec3(half, 0, 0)));
    struct Case {
        float distance;
        PxVec3 from;   // a direction to the origin, scaled by `distance`
        PxVec3 offset; // where the ray aims, from the capsule's centre
    };
    const Case cases[] = {
        {2000, {0, 0, -1}, {0, 0, 0}},          {5000, {1, 0.2f, 0}, {0, 0.02f, 0}},
        {20000, {-0.3f, 1, 0.4f}, {0.01f, 0, 0}}, {50000, {0.5f, -0.5f, 0.7f}, {0, 0, 0.03f}},
    };
    for (const Case& c : cases) {
        const PxVec3 origin = pose.p + c.from * (c.distance / c.from.magnitude());
        PxVec3 dir = pose.p + c.offset - origin;
        dir = dir * (1.0f / dir.magnitude());
        const Expected want = rayCapsule(toD(origin), toD(dir), A, B, radius);
        ASSERT_TRUE(want.hit) << c.distance;
        PxRaycastBuffer got;
        ASSERT_TRUE(scene->raycast(origin, dir, 1e6f, got)) << c.distance;
        // The origin itself is known only to a float's step at that distance.
        EXPECT_NEAR(got.block.distance, want.t, 0.2 * radius + want.t * 2e-7) << c.distance;
    }
}

TEST_F(PhysicsScene, BadRaysFindNothing) {
    addCapsule(PxTransform(PxVec3(0, 0, 5)), 1.0f, 1.0f);
    struct Case {
        const char* what;
        PxVec3 dir;
        float distance;
        bool reported;
    } cases[] = {
        {"zero direction", PxVec3(0, 0, 0), 10.0f, true},
        {"direction not unit", PxVec3(0, 0, 10), 10.0f, true},
        {"negative distance", PxVec3(0, 0, 1), -1.0f, true},
        {"distance not a number", PxVec3(0, 0, 1), NAN, true},
        {"too short", PxVec3(0, 0, 1), 3.99f, false},
    };
    for (const Case& c : cases) {
        errors.codes.clear();
        PxRaycastBuffer hit;
        EXPECT_FALSE(scene->raycast(PxVec3(0, 0, 0), c.dir, c.distance, hit)) << c.what;
        EXPECT_FALSE(hit.hasBlock) << c.what;
        EXPECT_EQ(errors.codes.size(), c.reported ? 1u : 0u) << c.what;
    }
    // The largest float and infinity both reach any distance.
    PxRaycastBuffer hit;
    EXPECT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(0, 0, 1), FLT_MAX, hit));
    EXPECT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(0, 0, 1), std::numeric_limits<float>::infinity(), hit));
    EXPECT_FLOAT_EQ(hit.block.distance, 4.0f);
    // Exactly at the limit still hits.
    EXPECT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(0, 0, 1), 4.0f, hit));
}

TEST_F(PhysicsScene, ShapesFollowTheirActorsAndFlags) {
    PxRigidStatic* actor = addCapsule(PxTransform(PxVec3(0, 0, 5)), 0.5f, 1.0f);
    PxRaycastBuffer hit;
    const PxVec3 down(0, -1, 0);
    ASSERT_TRUE(scene->raycast(PxVec3(0, 10, 5), down, 100.0f, hit));
    // Along x: the ray from above meets the side at y = 0.5.
    EXPECT_FLOAT_EQ(hit.block.distance, 9.5f);

    // A capsule laid along z by its pose: a quarter turn about y takes x to -z.
    const float s = std::sqrt(0.5f);
    actor->setGlobalPose(PxTransform(PxVec3(3, 0, 0), PxQuat(0, s, 0, s)));
    EXPECT_FALSE(scene->raycast(PxVec3(0, 10, 5), down, 100.0f, hit));
    ASSERT_TRUE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit));
    EXPECT_NEAR(hit.block.distance, 8.5f, 1e-5f);

    // New geometry, same shape.
    PxShape* shape = nullptr;
    ASSERT_EQ(actor->getShapes(&shape, 1), 1u);
    shape->setGeometry(PxCapsuleGeometry(1.0f, 2.0f));
    ASSERT_TRUE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit));
    EXPECT_NEAR(hit.block.distance, 7.0f, 1e-5f);
    shape->setGeometry(PxCapsuleGeometry(-1.0f, 2.0f));  // refused, kept
    PxCapsuleGeometry g;
    ASSERT_TRUE(shape->getCapsuleGeometry(g));
    EXPECT_EQ(g.radius, 1.0f);

    // Not a scene-query shape: not hit. Trigger shapes are.
    shape->setFlags(PxShapeFlag::eSIMULATION_SHAPE);
    EXPECT_FALSE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit));
    shape->setFlags(PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE);
    EXPECT_TRUE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit));
    // A query for dynamic actors only sees none.
    EXPECT_FALSE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit, PxHitFlag::eDEFAULT,
                                PxQueryFilterData(PxQueryFlag::eDYNAMIC)));

    // Out of the scene: not hit; back in: hit.
    scene->removeActor(*actor);
    EXPECT_EQ(actor->getScene(), nullptr);
    EXPECT_FALSE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit));
    EXPECT_TRUE(scene->addActor(*actor));
    EXPECT_FALSE(scene->addActor(*actor));
    EXPECT_TRUE(scene->raycast(PxVec3(3, 0, -10), PxVec3(0, 0, 1), 100.0f, hit));
}

TEST_F(PhysicsScene, SharedReferencesLiveAsLongAsTheirHolders) {
    PxRigidStatic* a = physics->createRigidStatic(PxTransform());
    PxRigidStatic* b = physics->createRigidStatic(PxTransform());
    PxShape* exclusive = physics->createShape(PxCapsuleGeometry(1, 1), *material, true);
    EXPECT_EQ(material->getReferenceCount(), 2u);
    EXPECT_TRUE(a->attachShape(*exclusive));
    EXPECT_FALSE(b->attachShape(*exclusive));
    EXPECT_EQ(exclusive->getActor(), a);
    EXPECT_EQ(exclusive->getReferenceCount(), 2u);
    exclusive->release();  // the actor keeps it

    PxShape* shared = physics->createShape(PxCapsuleGeometry(1, 1), *material, false);
    EXPECT_TRUE(a->attachShape(*shared));
    EXPECT_TRUE(b->attachShape(*shared));
    shared->release();
    EXPECT_EQ(shared->getReferenceCount(), 2u);
    scene->addActor(*a);
    a->release();  // leaves the scene, drops both its shapes
    EXPECT_EQ(scene->getNbActors(), 0u);
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    b->release();
    EXPECT_EQ(material->getReferenceCount(), 1u);
}
