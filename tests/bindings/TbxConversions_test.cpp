// The value conversions of the ZVNEngine bindings, through small natives of the test's own
// that convert their argument and push it back: rectangles, colours, rays, bounds, raycast
// hits, vectors, the basic scalar conversions and the object argument.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxConversions.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/script/LuaBasicConversions.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/TbxStateFixture.h"

namespace {

// The macro supplies L and fn, the binding's own name, which is what the error text quotes. A
// failed conversion raises here, while colorOf, rayOf and boundsOf answer one with no results.
TBX_BINDING(rectOf) {
    rt::Rectf r;
    if (!luaval_to_rect(L, 1, &r, fn)) tbx_ferror(L, fn);
    rect_to_luaval(L, r);
    return 1;
}

// Returning no results on failure, rather than nil, lets a test recognise a refusal by a count of
// 0.
TBX_BINDING(colorOf) {
    rt::ColorRGBAf c;
    if (!luaval_to_Color(L, 1, &c)) return 0;
    tolua_pushColor(L, c);
    return 1;
}

TBX_BINDING(rayOf) {
    rt::Ray r;
    if (!luaval_to_Ray(L, 1, &r)) return 0;
    tolua_pushray(L, r.origin, r.direction);
    return 1;
}

TBX_BINDING(boundsOf) {
    rt::AABB b;
    if (!luaval_to_AABB(L, 1, &b)) return 0;
    tolua_pushAABB(L, b.center, b.extent);
    return 1;
}

// The second conversion is tried only if the first succeeded, and nothing is pushed until both
// have. The results come back in argument order.
TBX_BINDING(vectorsOf) {
    rt::Vector2f v2;
    rt::Vector4f v4;
    if (!luaval_to_Vector2f(L, 1, &v2, fn) || !luaval_to_Vector4f(L, 2, &v4, fn)) tbx_ferror(L, fn);
    tolua_pushvec2(L, v2.x, v2.y);
    tolua_pushvec4(L, v4.x, v4.y, v4.z, v4.w);
    return 2;
}

// A hit on the named object's transform (or on nothing for a name no object has).
TBX_BINDING(hitOn) {
    rt::GameObject* go = rt::GameObject::Find(tbx_checkstring(L, 1, fn));
    rt::RaycastHit hit;
    hit.point = rt::Vector3f(1, 2, 3);
    hit.normal = rt::Vector3f(0, 1, 0);
    hit.distance = 4.5f;
    hit.faceID = 7;
    // The hit's collider is the object's transform, not the game object, and it stays null when
    // the name finds nothing.
    hit.collider = go ? &go->GetTransform() : nullptr;
    tolua_pushRaycastHit(L, hit);
    return 1;
}

TBX_BINDING(intOf) {
    lua_pushinteger(L, tbx_checkint(L, 1, fn));
    return 1;
}

TBX_BINDING(uintOf) {
    // Pushed as a number rather than an integer, so that values above 2147483647, such as
    // 4294967295, do not depend on the width of lua_Integer.
    lua_pushnumber(L, tbx_checkuint(L, 1, fn));
    return 1;
}

TBX_BINDING(boolOf) {
    lua_pushboolean(L, tbx_checkboolean(L, 1, fn));
    return 1;
}

// Gives back the id itself, whether the argument was a name or already a number.
TBX_BINDING(propertyOf) {
    lua_pushinteger(L, tbx_checkpropertyid(L, 1, fn));
    return 1;
}

TBX_BINDING(textOf) {
    tbx_pushstring(L, tbx_checkstring(L, 1, fn));
    return 1;
}

// "nil" for nil, the object's name for a transform; false when argument 1 is no transform.
TBX_BINDING(transformArg) {
    // A null pointer after a successful conversion is a valid outcome and is reported as the text
    // "nil". The boolean false is kept for a refused argument, so the two cannot be confused.
    rt::Transform* t = nullptr;
    if (!luaval_to_tbxobject(L, 1, TbxType<rt::Transform>::name, &t)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushstring(L, t ? t->GetName().c_str() : "nil");
    return 1;
}

// Makes the natives above callable from scripts as globals. The base set-up has to run first,
// since it provides the state they are registered in.
class TbxConversionsTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        TbxStateTest::SetUp();
        const luaL_Reg natives[] = {{"rectOf", rectOf},   {"colorOf", colorOf}, {"rayOf", rayOf},
                                    {"boundsOf", boundsOf}, {"vectorsOf", vectorsOf}, {"hitOn", hitOn},
                                    {"intOf", intOf},     {"uintOf", uintOf},   {"boolOf", boolOf},
                                    {"textOf", textOf},   {"transformArg", transformArg},
                                    {"propertyOf", propertyOf}};
        for (const luaL_Reg& r : natives) {
            lua_pushcfunction(L, r.func);
            lua_setglobal(L, r.name);
        }
    }
};

TEST_F(TbxConversionsTest, RectanglesArePlainTablesWithMissingFieldsAtZero) {
    // Only the fields that are present count: y is absent and becomes 0, the text "4" is read as
    // the number 4, and true is no number, so it gives 0 without an error.
    EXPECT_EQ(run(R"(
        local r = rectOf({x = 1, width = 3, height = "4"})
        assert(getmetatable(r) == nil and r.x == 1 and r.y == 0 and r.width == 3 and r.height == 4)
        r = rectOf({x = true})                                    -- not a number: 0
        assert(r.x == 0)
    )"),
              "");
    // A value that is no table is refused outright, and the log line names the argument's position
    // and its actual type.
    EXPECT_EQ(run("rectOf(5)"), "ferror in function 'rectOf'.");
    EXPECT_TRUE(android::logContains("#ferror: rectOf: argument #1 is 'number'"));
}

TEST_F(TbxConversionsTest, ColoursRaysAndBoundsNeedTheirValueTags) {
    // The metatable decides, not the fields: a plain table with r, g, b and a is refused just like
    // a Vector4. The ray's direction comes back with unit length, (0, 0, 2) as (0, 0, 1), while
    // the second vector of the bounds returns unchanged as the extents.
    EXPECT_EQ(run(R"(
        local c = colorOf(Color.New(0.25, 0.5, 0.75, 1))
        assert(getmetatable(c) == Color and c.r == 0.25 and c.g == 0.5 and c.b == 0.75 and c.a == 1)
        assert(count(colorOf(Vector4.New(1, 2, 3, 4))) == 0)      -- another value type: no colour
        assert(count(colorOf({r = 1, g = 1, b = 1, a = 1})) == 0)
        local r = rayOf(Ray.New(Vector3.New(1, 2, 3), Vector3.New(0, 0, 2)))
        assert(getmetatable(r) == Ray and vnear(r.origin, 1, 2, 3) and vnear(r.direction, 0, 0, 1))
        assert(count(rayOf(Vector3.New())) == 0)
        local b = boundsOf(Bounds.New(Vector3.New(1, 1, 1), Vector3.New(2, 3, 4)))
        assert(getmetatable(b) == Bounds and vnear(b.center, 1, 1, 1) and vnear(b.extents, 2, 3, 4))
        assert(count(boundsOf(r)) == 0)
        local v2, v4 = vectorsOf(Vector2.New(1, 2), Vector4.New(1, 2, 3, 4))
        assert(v2.x == 1 and v2.y == 2 and v4.w == 4)
    )"),
              "");
    EXPECT_EQ(run("vectorsOf(1, Vector4.New())"), "ferror in function 'vectorsOf'.");
}

TEST_F(TbxConversionsTest, ARaycastHitGoesToNewAsColliderDistanceNormalPoint) {
    ASSERT_EQ(run("GameObject.New('target')"), "");
    // New is wrapped to record its arguments, and opentolualibs() runs again before the push so
    // that the hit goes through the wrapper. For an unknown name the collider is nil but keeps its
    // place, so 4.5 still arrives as the distance.
    EXPECT_EQ(run(R"(
        local order
        local new = RaycastHit.New
        RaycastHit.New = function(...) order = {...} return new(...) end
        opentolualibs()
        local hit = hitOn("target")
        assert(tolua.type(order[1]) == "ZVNEngine.Transform" and order[2] == 4.5)
        assert(vnear(order[3], 0, 1, 0) and vnear(order[4], 1, 2, 3))
        assert(rawequal(hit.collider, GameObject.Find("target").transform))
        hit = hitOn("nobody")                                     -- no collider: nil in its place
        assert(hit.collider == nil and hit.distance == 4.5)
    )"),
              "");
}

TEST_F(TbxConversionsTest, TheBasicScalarConversions) {
    // Fractions are cut towards zero, so -2.7 gives -2. Values out of range stop at the limits of
    // a 32-bit int, and NaN becomes 0.
    EXPECT_EQ(eval("intOf(2.7), intOf(-2.7), intOf(1e12), intOf(-1e12), intOf(0/0)"),
              "2,-2,2147483647,-2147483648,0");
    // -1 comes back as 4294967295, which is 2^32 - 1, and 1e20 ends at that same largest value.
    EXPECT_EQ(eval("uintOf(4294967295), uintOf(-1), uintOf(1e20), uintOf(3.9)"), "4294967295,4294967295,4294967295,3");
    EXPECT_EQ(eval("boolOf(true), boolOf(false), textOf('a'), textOf(12)"), "true,false,a,12");
    struct Case {
        const char* chunk;
        const char* error;
    };
    // Nothing is coerced between kinds here: '2' is no integer and 1 is no boolean. Text is the
    // looser one, since textOf(12) above is accepted while a table or a boolean is not.
    const Case kCases[] = {
        {"intOf('2')", "ferror in function 'intOf'."},     {"intOf()", "ferror in function 'intOf'."},
        {"uintOf(nil)", "ferror in function 'uintOf'."},   {"boolOf(1)", "ferror in function 'boolOf'."},
        {"boolOf(nil)", "ferror in function 'boolOf'."},   {"textOf({})", "ferror in function 'textOf'."},
        {"textOf(true)", "ferror in function 'textOf'."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(run(c.chunk), c.error);
    }
}

TEST_F(TbxConversionsTest, AShaderPropertyIsAnIdOrAName) {
    const int color = rt::PropertyToID("_Color");
    // The expected id is asked for at run time instead of being written down. A number passes
    // through as an id with its fraction cut, so 7.9 gives 7.
    EXPECT_EQ(eval("propertyOf('_Color'), propertyOf(7), propertyOf(7.9)"), std::to_string(color) + ",7,7");
    EXPECT_EQ(run("propertyOf({})"), "ferror in function 'propertyOf'.");
    EXPECT_EQ(run("propertyOf()"), "ferror in function 'propertyOf'.");
}

TEST_F(TbxConversionsTest, AnObjectArgumentIsNilOrOfItsTypeOrADerivedOne) {
    // dt is fetched before its object is destroyed, which leaves Lua holding a proxy whose
    // transform is gone.
    ASSERT_EQ(run("go = GameObject.New('arg') dead = GameObject.New('dead') dt = dead.transform dead:DestroyImmediate()"),
              "");
    // An explicit nil is a valid null object, but a missing argument is refused. A game object is
    // refused too, although it has a transform.
    EXPECT_EQ(eval("transformArg(go.transform), transformArg(nil), transformArg(go), transformArg(5), transformArg()"),
              "arg,nil,false,false,false");
    EXPECT_EQ(eval("transformArg(dt)"), "nil");  // a dead proxy holds null
}

}  // namespace
