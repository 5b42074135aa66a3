// Time, Input and Screen from scripts over the runtime's virtual clock, input and screen,
// and the physics classes: ray casts in both forms against capsule colliders, each distance
// checked against a ray-capsule intersection the test works out itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/runtime/physics/CapsuleCollider.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/RayCapsuleOracle.h"
#include "support/TbxStateFixture.h"

namespace {

using raycapsule::V;

class TbxTimeInputTest : public zvtest::TbxStateTest {
protected:
    void TearDown() override {
        TbxStateTest::TearDown();
        rt::GetInputManager().ClearTouches();
        rt::GetInputManager().ResetKeysAndAxes();
        rt::GetScreenManager().Reset();
    }
    size_t logCount(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : runtimeLog()) n += l == line;
        return n;
    }
};

TEST_F(TbxTimeInputTest, TimeReadsTheVirtualClock) {
    EXPECT_EQ(eval("Time.frameCount, Time.deltaTime, Time.timeScale, Time.fixedTime"), "0,0,1,0");
    rt::PlayerLoopStep(0.25f);
    rt::PlayerLoopStep(0.125f);
    EXPECT_EQ(eval("Time.frameCount, Time.deltaTime, Time.fixedDeltaTime"), "2,0.125,0.019999999552965");
    EXPECT_EQ(eval("near(Time.smoothDeltaTime, 0.25 + 0.2 * (0.125 - 0.25))"), "true");
    EXPECT_EQ(eval("near(Time.fixedTime, 0.36)"), "true");  // 18 steps of 0.02 within 0.375
    EXPECT_EQ(run(R"(
        Time.timeScale = 0.5
        assert(Time.timeScale == 0.5)
        Time.timeScale = "fast"                -- not a number: ignored
        Time.timeScale = nil
        assert(Time.timeScale == 0.5)
    )"), "");
    rt::PlayerLoopStep(0.25f);
    EXPECT_EQ(eval("Time.deltaTime, Time.frameCount"), "0.125,3");
    EXPECT_FLOAT_EQ(rt::GetTimeManager().GetTimeScale(), 0.5f);
}

TEST_F(TbxTimeInputTest, KeysWithTheirLogLines) {
    rt::InputManager& input = rt::GetInputManager();
    input.SetKeyState(32, true);               // space: pressed this frame
    input.SetKeyState(rt::kMouseButton0 + 1, true);
    struct Case {
        const char* expression;
        const char* result;
        size_t invalidLines;  // "Invalid KeyCode enum." lines it writes
    };
    const Case cases[] = {
        {"Input.GetKey(32), Input.GetKeyDown(32)", "true,true", 0},
        {"Input.GetKey(33), Input.GetKeyDown(33)", "false,false", 0},
        {"Input.GetKey(0), Input.GetKeyDown(0)", "false,false", 0},       // no key, no line
        {"Input.GetKey(600)", "false", 1},
        {"Input.GetKeyDown(-2)", "false", 1},
        {"Input.GetKey(570)", "false", 1},
        {"Input.GetKey(569)", "false", 0},
        {"Input.GetKey('space'), Input.GetKey(), Input.GetKeyDown({})", "false,false,false", 0},
        {"Input.GetKey(32.9)", "true", 0},                              // truncated to 32
        {"Input.GetMouseButtonDown(1), Input.GetMouseButtonDown(0)", "true,false", 0},
        {"Input.GetMouseButtonUp(1)", "false", 0},
        {"Input.GetMouseButtonDown(400), Input.GetMouseButtonDown(-400)", "false,false", 0},
        {"count(Input.GetMouseButtonDown('left')), count(Input.GetMouseButtonUp())", "0,0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const size_t before = logCount("Invalid KeyCode enum.");
        EXPECT_EQ(eval(c.expression), c.result);
        EXPECT_EQ(logCount("Invalid KeyCode enum.") - before, c.invalidLines);
    }
    rt::PlayerLoopStep(1.0f / 60);             // the pressed marks go, the held stay
    EXPECT_EQ(eval("Input.GetKey(32), Input.GetKeyDown(32)"), "true,false");
    input.SetKeyState(rt::kMouseButton0 + 1, false);
    EXPECT_EQ(eval("Input.GetMouseButtonUp(1), Input.GetMouseButtonDown(1)"), "true,false");
}

TEST_F(TbxTimeInputTest, TouchesWithTheirLogLines) {
    rt::InputManager& input = rt::GetInputManager();
    EXPECT_EQ(eval("Input.touchCount"), "0");
    ASSERT_EQ(run(R"(p, ph = Input.GetTouch(0))"), "");
    EXPECT_EQ(eval("p.x, p.y, ph"), "0,0,0");
    EXPECT_EQ(logCount("Index out of bounds."), 1u);

    input.SetTouch(4, 120, 340, rt::kTouchBegan);
    input.SetTouch(9, 5, 6, rt::kTouchBegan);
    input.SetTouch(9, 7, 8, rt::kTouchMoved);
    EXPECT_EQ(eval("Input.touchCount"), "2");
    EXPECT_EQ(run(R"(
        local p, ph = Input.GetTouch(0)
        assert(getmetatable(p) == Vector2 and p.x == 120 and p.y == 340 and ph == 0)
        p, ph = Input.GetTouch(1)
        assert(p.x == 7 and p.y == 8 and ph == 1)
        assert(count(Input.GetTouch(2)) == 2)         -- the touch count itself is out of bounds
        p, ph = Input.GetTouch(-1)
        assert(p.x == 0 and p.y == 0 and ph == 0)
        assert(errorOf(Input.GetTouch, "0") == "ferror in function 'Input_USER_GetTouch'.")
        assert(errorOf(Input.GetTouch) == "ferror in function 'Input_USER_GetTouch'.")
    )"), "");
    EXPECT_EQ(logCount("Index out of bounds."), 3u);
    rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(eval("select(2, Input.GetTouch(0))"), "2");  // stationary in the next frame
}

TEST_F(TbxTimeInputTest, MouseAccelerationAxesAndScreen) {
    rt::InputManager& input = rt::GetInputManager();
    input.SetMousePosition({12, 34});
    input.SetAcceleration({0.5f, -1, 0.25f});
    input.SetAxis("Horizontal", -0.75f);
    EXPECT_EQ(eval("vnear(Input.mousePosition, 12, 34, 0), vnear(Input.acceleration, 0.5, -1, 0)"), "true,true");
    EXPECT_EQ(eval("Input.GetAxis('Horizontal'), Input.GetAxis('Vertical'), count(Input.GetAxis(1))"), "-0.75,0,0");

    rt::GetScreenManager().SetSize(1280, 720);
    EXPECT_EQ(eval("Screen.getCurrentResolution()"), "1280,720");
    EXPECT_EQ(run("Screen.SetResolutions(800, 600, true)"), "");
    EXPECT_EQ(rt::GetScreenManager().GetRequestCount(), 1);
    EXPECT_TRUE(rt::GetScreenManager().IsFullscreen());
    EXPECT_EQ(eval("Screen.getCurrentResolution()"), "800,600");
    for (const char* call : {"Screen.SetResolutions(800, 600)", "Screen.SetResolutions(800, '600x', false)",
                             "Screen.SetResolutions(800, 600, 1)"})
        EXPECT_EQ(run(call), "ferror in function 'Screen_USER_SetResolutions'.") << call;
    EXPECT_EQ(rt::GetScreenManager().GetRequestCount(), 1);
}

// ---- physics ----------------------------------------------------------------------------

class TbxPhysicsTest : public zvtest::TbxStateTest {
protected:
    // A capsule made by the script (so it has a Lua value "capsules[i]").
    void makeCapsule(int i, const rt::Vector3f& at, const rt::Vector3f& degrees, const rt::Vector3f& scale,
                     float radius, float height, int direction, const rt::Vector3f& center) {
        char chunk[1024];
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
        ASSERT_EQ(run(chunk), "");
    }

    // The segment and radius of a script's capsule, as the collider's description has it.
    static void worldCapsule(const rt::CapsuleCollider& c, V* a, V* b, double* r) {
        const rt::Transform& t = *c.GetTransform();
        const rt::Vector3f s = t.GetWorldScaleLossy();
        *r = std::max(std::max(std::fabs(double(s.x)), std::fabs(double(s.z))) * c.GetRadius(), 1e-5);
        const double len = std::max(std::fabs(double(c.GetHeight()) * s.y) - 2 * *r, 1e-5);
        rt::Vector3f local;
        local[c.GetDirection()] = 1.0f;
        const rt::Vector3f axis = t.TransformDirection(local);
        const rt::Vector3f centre = t.TransformPoint(c.GetCenter());
        const V ax{axis.x, axis.y, axis.z}, ce{centre.x, centre.y, centre.z};
        *a = ce - ax * (len / 2);
        *b = ce + ax * (len / 2);
    }

    static const rt::CapsuleCollider* capsuleNamed(const std::string& name) {
        rt::GameObject* go = rt::GameObject::Find(name);
        return go ? go->QueryComponent<rt::CapsuleCollider>() : nullptr;
    }
};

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
    const Ray rays[] = {
        {{0, 0, -10}, 1, {0, 0, 0}, true},      {{0, 3, 8}, 1, {0, 0.2, 0}, true},
        {{0, -5, 8.3}, 1, {0, 0, 0.3}, true},   {{6, 10, -3}, 2, {0, 0, 0}, true},
        {{15, 1, -3}, 2, {0.3, 0.4, 0.2}, true}, {{-5, 2, -10}, 3, {0.1, 0.1, 0}, true},
        {{-10, 2, 2}, 3, {0, 0.15, 0}, true},   {{-10, -8, 2}, 3, {1.2, 0.05, -0.1}, true},
        {{0, 0, -10}, 0, {3, 0, 8}, false},     {{0, 50, 0}, 0, {0, 60, 0}, false},
    };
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
            EXPECT_EQ(eval("result.ok4, result.ok3"), "nil,nil");
            continue;
        }
        const rt::CapsuleCollider* c = capsuleNamed("capsule " + std::to_string(ray.capsule));
        ASSERT_NE(c, nullptr);
        V a, b;
        double r;
        worldCapsule(*c, &a, &b, &r);
        const V unit = d * (1 / raycapsule::length(d));
        const double want = raycapsule::rayCapsule(ray.origin, unit, a, b, r);
        ASSERT_GT(want, 0);
        const V p = ray.origin + unit * want;
        const V n = (p - raycapsule::closestOnSegment(p, a, b)) * (1 / r);
        EXPECT_EQ(eval("result.ok4, result.ok3"), "true,true");
        for (const char* form : {"result.hit4", "result.hit3"}) {
            SCOPED_TRACE(form);
            const std::string h = form;
            EXPECT_EQ(eval("getmetatable(" + h + ") == RaycastHit, rawequal(" + h + ".collider, capsules[" +
                           std::to_string(ray.capsule) + "])"),
                      "true,true");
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

TEST_F(TbxPhysicsTest, AFourArgumentCastOfDirectionTenReachesItsDistance) {
    makeCapsule(1, {0, 0, 5.4f}, {0, 0, 0}, {1, 1, 1}, 0.5f, 1.0f, 1, {0, 0, 0});  // surface at 4.9
    EXPECT_EQ(eval("near(select(2, Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 10), 5, -1)).distance, "
                   "4.9)"),
              "true");
    ASSERT_EQ(run(R"(capsules[1].transform.position = Vector3.New(0, 0, 5.6))"), "");  // surface at 5.1
    EXPECT_EQ(eval("count(Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 10), 5, -1))"), "0");
}

TEST_F(TbxPhysicsTest, RaycastArgumentsThatDoNotConvert) {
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
    makeCapsule(1, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, 0.25f, 3.0f, 2, {0, 1, 0});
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
    )"), "");
    EXPECT_TRUE(runtimeLogContains("CapsuleCollider direction must be 0, 1 or 2"));
}

}  // namespace
