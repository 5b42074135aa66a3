// Capsule colliders in the physics module's query scene: their world size from the
// transform's scale, rays against them checked with a ray-capsule intersection worked out
// in the test, and the shape following the game object (moved, disabled, deactivated,
// destroyed). The manager's query reports the nearest hit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/Renderer.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/PhysicsErrorCallback.h"
#include "runtime_ext/physics/PhysicsManager.h"
#include "support/RayCapsuleOracle.h"

namespace {

using raycapsule::V;

// Installation has to precede the first class lookup, which SetUp makes; a static initialiser runs
// early enough for that.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

V v(const rt::Vector3f& a) { return {a.x, a.y, a.z}; }

// Kind and text are kept apart because the last test compares each on its own.
std::vector<std::pair<int, std::string>> s_log;

// The format is expanded here, so a caller that passed a foreign message as the format would have
// its percent signs interpreted. The last test sends such a message to see that it arrives whole.
void keepLog(int kind, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    s_log.push_back({kind, text});
}

// Each test starts with an empty scene and ends by destroying its objects. The helpers place a
// capsule, cast a ray through the manager and work out the world capsule that the shape is
// compared with.
class ColliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        s_log.clear();
        // The printer is in place before the class lookup, so lines from the module's set-up can
        // land in the log. A test that counts lines has to clear it first.
        rt::SetConsolePrinter(keepLog);
        rt::FindClassInfo(0);  // the class list, and with it the physics module's set-up
    }
    void TearDown() override {
        // Takes the colliders away with their objects; otherwise their shapes would stand in the
        // way of the next test's rays.
        rt::GameObject::DestroyAll();
        rt::SetConsolePrinter(nullptr);
    }

    // A capsule collider on a new object placed at position, rotated by Euler degrees, scaled.
    CapsuleCollider* capsule(const rt::Vector3f& position, const rt::Vector3f& degrees = {},
                                 const rt::Vector3f& scale = {1, 1, 1}) {
        rt::GameObject* go = rt::GameObject::Create("capsule");
        // The object has no parent, so these local values are also its place, rotation and scale
        // in the world.
        go->GetTransform().SetLocalTRS(position, rt::EulerToQuaternion(degrees), scale);
        // Added by name, the way a script does it. Nothing is drawn on this object, so the
        // collider gets the reset values: radius 0.5, height 1, along y.
        auto* c = dynamic_cast<CapsuleCollider*>(go->AddComponent("CapsuleCollider"));
        // An EXPECT because the ASSERT macros return without a value, which a function returning a
        // pointer cannot do.
        EXPECT_NE(c, nullptr);
        return c;
    }

    static bool cast(const rt::Vector3f& origin, const rt::Vector3f& direction, float distance, rt::RaycastHit* hit,
                     int mask = -1) {
        rt::RaycastHit h;
        // The manager refuses a direction that is not of unit length, so callers of this helper
        // may pass any non-zero one.
        const rt::Ray ray(origin, rt::NormalizeSafe(direction));
        const bool ok = GetPhysicsManager().Raycast(ray, distance, h, mask);
        // The record is copied on a miss as well and then holds a fresh RaycastHit. A test about
        // what a miss does to the caller's record has to call the manager itself.
        if (hit) *hit = h;
        return ok;
    }

    // The world segment and radius the collider stands for, from its settings and the
    // transform as the collider's description gives them.
    static void worldCapsule(const CapsuleCollider& c, V* a, V* b, double* r) {
        // The height is scaled by |y| and the radius by the larger of |x| and |z|, whichever
        // direction the capsule has. With scale (2, 1, 3), radius 0.5 and height 4 this gives
        // radius 1.5, height 4 and a straight part of 4 - 3 = 1.
        const rt::Transform& t = *c.GetTransform();
        const rt::Vector3f s = t.GetWorldScaleLossy();
        // The floor of 1e-5 keeps a height of zero from giving an empty capsule; the absolute
        // value makes mirrored scales count like plain ones.
        const double h = std::max(std::fabs(double(c.GetHeight()) * s.y), 1e-5);
        *r = std::max(std::max(std::fabs(double(s.x)), std::fabs(double(s.z))) * c.GetRadius(), 1e-5);
        // The height includes both caps, so two radii come off to get the distance between the cap
        // centres. When the caps use up the whole height the result would be zero or negative, and
        // the floor leaves practically a sphere.
        const double len = std::max(h - 2 * *r, 1e-5);
        rt::Vector3f local;
        local[c.GetDirection()] = 1.0f;
        // The axis has to be of unit length, or the segment's ends would not lie len / 2 from the
        // centre. The centre, on the other hand, goes through the whole transform, scale included.
        const V axis = v(t.TransformDirection(local));
        const V centre = v(t.TransformPoint(c.GetCenter()));
        *a = centre - axis * (len / 2);
        *b = centre + axis * (len / 2);
    }
};

TEST_F(ColliderTest, TheModuleRegistersItsClassesAndMakesTheSdkObjects) {
    const rt::ClassInfo* collider = rt::FindClassInfo(rt::kClassCollider);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->name, "Collider");
    EXPECT_TRUE(collider->isAbstract);
    EXPECT_TRUE(rt::IsDerivedFromClassID(rt::kClassCapsuleCollider, rt::kClassCollider));
    EXPECT_TRUE(rt::IsDerivedFromClassID(rt::kClassCapsuleCollider, 2));
    // Nothing in this test creates these objects; they exist because SetUp asked for the class
    // list. The cooking object is expected to be null at this point.
    ASSERT_NE(mFoundation, nullptr);
    ASSERT_NE(mPhysics, nullptr);
    ASSERT_NE(mScene, nullptr);
    ASSERT_NE(mMaterial, nullptr);
    EXPECT_EQ(mCooking, nullptr);
    EXPECT_FLOAT_EQ(mMaterial->getStaticFriction(), 0.5f);
    EXPECT_FLOAT_EQ(mMaterial->getDynamicFriction(), 0.5f);
    EXPECT_FLOAT_EQ(mMaterial->getRestitution(), 0.1f);
    EXPECT_FLOAT_EQ(mScene->getGravity().y, -9.81f);
    EXPECT_FLOAT_EQ(mPhysics->getTolerancesScale().mass, 1000.0f);
}

TEST_F(ColliderTest, WorldSizeFollowsTheScale) {
    struct Case {
        rt::Vector3f scale;
        float radius, height;
        float wantRadius, wantLength;
    };
    // `wantLength` is the straight part between the cap centres. Row four, scale (-2, -1, 1):
    // radius 0.5 * 2 = 1, height 4 * 1 = 4, length 4 - 2 = 2. In row two 0.5 - 1 is negative and
    // in the last row both sizes are zero, so the floor of 0.00001 applies.
    const Case cases[] = {
        {{1, 1, 1}, 0.5f, 2.0f, 0.5f, 1.0f},      // cap centres 1 apart, total length 2
        {{1, 1, 1}, 0.5f, 0.5f, 0.5f, 0.00001f},  // practically a sphere
        {{2, 1, 3}, 0.5f, 4.0f, 1.5f, 1.0f},
        {{-2, -1, 1}, 0.5f, 4.0f, 1.0f, 2.0f},    // mirrored scales count by their size
        {{1, 1, 1}, 0.0f, 0.0f, 0.00001f, 0.00001f},
    };
    for (const Case& c : cases) {
        CapsuleCollider* cc = capsule({0, 0, 0}, {}, c.scale);
        cc->SetRadius(c.radius);
        cc->SetHeight(c.height);
        // No ray is cast in this test, so the colliders are brought up to date by hand before the
        // shape is inspected.
        GetPhysicsManager().SyncColliders();
        ASSERT_NE(cc->GetShape(), nullptr);
        PxCapsuleGeometry g;
        ASSERT_TRUE(cc->GetShape()->getCapsuleGeometry(g));
        EXPECT_FLOAT_EQ(g.radius, c.wantRadius);
        // The shape stores half of the straight part. The tolerance is a tenth of the smallest
        // length in the table, so the floor value is still told apart from zero.
        EXPECT_NEAR(g.halfHeight * 2.0f, c.wantLength, 1e-6f);
        rt::GameObject::Destroy(cc->GetGameObject());
    }
}

TEST_F(ColliderTest, ANewColliderHasTheResetValues) {
    CapsuleCollider* c = capsule({0, 0, 0});
    EXPECT_FLOAT_EQ(c->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(c->GetHeight(), 1.0f);
    EXPECT_EQ(c->GetDirection(), 1);
    EXPECT_EQ(c->GetCenter(), rt::Vector3f());
    EXPECT_TRUE(c->GetEnabled());
    EXPECT_FALSE(c->GetIsTrigger());
    // Directions run from 0 to 2 for x, y and z. A value outside is ignored rather than clamped:
    // the direction stays 1 and a message is printed.
    c->SetDirection(3);  // refused
    EXPECT_EQ(c->GetDirection(), 1);
    EXPECT_FALSE(s_log.empty());
}

TEST_F(ColliderTest, AddedByAScriptItFitsTheRenderersBounds) {
    rt::Mesh mesh;
    // The bounds are a centre and half sizes. The radius comes from the larger of the x and z half
    // sizes, 0.7, the height is twice the y half size, 4, and the centre is taken over.
    mesh.SetBounds(rt::AABB({0, 1, 0}, {0.4f, 2, 0.7f}));
    rt::GameObject* drawn = rt::GameObject::Create("drawn");
    drawn->AddComponent<rt::MeshFilter>()->SetSharedMesh(&mesh);
    drawn->AddComponent<rt::MeshRenderer>();
    // The mesh filter and renderer are added first, because the collider looks at the bounds at
    // the moment it is added.
    auto* fitted = dynamic_cast<CapsuleCollider*>(drawn->AddComponent("CapsuleCollider"));
    ASSERT_NE(fitted, nullptr);
    EXPECT_FLOAT_EQ(fitted->GetRadius(), 0.7f);
    EXPECT_FLOAT_EQ(fitted->GetHeight(), 4.0f);
    EXPECT_EQ(fitted->GetCenter(), rt::Vector3f(0, 1, 0));
    rt::RaycastHit hit;
    ASSERT_TRUE(cast({0, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);  // the top at 1 + 2

    // A mesh without a renderer, or a collider the runtime adds itself: the reset values.
    rt::GameObject* bare = rt::GameObject::Create("bare");
    bare->AddComponent<rt::MeshFilter>()->SetSharedMesh(&mesh);
    auto* plain = dynamic_cast<CapsuleCollider*>(bare->AddComponent("CapsuleCollider"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(plain->GetHeight(), 1.0f);
    // Same object, same renderer, but added through the template instead of by name: the collider
    // keeps the reset radius and is not fitted.
    EXPECT_FLOAT_EQ(drawn->AddComponent<CapsuleCollider>()->GetRadius(), 0.5f);
    rt::GameObject::Destroy(drawn);  // before the mesh goes
}

TEST_F(ColliderTest, RaysAgreeWithTheIntersectionWorkedOutInWorldSpace) {
    // A fixed seed repeats the same sequence of cases from run to run, so the index in a failure's
    // trace leads back to the same capsule.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0, misses = 0;
    for (int i = 0; i < 400; ++i) {
        const rt::Vector3f position(u(rng) * 5, u(rng) * 5, u(rng) * 5);
        const rt::Vector3f degrees(u(rng) * 180, u(rng) * 180, u(rng) * 180);
        // The three axes are scaled independently, each between 0.5 and 2.5, so the rule of the
        // larger of x and z is exercised along with rotation.
        const rt::Vector3f scale(0.5f + std::fabs(u(rng)) * 2, 0.5f + std::fabs(u(rng)) * 2, 0.5f + std::fabs(u(rng)) * 2);
        CapsuleCollider* c = capsule(position, degrees, scale);
        c->SetDirection(i % 3);
        c->SetRadius(0.2f + std::fabs(u(rng)));
        // Heights run from 0 to 6 while the radius is 0.2 to 1.2 before scaling, so some capsules
        // are too short for a straight part and become spheres.
        c->SetHeight(std::fabs(u(rng)) * 6);
        c->SetCenter(rt::Vector3f(u(rng), u(rng), u(rng)));
        V a, b;
        double r;
        // Called after the last setter, since it reads the collider's settings and transform as
        // they are now.
        worldCapsule(*c, &a, &b, &r);

        // From a point well outside, towards a point near the capsule.
        const V mid = (a + b) * 0.5;
        V dir{u(rng), u(rng), u(rng)};
        dir = dir * (1 / raycapsule::length(dir));
        // The capsule reaches half its segment plus r from the middle. Starting a whole segment
        // plus r + 3 away leaves at least 3 units of free space, so no ray begins inside.
        const V origin = mid + dir * (raycapsule::length(b - a) + r + 3);
        // The target strays up to 1.5 radii from the middle on each axis, enough for a good share
        // of the rays to pass by the capsule.
        const V target = mid + V{u(rng), u(rng), u(rng)} * (r * 1.5);
        V d = target - origin;
        d = d * (1 / raycapsule::length(d));
        // A negative result stands for a miss, which is why the comparison below is with want >=
        // 0.
        const double want = raycapsule::rayCapsule(origin, d, a, b, r);

        rt::RaycastHit hit;
        const bool got = cast(rt::Vector3f(float(origin.x), float(origin.y), float(origin.z)),
                              rt::Vector3f(float(d.x), float(d.y), float(d.z)), 1000.0f, &hit);
        SCOPED_TRACE(i);
        // Rays that only graze the surface may go either way in floats.
        const double grazing = raycapsule::length(raycapsule::closestOnSegment(target, a, b) - target) - r;
        // A skipped case counts neither as a hit nor as a miss. Its object is destroyed here
        // because `continue` jumps over the destroy at the end of the loop, and the capsule would
        // get in the way of later rays.
        if (std::fabs(grazing) < 1e-3 * r) {
            rt::GameObject::Destroy(c->GetGameObject());
            continue;
        }
        ASSERT_EQ(got, want >= 0);
        if (got) {
            ++hits;
            // The tolerance grows with the distance, as float error does: 0.011 for a hit at 10.
            EXPECT_NEAR(hit.distance, want, 1e-3 * (1 + want));
            const V p = origin + d * want;
            EXPECT_NEAR(hit.point.x, p.x, 2e-3);
            EXPECT_NEAR(hit.point.y, p.y, 2e-3);
            EXPECT_NEAR(hit.point.z, p.z, 2e-3);
            // On a capsule's surface the normal points away from the nearest point of the segment,
            // and that distance is r, so dividing by r makes it unit length.
            const V n = (p - raycapsule::closestOnSegment(p, a, b)) * (1 / r);
            EXPECT_NEAR(hit.normal.x, n.x, 5e-3);
            EXPECT_NEAR(hit.normal.y, n.y, 5e-3);
            EXPECT_NEAR(hit.normal.z, n.z, 5e-3);
            EXPECT_EQ(hit.collider, c);
        } else {
            ++misses;
        }
        rt::GameObject::Destroy(c->GetGameObject());
    }
    // Without these counts the test could pass on hits alone or misses alone; they make sure both
    // outcomes were really compared.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 20);
}

TEST_F(ColliderTest, TheDirectionLaysTheCapsuleAlongThatLocalAxis) {
    // Height 4, radius 0.5 at the origin: the capsule reaches 2 along its axis, 0.5 across.
    const rt::Vector3f axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int direction = 0; direction < 3; ++direction) {
        CapsuleCollider* c = capsule({0, 0, 0});
        c->SetHeight(4.0f);
        c->SetDirection(direction);
        for (int axis = 0; axis < 3; ++axis) {
            rt::RaycastHit hit;
            // The ray starts 10 out on each axis and heads for the origin. Along the capsule it
            // travels 10 - 2 = 8, across it 10 - 0.5 = 9.5.
            const rt::Vector3f from = axes[axis] * 10.0f;
            ASSERT_TRUE(cast(from, -axes[axis], 100.0f, &hit));
            EXPECT_NEAR(hit.distance, axis == direction ? 8.0f : 9.5f, 1e-4f) << direction << " " << axis;
        }
        rt::GameObject::Destroy(c->GetGameObject());
    }
    // A rotated object takes its capsule along: y turned 90 degrees about z lies along -x.
    CapsuleCollider* c = capsule({0, 0, 0}, {0, 0, 90});
    c->SetHeight(4.0f);
    rt::RaycastHit hit;
    ASSERT_TRUE(cast({10, 0, 0}, {-1, 0, 0}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    ASSERT_TRUE(cast({0, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
}

TEST_F(ColliderTest, TheShapeFollowsItsObject) {
    CapsuleCollider* c = capsule({0, 0, 0});
    rt::GameObject* go = c->GetGameObject();
    ASSERT_TRUE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));

    go->GetTransform().SetPosition({5, 0, 0});
    // No explicit sync is needed after a move: the query itself has to see the new position, and
    // the old shape must not linger.
    EXPECT_FALSE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));  // the old place is empty
    rt::RaycastHit hit;
    ASSERT_TRUE(cast({5, 0, -10}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    // The radius grows to 0.5 * 4 = 2 while the height stays 1, so the capsule is a sphere of
    // radius 2 and the ray stops at 10 - 2 = 8.
    go->GetTransform().SetLocalScale({4, 1, 1});  // radius 2 now
    ASSERT_TRUE(cast({5, 0, -10}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);

    // A parent's move reaches the child's shape.
    rt::GameObject* parent = rt::GameObject::Create("parent");
    // The child keeps its local position (5, 0, 0), so moving the parent to z = 20 puts it at (5,
    // 0, 20). From z = 0 the surface is 20 - 2 = 18 away.
    go->GetTransform().SetParent(&parent->GetTransform(), rt::kLocalPositionStays);
    parent->GetTransform().SetPosition({0, 0, 20});
    ASSERT_TRUE(cast({5, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 18.0f, 1e-4f);

    // The setters apply to the shape at once.
    c->SetCenter({0, 0, -1});
    ASSERT_TRUE(cast({5, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 17.0f, 1e-4f);
}

TEST_F(ColliderTest, AShapeExistsOnlyWhileEnabledOnAnActiveObject) {
    CapsuleCollider* c = capsule({0, 0, 0});
    rt::GameObject* go = c->GetGameObject();
    GetPhysicsManager().SyncColliders();
    PxShape* first = c->GetShape();
    ASSERT_NE(first, nullptr);
    // Counted while the collider has its shape. The later checks are relative to this number, so
    // other actors in the scene would not disturb them.
    const uint32_t actors = mScene->getNbActors();

    c->SetEnabled(false);
    EXPECT_EQ(c->GetShape(), nullptr);
    EXPECT_EQ(mScene->getNbActors(), actors - 1);
    EXPECT_FALSE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));
    c->SetEnabled(true);
    EXPECT_NE(c->GetShape(), nullptr);  // a new one, at once
    EXPECT_TRUE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));

    go->SetActive(false);
    // The ray is cast first and the shape checked after it, so the null below describes the state
    // once a query has run.
    EXPECT_FALSE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));
    EXPECT_EQ(c->GetShape(), nullptr);
    go->SetActive(true);
    EXPECT_TRUE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));

    rt::GameObject* parent = rt::GameObject::Create("parent");
    go->GetTransform().SetParent(&parent->GetTransform());
    // The object itself stays active; an inactive parent is enough to take its shape out of the
    // scene.
    parent->SetActive(false);
    EXPECT_FALSE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));
    parent->SetActive(true);
    EXPECT_TRUE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));

    go->DestroyComponent(c);
    // One actor fewer than at the start, so switching off and on several times has left no extra
    // actors behind. The parent added above has no collider and does not count.
    EXPECT_EQ(mScene->getNbActors(), actors - 1);
    EXPECT_FALSE(cast({0, 0, -10}, {0, 0, 1}, 100.0f, nullptr));
}

TEST_F(ColliderTest, QueriesReportTheNearestAndIgnoreLayersAndTriggers) {
    // The farther capsule is created first, so reporting the first one made would fail the first
    // ray.
    CapsuleCollider* far = capsule({0, 0, 10});
    CapsuleCollider* near = capsule({0, 0, 3});
    near->SetIsTrigger(true);
    near->GetGameObject()->SetLayer(31);
    rt::RaycastHit hit;
    // The near capsule is a trigger on layer 31 and the mask has only bit 0 set, yet it is the hit
    // expected: 10 + 3 - 0.5 = 12.5. Callers that want layers respected have to filter the result
    // themselves.
    ASSERT_TRUE(cast({0, 0, -10}, {0, 0, 1}, 1000.0f, &hit, 1));  // a mask without layer 31
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 12.5f, 1e-4f);
    // From the other side the roles are swapped, and even a mask of 0 does not hide the capsule.
    ASSERT_TRUE(cast({0, 0, 30}, {0, 0, -1}, 1000.0f, &hit, 0));
    EXPECT_EQ(hit.collider, far);
    EXPECT_EQ(hit.faceID, -1);  // capsules have no faces
}

TEST_F(ColliderTest, Distances) {
    CapsuleCollider* c = capsule({0, 0, 1.0e6f});
    (void)c;
    rt::RaycastHit hit;
    EXPECT_TRUE(cast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), &hit));
    // Neighbouring floats near a million are 0.0625 apart, so the tolerance cannot be much tighter
    // than 0.1.
    EXPECT_NEAR(hit.distance, 1.0e6f - 0.5f, 0.1f);
    // The surface is at 999999.5 and the ray ends at 999999.
    EXPECT_FALSE(cast({0, 0, 0}, {0, 0, 1}, 1.0e6f - 1.0f, nullptr));  // short of it
    // A marker value. The three calls below miss for different reasons, a negative distance, a NaN
    // distance and an empty direction, and none may overwrite it. They go to the manager directly
    // because the `cast` helper replaces the record.
    hit.distance = 42.0f;
    PhysicsManager& manager = GetPhysicsManager();
    const rt::Ray ray({0, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(manager.Raycast(ray, -1.0f, hit, -1));
    EXPECT_FALSE(manager.Raycast(ray, std::numeric_limits<float>::quiet_NaN(), hit, -1));
    EXPECT_FALSE(manager.Raycast(rt::Ray({0, 0, 0}, {0, 1, 0}), 100.0f, hit, -1));
    EXPECT_FLOAT_EQ(hit.distance, 42.0f);  // a miss leaves the record alone
}

TEST_F(ColliderTest, AClonesColliderKeepsTheOriginalsSettings) {
    CapsuleCollider* c = capsule({0, 0, 0});
    // All four settings are moved away from their reset values, so a clone that merely got a new
    // collider would be noticed.
    c->SetRadius(2);
    c->SetHeight(8);
    c->SetDirection(0);
    c->SetIsTrigger(true);
    rt::GameObject* copy =
        static_cast<rt::GameObject*>(rt::CloneObject(*c->GetGameObject(), {0, 0, 20}, rt::Quaternionf::identity()));
    CapsuleCollider* d = copy->QueryComponent<CapsuleCollider>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(2.0f, d->GetRadius());
    EXPECT_EQ(8.0f, d->GetHeight());
    EXPECT_EQ(0, d->GetDirection());
    EXPECT_TRUE(d->GetIsTrigger());
    // The clone has its shape as soon as cloning returns, before any query or sync.
    ASSERT_NE(d->GetShape(), nullptr);
    rt::RaycastHit hit;
    // Height 8 along x reaches 4 from the clone's centre, so a ray from x = 10 travels 6. The
    // original lies 20 away in z and is not in its path.
    ASSERT_TRUE(cast({10, 0, 20}, {-1, 0, 0}, 100.0f, &hit));  // along x: reaches 4 from its centre
    EXPECT_EQ(hit.collider, d);
    EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);
}

TEST_F(ColliderTest, BoundsHaveTheObjectsPositionAndNoExtent) {
    CapsuleCollider* c = capsule({1, 2, 3}, {0, 45, 0}, {3, 3, 3});
    c->SetCenter({5, 5, 5});
    // The result is the transform's position with zero extent. Neither the centre set above nor
    // the scale of 3 enters into it, so these bounds cannot be used to cull or to place the
    // capsule.
    const rt::AABB b = c->GetBounds();
    EXPECT_EQ(b.center, rt::Vector3f(1, 2, 3));
    EXPECT_EQ(b.extent, rt::Vector3f());
}

TEST_F(ColliderTest, TheSdksReportsBecomeTwoPlainKindFiveMessages) {
    // Set-up output may be in the log already, and the indices below count from zero.
    s_log.clear();
    // A direction that is not of unit length is a caller's fault the SDK reports.
    rt::RaycastHit hit;
    // Calls the manager directly, because the `cast` helper would bring the direction of length 3
    // to unit length and there would be nothing to report.
    EXPECT_FALSE(GetPhysicsManager().Raycast(rt::Ray({0, 0, 0}, {0, 0, 3}), 10.0f, hit, -1));
    ASSERT_EQ(s_log.size(), 2u);
    EXPECT_EQ(s_log[0].first, 5);
    EXPECT_NE(s_log[0].second.find("unit vector"), std::string::npos);
    EXPECT_EQ(s_log[1].first, 5);
    EXPECT_NE(s_log[1].second.find("PxScene"), std::string::npos);  // the file name
    // Plain text: a message with a format sign goes through unchanged.
    getSampleErrorCallback().reportError(PxErrorCode::eDEBUG_INFO, "100% %s %n", "f%d.cpp", 7);
    ASSERT_EQ(s_log.size(), 4u);
    EXPECT_EQ(s_log[2].second, "100% %s %n");
    EXPECT_EQ(s_log[3].second, "f%d.cpp");
}

}  // namespace
