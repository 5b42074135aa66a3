// The physics module's Lua members over the query scene: Physics.Raycast in both forms
// against capsule colliders that scripts move, scale, turn and resize, that are disabled or
// triggers, and a terrain, each distance checked against a ray-capsule intersection the test
// works out itself; the capsule's properties, the collider's bounds and their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/terrain/TerrainData.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/TerrainCollider.h"
#include "support/RayCapsuleOracle.h"
#include "support/TbxStateFixture.h"

namespace {

using raycapsule::V;

// The lambda runs while the program's statics are initialised, so the module is installed before a
// test's SetUp runs, and not again for each test. SetUp asserts the flag, which also keeps it in
// use.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// Capsules are built by a Lua chunk and live on both sides: the script reaches them as
// capsules[i], the C++ code finds the same objects by the name "capsule i". castBoth asks the
// module through Lua, while expected works the distance out from the transform and the collider's
// properties without asking the physics scene, so an error in either one shows up as a difference.
class TbxPhysicsTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        TbxStateTest::SetUp();
    }

    // A capsule made by the script (so it has a Lua value "capsules[i]").
    void makeCapsule(int i, const rt::Vector3f& at, const rt::Vector3f& degrees, const rt::Vector3f& scale,
                     float radius, float height, int direction, const rt::Vector3f& center) {
        char chunk[1024];
        // %g keeps six significant digits, so a value may be rounded on its way into Lua. That
        // does no harm to the comparisons made through worldCapsule, which reads the properties
        // back from the collider instead of using the arguments given here.
        std::snprintf(chunk, sizeof chunk, R"(
            capsules = capsules or {}
            local go = GameObject.New("capsule %d")
            go.transform.position = Vector3.New(%g, %g, %g)
            go.transform.localEulerAngles = Vector3.New(%g, %g, %g)
            go.transform.localScale = Vector3.New(%g, %g, %g)
            local c = go:AddComponent("CapsuleCollider")
            c.radius, c.height, c.direction, c.center = %g, %g, %d, Vector3.New(%g, %g, %g)
            capsules[%d] = c)",
                      i, at.x, at.y, at.z, degrees.x, degrees.y, degrees.z, scale.x, scale.y, scale.z, radius, height,
                      direction, center.x, center.y, center.z, i);
        // A fatal assertion leaves only this helper, not the test that called it, so the test runs
        // on after a failed chunk. run gives the error text, empty on success.
        ASSERT_EQ(run(chunk), "");
    }

    // The segment and radius of a script's capsule, as the collider's description has it.
    static void worldCapsule(const CapsuleCollider& c, V* a, V* b, double* r) {
        const rt::Transform& t = *c.GetTransform();
        // The radius takes the larger of the x and z scales and the height takes the y scale,
        // whatever the capsule's direction. With radius 0.5, height 4 and scale (2, 1, 3) the
        // world radius is 1.5 and the segment between the cap centres is 4 - 3 = 1 long.
        const rt::Vector3f s = t.GetWorldScaleLossy();
        *r = std::max(std::max(std::fabs(double(s.x)), std::fabs(double(s.z))) * c.GetRadius(), 1e-5);
        // A height of no more than twice the radius would give a zero or negative segment. The
        // floor of 1e-5 turns it into what is practically a sphere: height 3 and radius 0.5 under
        // scale (2, 0.5, 1) give 1.5 - 2, so the floor applies.
        const double len = std::max(std::fabs(double(c.GetHeight()) * s.y) - 2 * *r, 1e-5);
        // This relies on a default vector being zero, so that only the component chosen by the
        // direction is set. The axis must come out with unit length, because it is multiplied by
        // half the segment's length below.
        rt::Vector3f local;
        local[c.GetDirection()] = 1.0f;
        const rt::Vector3f axis = t.TransformDirection(local);
        const rt::Vector3f centre = t.TransformPoint(c.GetCenter());
        const V ax{axis.x, axis.y, axis.z}, ce{centre.x, centre.y, centre.z};
        *a = ce - ax * (len / 2);
        *b = ce + ax * (len / 2);
    }

    // Physics.Raycast in both forms from origin along d (any length) within 100: the distance
    // both report (they must agree, and name the same collider), or -1 when neither hits.
    double castBoth(const V& origin, const V& d, std::string* collider = nullptr) {
        char call[1024];
        // Nine significant digits bring a float back exactly. The direction goes into the ray's
        // table as it is, so both forms receive it with its own length; a disagreement between
        // them raises a Lua error instead of returning a distance.
        std::snprintf(call, sizeof call,
                      "local o, d = Vector3.New(%.9g, %.9g, %.9g), Vector3.New(%.9g, %.9g, %.9g)\n"
                      "local ok4, hit4 = Physics.Raycast(o, d, 100, -1)\n"
                      "local ok3, hit3 = Physics.Raycast(setmetatable({origin = o, direction = d}, Ray), 100, 0)\n"
                      "assert(ok4 == ok3, 'the two forms disagree')\n"
                      "if not ok4 then return -1, '' end\n"
                      "assert(rawequal(hit4.collider, hit3.collider) and near(hit4.distance, hit3.distance, 1e-6))\n"
                      "return hit4.distance, hit4.collider.gameObject.name",
                      origin.x, origin.y, origin.z, d.x, d.y, d.z);
        // eval takes an expression, so the statements are wrapped in a function that is called at
        // once. Its results come back joined by a comma: a miss gives "-1,", with an empty name
        // after the comma.
        const std::string result = eval("(function() " + std::string(call) + " end)()");
        const size_t comma = result.find(',');
        // Text without a comma is taken to be the message of a failed Lua assert. The value -2
        // keeps that case apart from the -1 of an ordinary miss.
        if (comma == std::string::npos) {
            ADD_FAILURE() << result;
            return -2;
        }
        if (collider) *collider = result.substr(comma + 1);
        return std::stod(result.substr(0, comma));
    }

    // The distance the test's own geometry gives for capsule i along d (any length), -1 for a miss.
    static double expected(int i, const V& origin, const V& d) {
        V a, b;
        double r;
        // The capsule must exist, as the pointer is dereferenced unchecked.
        worldCapsule(*capsuleNamed("capsule " + std::to_string(i)), &a, &b, &r);
        // Dividing by the length of d makes the result a distance in world units, not a multiple
        // of d. A zero d must not be passed in.
        const double t = raycapsule::rayCapsule(origin, d * (1 / raycapsule::length(d)), a, b, r);
        // castBoth looks no further than 100, so a farther intersection has to count as a miss
        // here too.
        return t > 100 ? -1 : t;
    }

    // Gives null both when no object has the name and when the object has no capsule.
    static CapsuleCollider* capsuleNamed(const std::string& name) {
        rt::GameObject* go = rt::GameObject::Find(name);
        return go ? go->QueryComponent<CapsuleCollider>() : nullptr;
    }
};

// The three capsules cover the three directions, uneven scales, rotations and shifted centres. The
// rays are not of unit length: the first has d = (0, 0, 18) and must still report 17.5, from z -10
// to the surface at z 7.5.
TEST_F(TbxPhysicsTest, BothRaycastFormsAgreeWithTheIntersectionWorkedOutHere) {
    makeCapsule(1, {0, 0, 8}, {0, 0, 0}, {1, 1, 1}, 0.5f, 2.0f, 1, {0, 0, 0});
    makeCapsule(2, {6, 1, -3}, {30, 45, 10}, {2, 1, 3}, 0.5f, 4.0f, 0, {0.5f, 0, 0});
    makeCapsule(3, {-5, 2, 2}, {0, 90, 0}, {1, 1.5f, 1}, 0.3f, 3.0f, 2, {0, 0.2f, 0.4f});
    struct Ray {
        V origin;
        int capsule;  // aimed at this capsule's world centre plus `offset` (0: at `offset` itself)
        V offset;
        bool hits;
    };
    // The second ray runs straight down the axis of capsule 1, from y 3 to its top at y 1, so the
    // distance is 2. Of the two misses, one passes 3 units beside capsule 1 and the other starts
    // above all three capsules and points up.
    const Ray rays[] = {
        {{0, 0, -10}, 1, {0, 0, 0}, true},      {{0, 3, 8}, 1, {0, 0.2, 0}, true},
        {{0, -5, 8.3}, 1, {0, 0, 0.3}, true},   {{6, 10, -3}, 2, {0, 0, 0}, true},
        {{15, 1, -3}, 2, {0.3, 0.4, 0.2}, true}, {{-5, 2, -10}, 3, {0.1, 0.1, 0}, true},
        {{-10, 2, 2}, 3, {0, 0.15, 0}, true},   {{-10, -8, 2}, 3, {1.2, 0.05, -0.1}, true},
        {{0, 0, -10}, 0, {3, 0, 8}, false},     {{0, 50, 0}, 0, {0, 60, 0}, false},
    };
    // The midpoint of the segment is the world centre with the center property already carried
    // through the transform, so the offsets in the table are world offsets from there.
    auto centreOf = [](int capsule) {
        V a, b;
        double r;
        worldCapsule(*capsuleNamed("capsule " + std::to_string(capsule)), &a, &b, &r);
        return (a + b) * 0.5;
    };
    for (const Ray& ray : rays) {
        const V towards = ray.capsule ? centreOf(ray.capsule) + ray.offset : ray.offset;
        const V d = towards - ray.origin;
        char call[1024];
        // The results are stored in a global, so that the separate eval calls below can look at
        // the same hits.
        std::snprintf(call, sizeof call,
                      "local o, d = Vector3.New(%.9g, %.9g, %.9g), Vector3.New(%.9g, %.9g, %.9g)\n"
                      "local ok4, hit4 = Physics.Raycast(o, d, 100, -1)\n"
                      "local ray = setmetatable({origin = o, direction = d}, Ray)  -- not of unit length\n"
                      "local ok3, hit3 = Physics.Raycast(ray, 100, 0)\n"
                      "result = {ok4 = ok4, ok3 = ok3, hit4 = hit4, hit3 = hit3}",
                      ray.origin.x, ray.origin.y, ray.origin.z, d.x, d.y, d.z);
        SCOPED_TRACE(call);
        ASSERT_EQ(run(call), "");
        if (!ray.hits) {
            // A miss returns no values at all, not false, so the fields are nil.
            EXPECT_EQ(eval("result.ok4, result.ok3"), "nil,nil");
            continue;
        }
        const CapsuleCollider* c = capsuleNamed("capsule " + std::to_string(ray.capsule));
        ASSERT_NE(c, nullptr);
        V a, b;
        double r;
        worldCapsule(*c, &a, &b, &r);
        const V unit = d * (1 / raycapsule::length(d));
        const double want = raycapsule::rayCapsule(ray.origin, unit, a, b, r);
        // This guards the table of rays itself: if the test's own geometry called a listed hit a
        // miss, the comparisons below would mean nothing.
        ASSERT_GT(want, 0);
        const V p = ray.origin + unit * want;
        // A surface point lies exactly r from the nearest point of the inner segment, so dividing
        // the difference by r gives the outward normal with unit length.
        const V n = (p - raycapsule::closestOnSegment(p, a, b)) * (1 / r);
        EXPECT_EQ(eval("result.ok4, result.ok3"), "true,true");
        for (const char* form : {"result.hit4", "result.hit3"}) {
            SCOPED_TRACE(form);
            const std::string h = form;
            // rawequal demands the very Lua value the script kept in capsules, so a second proxy
            // for the same collider would fail here.
            EXPECT_EQ(eval("getmetatable(" + h + ") == RaycastHit, rawequal(" + h + ".collider, capsules[" +
                           std::to_string(ray.capsule) + "])"),
                      "true,true");
            // The tolerance grows with the distance: at 17.5 it allows 0.0185.
            EXPECT_NEAR(std::stod(eval(h + ".distance")), want, 1e-3 * (1 + want));
            char check[1024];
            std::snprintf(check, sizeof check,
                          "vnear(%s.point, %.9g, %.9g, %.9g, 2e-3), vnear(%s.normal, %.9g, %.9g, %.9g, 5e-3)", form,
                          p.x, p.y, p.z, form, n.x, n.y, n.z);
            EXPECT_EQ(eval(check), "true,true");
        }
    }
}

TEST_F(TbxPhysicsTest, ADirectionOfNoLengthOrANegativeDistanceFindsNothing) {
    // Radius 1 with height 2 is a sphere, and its near side at z -1 is 4 away from the origin at z
    // -5. The first cast hits, so each empty result after it is due to the one argument that
    // changed. 0 / 0 is NaN in Lua, and the infinite distance must give both return values of a
    // hit.
    makeCapsule(1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1.0f, 2.0f, 1, {0, 0, 0});
    EXPECT_EQ(run(R"(
        local o = Vector3.New(0, 0, -5)
        assert(Physics.Raycast(o, Vector3.New(0, 0, 1), 100, -1) == true)
        assert(count(Physics.Raycast(o, Vector3.New(0, 0, 0), 100, -1)) == 0)
        assert(count(Physics.Raycast(setmetatable({origin = o, direction = Vector3.New(0, 0, 0)}, Ray), 100, -1)) == 0)
        assert(count(Physics.Raycast(o, Vector3.New(0, 0, 1), -1, -1)) == 0)
        assert(count(Physics.Raycast(o, Vector3.New(0, 0, 1), 0 / 0, -1)) == 0)
        assert(count(Physics.Raycast(o, Vector3.New(0, 0, 1), 3.9, -1)) == 0)    -- short of the surface at 4
        assert(count(Physics.Raycast(o, Vector3.New(0, 0, 1), math.huge, 0)) == 2)
    )"), "");
}

// The distance limits world units and is not multiplied by the direction's length. Were it
// multiplied, the reach would be 50 and the second cast, with the surface at 5.1, would hit as
// well.
TEST_F(TbxPhysicsTest, AFourArgumentCastOfDirectionTenReachesItsDistance) {
    makeCapsule(1, {0, 0, 5.4f}, {0, 0, 0}, {1, 1, 1}, 0.5f, 1.0f, 1, {0, 0, 0});  // surface at 4.9
    EXPECT_EQ(eval("near(select(2, Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 10), 5, -1)).distance, "
                   "4.9)"),
              "true");
    ASSERT_EQ(run(R"(capsules[1].transform.position = Vector3.New(0, 0, 5.6))"), "");  // surface at 5.1
    EXPECT_EQ(eval("count(Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 10), 5, -1))"), "0");
}

TEST_F(TbxPhysicsTest, RaycastArgumentsThatDoNotConvert) {
    // The calls cover no arguments, too many arguments and a wrong type in each position. Three
    // arguments starting with a Vector3 are refused, although four would be accepted, and strings
    // that are not numbers are not converted.
    const char* const calls[] = {
        "Physics.Raycast()",
        "Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 1), 10)",           // a Ray is wanted
        "Physics.Raycast(Vector3.New(0, 0, 0), 10, -1)",
        "Physics.Raycast(1, Vector3.New(0, 0, 1), 10, -1)",
        "Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 1), 'far', -1)",
        "Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 1), 10, 'all')",
        "Physics.Raycast(Ray.New(Vector3.New(0, 0, 0), Vector3.New(0, 0, 1)), 10, -1, 1, 2)",
    };
    for (const char* call : calls)
        EXPECT_EQ(run(call), "ferror in function 'Physics_USER_INTERNAL_CALL_Internal_Raycast'.") << call;
}

TEST_F(TbxPhysicsTest, CapsulePropertiesBoundsAndTheirErrors) {
    // The transform sits at (1, 2, 3) and the center property moves the capsule to (1, 3, 3), yet
    // the bounds are expected at the transform's position with zero extents.
    makeCapsule(1, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, 0.25f, 3.0f, 2, {0, 1, 0});
    // The raw accessors are taken from the .get and .set tables so that they can be called with
    // arguments normal indexing would never pass. An explicit nil gives the "invalid 'cobj'"
    // message, while a missing argument, an object of another class or a value of the wrong type
    // gives the "ferror" one. A destroyed collider must answer just as nil does.
    EXPECT_EQ(run(R"(
        local c = capsules[1]
        assert(tolua.type(c) == "ZVNEngine.CapsuleCollider")
        assert(rawequal(c.gameObject:GetComponent("CapsuleCollider"), c))
        assert(rawequal(c.gameObject:GetComponent("Collider"), c))
        assert(near(c.radius, 0.25) and c.height == 3 and c.direction == 2 and vnear(c.center, 0, 1, 0))
        c.direction = 7                                   -- refused by the collider
        assert(c.direction == 2)
        local b = c.bounds
        assert(getmetatable(b) == Bounds and vnear(b.center, 1, 2, 3) and vnear(b.extents, 0, 0, 0))

        local get, set = rawget(ZVNEngine.CapsuleCollider, ".get"), rawget(ZVNEngine.CapsuleCollider, ".set")
        assert(errorOf(get.radius, nil) == "invalid 'cobj' in function 'CapsuleCollider_Get_USER_PropRadius'")
        assert(errorOf(get.radius) == "ferror in function 'CapsuleCollider_Get_USER_PropRadius'.")
        assert(errorOf(get.radius, c.gameObject) == "ferror in function 'CapsuleCollider_Get_USER_PropRadius'.")
        assert(errorOf(set.height, c, "tall") == "ferror in function 'CapsuleCollider_Set_USER_PropHeight'.")
        assert(errorOf(set.center, c, 5) == "ferror in function 'CapsuleCollider_USER_INTERNAL_set_center'.")
        assert(errorOf(set.direction, nil, 1) == "invalid 'cobj' in function 'CapsuleCollider_Set_USER_PropDirection'")
        local cget = rawget(ZVNEngine.Collider, ".get")
        assert(errorOf(cget.bounds, nil) == "invalid 'cobj' in function 'Collider_USER_INTERNAL_get_bounds'")
        -- A collider that is gone: its proxy answers with the null form.
        c.gameObject:DestroyImmediate()
        assert(errorOf(function() return c.radius end) == "invalid 'cobj' in function 'CapsuleCollider_Get_USER_PropRadius'")
        assert(errorOf(function() c.center = Vector3.New(0, 0, 0) end) ==
               "invalid 'cobj' in function 'CapsuleCollider_USER_INTERNAL_set_center'")
        assert(errorOf(function() return c.bounds end) == "invalid 'cobj' in function 'Collider_USER_INTERNAL_get_bounds'")
    )"), "");
    // The refused direction raises no Lua error; besides the unchanged value, this log line is the
    // only sign of it.
    EXPECT_TRUE(runtimeLogContains("CapsuleCollider direction must be 0, 1 or 2"));
}

TEST_F(TbxPhysicsTest, MovedScaledAndRotatedCapsulesAgreeWithTheGeometryWorkedOutHere) {
    // At the start the ray along +z meets the side at z -0.5, a distance of 9.5 from z -10.
    makeCapsule(1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0.5f, 3.0f, 1, {0, 0, 0});
    const V fromFront{0, 0.4, -10}, ahead{0, 0, 1};
    // Each step changes the capsule from the script; the ray along +z (and one down its axis)
    // is checked against the capsule as the test works it out from the transform.
    const char* const steps[] = {
        "",
        "capsules[1].transform.position = Vector3.New(0.3, 0.5, 2)",
        "capsules[1].transform.localScale = Vector3.New(2, 0.5, 1)",
        "capsules[1].transform.localEulerAngles = Vector3.New(0, 0, 60)",
        "capsules[1].transform.localEulerAngles = Vector3.New(90, 30, 0)",
        "capsules[1].radius = 0.2",
        "capsules[1].height = 6",
        "capsules[1].direction = 0",
        "capsules[1].center = Vector3.New(0, 1, -0.5)",
        "capsules[1].transform.position = Vector3.New(4, 0, 0)",
    };
    int hits = 0;
    // The steps add up: each one changes the capsule the previous ones left, so their order
    // matters. No query or frame runs between a change and its casts, so the cast itself must see
    // the new transform and properties.
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(run(step), "");
        for (const V& origin : {fromFront, V{0.2, 10, 0.1}, V{4, 0.3, -10}}) {
            // Only the origin at y 10 casts downwards. The one at x 4 looks along z, at the x to
            // which the last step moves the object.
            const V d = origin.y > 5 ? V{0, -1, 0} : ahead;
            std::string name;
            const double got = castBoth(origin, d, &name);
            const double want = expected(1, origin, d);
            // Both sides must first agree on hit or miss, since a distance compared with the -1 of
            // a miss would say nothing useful.
            ASSERT_EQ(got >= 0, want >= 0) << origin.x << " " << origin.y;
            if (want < 0) continue;
            ++hits;
            EXPECT_NEAR(got, want, 1e-3 * (1 + want));
            EXPECT_EQ(name, "capsule 1");
        }
    }
    // Ten steps with three rays make 30 casts. Requiring ten hits stops the test from passing
    // because both sides keep missing.
    EXPECT_GE(hits, 10);
}

TEST_F(TbxPhysicsTest, DisabledAndInactiveCollidersAreNotHitTriggersAre) {
    // From z -2 the near surfaces are at z 3.5 and z 7.5, so capsule 1 answers with 5.5 and
    // capsule 2 with 9.5. The distance alone tells which of the two was hit.
    makeCapsule(1, {0, 0, 4}, {0, 0, 0}, {1, 1, 1}, 0.5f, 2.0f, 1, {0, 0, 0});
    makeCapsule(2, {0, 0, 8}, {0, 0, 0}, {1, 1, 1}, 0.5f, 2.0f, 1, {0, 0, 0});
    const V origin{0, 0, -2}, d{0, 0, 1};
    std::string name;
    EXPECT_NEAR(castBoth(origin, d, &name), 5.5, 1e-4);
    EXPECT_EQ(name, "capsule 1");

    capsuleNamed("capsule 1")->SetEnabled(false);  // a collider's own switch (not a script's)
    EXPECT_NEAR(castBoth(origin, d, &name), 9.5, 1e-4);
    EXPECT_EQ(name, "capsule 2");
    capsuleNamed("capsule 1")->SetEnabled(true);
    EXPECT_NEAR(castBoth(origin, d, &name), 5.5, 1e-4);

    ASSERT_EQ(run("capsules[1].gameObject:SetActive(false)"), "");
    EXPECT_NEAR(castBoth(origin, d, &name), 9.5, 1e-4);
    ASSERT_EQ(run("capsules[2].gameObject:SetActive(false)"), "");
    EXPECT_EQ(castBoth(origin, d), -1);
    // Capsule 2 stays inactive, so the hit below can come only from capsule 1 as a trigger.
    ASSERT_EQ(run("capsules[1].gameObject:SetActive(true)"), "");

    // A trigger is an ordinary query shape.
    CapsuleCollider* first = capsuleNamed("capsule 1");
    ASSERT_NE(first, nullptr);
    first->SetIsTrigger(true);
    EXPECT_NEAR(castBoth(origin, d, &name), 5.5, 1e-4);
    EXPECT_EQ(name, "capsule 1");
}

TEST_F(TbxPhysicsTest, ATerrainIsNeverHitAndHidesNothing) {
    rt::TerrainData* data = new rt::TerrainData();
    data->SetName("ground");
    rt::GameObject* ground = rt::GameObject::Create("ground");
    auto* terrain = static_cast<TerrainCollider*>(ground->AddComponent("TerrainCollider"));
    ASSERT_NE(terrain, nullptr);
    // The collider is given the data's instance ID, not a pointer, so the data remains the test's
    // own to delete.
    terrain->SetTerrainData(data->GetInstanceID());
    // Without a shape the query scene has nothing to hit for this collider, which is why the cast
    // below misses.
    EXPECT_EQ(terrain->GetShape(), nullptr);
    EXPECT_EQ(castBoth(V{0, 10, 0}, V{0, -1, 0}), -1);  // straight at the terrain's object
    // A capsule under the terrain is found through it.
    makeCapsule(1, {0, -3, 0}, {0, 0, 0}, {1, 1, 1}, 0.5f, 2.0f, 1, {0, 0, 0});
    std::string name;
    // The capsule reaches from y -4 to y -2, so the ray from y 10 meets it after 12.
    EXPECT_NEAR(castBoth(V{0, 10, 0}, V{0, -1, 0}, &name), 12.0, 1e-4);
    EXPECT_EQ(name, "capsule 1");
    // The object goes first, so no collider still names the data when it is deleted.
    rt::GameObject::Destroy(ground);
    delete data;
}

}  // namespace
