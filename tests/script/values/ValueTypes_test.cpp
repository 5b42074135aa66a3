// Script value types: opentolualibs, the native pushes and reads through the scripts' own
// value classes, the type test and the frame hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/values/ValueTypes.h"
#include "support/LuaTestState.h"
#include "support/LuaValueClasses.h"

namespace {

using zvtest::LuaTestState;

// A script state as the host builds it: class runtime, the global opentolualibs, the
// sample value classes and frame functions that record their arguments.
class ValueTypesTest : public ::testing::Test {
protected:
    // The value classes and frame functions are defined, but opentolualibs is only registered:
    // tests call it themselves, after any change to the globals it reads, or leave it out to see
    // the unopened state. The log is cleared first so that its count and text belong to the test.
    // The three frame functions append what they received to `calls`; LateUpdate notes just the
    // number of its arguments.
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        toluaopen_opentolualibs(L);
        ASSERT_EQ(zvtest::loadValueClasses(L), "");
        ASSERT_TRUE(lua.run("calls = {}\n"
                            "function Update(dt, udt) calls[#calls + 1] = 'Update ' .. dt .. ' ' .. udt end\n"
                            "function LateUpdate(...) calls[#calls + 1] = 'LateUpdate ' .. select('#', ...) end\n"
                            "function FixedUpdate(dt) calls[#calls + 1] = 'FixedUpdate ' .. dt end\n"))
            << lua.lastError();
    }

    void open() { ASSERT_TRUE(lua.run("opentolualibs()")) << lua.lastError(); }

    // The slot holds exactly what `expression` evaluates to.
    bool slotHolds(int slot, const std::string& expression) {
        // The values are compared by identity, without metamethods, so a slot passes only if it
        // holds the very same function. The call is unprotected, so the expression has to compile
        // and run.
        std::string chunk = "return " + expression;
        luaL_loadstring(L, chunk.c_str());
        lua_call(L, 0, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        return same;
    }

    // The slot still holds its reservation (its own number).
    bool slotEmpty(int slot) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        bool empty = lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) == slot;
        lua_pop(L, 1);
        return empty;
    }

    // Pops the value at the top into the global `name`.
    void setGlobal(const char* name) { lua_setfield(L, LUA_GLOBALSINDEX, name); }

    LuaTestState lua{LuaTestState::Open::ClassRuntime};
    lua_State* L = lua.L();
};

// A registry index and the Lua expression whose value belongs there after opening.
struct SlotSource {
    int slot;
    const char* expression;
};

// The slot numbers are written out here, so a change of numbering in the native code shows up as a
// failure. Numbers 19 to 21 and 25 to 27 have no entry.
const std::vector<SlotSource> kAllSlots = {
    {6, "GetLuaValueType"}, {7, "Vector3.New"},     {8, "Vector3.Get"},     {9, "Vector2.New"},
    {10, "Vector2.Get"},    {11, "Vector4.New"},    {12, "Vector4.Get"},    {13, "Quaternion.New"},
    {14, "Quaternion.Get"}, {15, "Color.New"},      {16, "Color.Get"},      {17, "LayerMask.New"},
    {18, "LayerMask.Get"},  {22, "Update"},         {23, "LateUpdate"},     {24, "FixedUpdate"},
    {28, "Ray.New"},        {29, "Ray.Get"},        {30, "Bounds.New"},     {31, "Bounds.Get"},
    {32, "RaycastHit.New"}, {33, "RaycastHit.Get"},
};

TEST_F(ValueTypesTest, OpenFillsEverySlotFromTheGlobals) {
    // This evaluation is the one that opens the libraries; the 0 shows that the function returns
    // nothing to the script.
    EXPECT_EQ(lua.eval("type(opentolualibs), select('#', opentolualibs())"), "function,0");
    for (const SlotSource& s : kAllSlots) EXPECT_TRUE(slotHolds(s.slot, s.expression)) << s.expression;
    EXPECT_EQ(android::logCount(), 0u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ValueTypesTest, AFailingStepStopsTheSequenceAndIsLogged) {
    // One global is spoiled before opening; the slots from `firstEmpty` on have to stay untouched.
    struct Case {
        const char* change;
        const char* logged;
        int firstEmpty;  // index in kAllSlots' open order below from which slots stay empty
    };
    // Slots in the order the openers fill them.
    const std::vector<int> order = {6, 7, 8, 9, 10, 11, 12, 15, 16, 13, 14, 28, 29, 30, 31, 17, 18, 32, 33, 22, 23, 24};
    // Opening does not follow the slot numbers: Color goes before Quaternion, and LayerMask after
    // Bounds. With Color = 5 the index is 7, so the seven slots 6 to 12 are filled, while 15, 16,
    // 13 and the rest keep their own numbers.
    const Case cases[] = {
        {"Vector3 = nil", "Vector3 does not exist or not be loaded", 1},
        {"Color = 5", "Color does not exist or not be loaded", 7},
        {"Bounds = 'box'", "Bounds does not exist or not be loaded", 13},
        {"RaycastHit = nil", "RaycastHit does not exist or not be loaded", 17},
        {"Update = nil", "Update function does not exist or not be loaded", 19},
        {"LateUpdate = {}", "LateUpdate function does not exist or not be loaded", 20},
        {"FixedUpdate = nil", "FixedUpdate function does not exist or not be loaded", 21},
    };
    for (const Case& c : cases) {
        // A new state for each case, because slots filled by an earlier opening would hide where
        // this one stopped.
        LuaTestState fresh(LuaTestState::Open::ClassRuntime);
        lua_State* F = fresh.L();
        toluaopen_opentolualibs(F);
        ASSERT_EQ(zvtest::loadValueClasses(F), "");
        // The frame functions come last in the order, so all three must exist for a case to fail
        // at the one it spoils.
        ASSERT_TRUE(fresh.run("function Update() end function LateUpdate() end function FixedUpdate() end"));
        ASSERT_TRUE(fresh.run(c.change));
        android::clearLog();
        // No error reaches the script.
        EXPECT_EQ(fresh.eval("select('#', opentolualibs())"), "0") << c.change;
        EXPECT_TRUE(android::logContains(std::string("opentolualibs: ") + c.logged)) << c.change;
        for (int i = 0; i < static_cast<int>(order.size()); ++i) {
            lua_rawgeti(F, LUA_REGISTRYINDEX, order[i]);
            bool empty = lua_type(F, -1) == LUA_TNUMBER && lua_tointeger(F, -1) == order[i];
            lua_pop(F, 1);
            EXPECT_EQ(empty, i >= c.firstEmpty) << c.change << ": slot " << order[i];
        }
    }
}

TEST_F(ValueTypesTest, ReopeningTakesRedefinedClassesAndMissingFunctionsEmptyTheirSlot) {
    open();
    // `+` binds tighter than `..`, so New(1, 2, 3) returns 'new 6', which shows that the redefined
    // class was called.
    ASSERT_TRUE(lua.run("Vector3 = {New = function(x, y, z) return 'new ' .. x + y + z end}"));
    open();
    EXPECT_TRUE(slotHolds(7, "Vector3.New"));
    // A class without Get leaves false behind, never a hole among the reserved slots.
    lua_rawgeti(L, LUA_REGISTRYINDEX, 8);
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    lua_pop(L, 1);
    ASSERT_TRUE(tolua_pushvec3(L, 1, 2, 3));
    EXPECT_STREQ(lua_tostring(L, -1), "new 6");
    lua_pop(L, 1);
    // luaL_ref chooses new numbers from the registry's length, and a nil in a reserved slot could
    // make that length stop short and hand out a reserved number. A hundred references are taken,
    // and each has to lie above the reserved range.
    for (int i = 0; i < 100; ++i) {
        lua_newtable(L);
        ASSERT_GT(luaL_ref(L, LUA_REGISTRYINDEX), tolua_slot::kLastReserved);
    }
}

TEST_F(ValueTypesTest, PushesBuildValuesThroughTheScriptClasses) {
    open();
    struct Case {
        const char* name;
        bool (*push)(lua_State*);
        const char* check;  // Lua expression over the pushed global `v`
        const char* expected;
    };
    // Values such as 2.25 and -3 are exact in a 32-bit float and come back unchanged; 0.1 is not
    // and returns as 0.100000001. The layer mask 1 << 8 | 1 is 256 + 1 = 257.
    const Case cases[] = {
        {"vec2", [](lua_State* s) { return tolua_pushvec2(s, 0.5f, -2); },
         "GetLuaValueType(v), v.x, v.y, v == Vector2(0.5, -2)", "1,0.5,-2,true"},
        {"vec3", [](lua_State* s) { return tolua_pushvec3(s, 1, 2.25f, -3); },
         "GetLuaValueType(v), v.x, v.y, v.z, v:Magnitude() > 3", "2,1,2.25,-3,true"},
        {"vec4", [](lua_State* s) { return tolua_pushvec4(s, 1, 2, 3, 4); },
         "GetLuaValueType(v), v.x, v.y, v.z, v.w", "3,1,2,3,4"},
        {"quat", [](lua_State* s) { return tolua_pushquat(s, 0, 0, 0, 1); },
         "GetLuaValueType(v), v.x, v.y, v.z, v.w, (v * v).w", "5,0,0,0,1,1"},
        {"clr", [](lua_State* s) { return tolua_pushclr(s, 1, 0.5f, 0.25f, 0.75f); },
         "GetLuaValueType(v), v.r, v.g, v.b, v.a", "4,1,0.5,0.25,0.75"},
        {"layermask", [](lua_State* s) { return tolua_pushlayermask(s, 1 << 8 | 1); },
         "GetLuaValueType(v), v.value", "8,257"},
        {"layermask all", [](lua_State* s) { return tolua_pushlayermask(s, -1); }, "v.value", "-1"},
        // Components are held natively as 32-bit floats.
        {"float components", [](lua_State* s) { return tolua_pushvec3(s, 0.1f, 0, 0); },
         "v.x == 0.1, string.format('%.9f', v.x)", "false,0.100000001"},
    };
    for (const Case& c : cases) {
        // A marker under the pushed value shows that each push adds exactly one value and leaves
        // what lies below alone.
        lua_pushliteral(L, "below");
        ASSERT_TRUE(c.push(L)) << c.name;
        ASSERT_EQ(lua_gettop(L), 2) << c.name;
        setGlobal("v");
        EXPECT_EQ(lua.eval(c.check), c.expected) << c.name;
        EXPECT_STREQ(lua_tostring(L, 1), "below");
        lua_settop(L, 0);
    }
}

TEST_F(ValueTypesTest, ReadsCallGetAndLeaveTheStackAsItWas) {
    open();
    ASSERT_TRUE(lua.run("values = {Vector2(3, -4), Vector3(1.5, 2, -8), Vector4(1, 2, 3, 4),"
                        "Quaternion(0.5, 0.5, 0.5, 0.5), Color(1, 0.5, 0, 0.25)}"));
    // The stack becomes: the table at 1, the five values at 2 to 6, the marker at 7. So -6 is the
    // Vector2 at 2, -3 the Quaternion at 5 and -2 the Color at 6.
    lua_getfield(L, LUA_GLOBALSINDEX, "values");
    for (int i = 1; i <= 5; ++i) lua_rawgeti(L, 1, i);
    lua_pushliteral(L, "top");
    const int top = lua_gettop(L);
    float a = -1, b = -1, c = -1, d = -1;

    // Relative indices are taken before anything is pushed.
    ASSERT_TRUE(tolua_getvec2(L, -6, &a, &b));
    EXPECT_EQ(std::vector<float>({a, b}), std::vector<float>({3, -4}));
    ASSERT_TRUE(tolua_getvec3(L, 3, &a, &b, &c));
    EXPECT_EQ(std::vector<float>({a, b, c}), std::vector<float>({1.5f, 2, -8}));
    ASSERT_TRUE(tolua_getvec4(L, 4, &a, &b, &c, &d));
    EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({1, 2, 3, 4}));
    ASSERT_TRUE(tolua_getquat(L, -3, &a, &b, &c, &d));
    EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({0.5f, 0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(tolua_getclr(L, -2, &a, &b, &c, &d));
    EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_STREQ(lua_tostring(L, -1), "top");
}

TEST_F(ValueTypesTest, AMissingResultReadsZero) {
    // Get is replaced before opening because the slots take the functions then; a later change
    // would not reach them. Vector4.Get now returns one of its four results and Color.Get none.
    ASSERT_TRUE(lua.run("Vector4.Get = function(v) return v.x end Color.Get = function() end"));
    open();
    ASSERT_TRUE(lua.run("v4, c = Vector4(7, 8, 9, 10), Color(1, 1, 1, 1)"));
    float x = -1, y = -1, z = -1, w = -1;
    lua_getfield(L, LUA_GLOBALSINDEX, "v4");
    ASSERT_TRUE(tolua_getvec4(L, -1, &x, &y, &z, &w));
    EXPECT_EQ(std::vector<float>({x, y, z, w}), std::vector<float>({7, 0, 0, 0}));
    lua_getfield(L, LUA_GLOBALSINDEX, "c");
    ASSERT_TRUE(tolua_getclr(L, -1, &x, &y, &z, &w));
    EXPECT_EQ(std::vector<float>({x, y, z, w}), std::vector<float>({0, 0, 0, 0}));
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(ValueTypesTest, CompositeValuesRoundTripThroughTheirSlots) {
    open();
    // What the ray, bounds and raycast-hit conversions of the bindings do with slots 28-33.
    auto call = [this](int slot, int nargs, int nresults) {
        // The function comes out on top and has to go below its arguments: with two arguments,
        // insertion at -3 turns a, b, f into f, a, b.
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        lua_insert(L, -nargs - 1);
        lua_call(L, nargs, nresults);
    };
    auto readVec3 = [this](int index) {
        float x, y, z;
        EXPECT_TRUE(tolua_getvec3(L, index, &x, &y, &z));
        return std::vector<float>({x, y, z});
    };

    // The ray gives back its two vectors in the order in which they were passed; (0, 0, 5) has
    // length 5 and returns as (0, 0, 1).
    tolua_pushvec3(L, 1, 2, 3);
    tolua_pushvec3(L, 0, 0, 5);
    call(tolua_slot::kRayNew, 2, 1);
    EXPECT_EQ(tolua_getvaluetype(L, -1), 6);
    call(tolua_slot::kRayGet, 1, 2);
    EXPECT_EQ(readVec3(-2), std::vector<float>({1, 2, 3}));
    EXPECT_EQ(readVec3(-1), std::vector<float>({0, 0, 1}));  // the script normalises it
    lua_settop(L, 0);

    // The second vector is the distance from the middle to the faces: 4 - 1, 4 - 2, 4 - 3 is the
    // lowest corner and 4 + 1, 4 + 2, 4 + 3 the highest.
    tolua_pushvec3(L, 4, 4, 4);
    tolua_pushvec3(L, 1, 2, 3);
    call(tolua_slot::kBoundsNew, 2, 1);
    EXPECT_EQ(tolua_getvaluetype(L, -1), 7);
    lua_pushvalue(L, -1);
    setGlobal("b");
    EXPECT_EQ(lua.eval("tostring(b:Min()), tostring(b:Max())"), "Vector3(3, 2, 1),Vector3(5, 6, 7)");
    call(tolua_slot::kBoundsGet, 1, 2);
    EXPECT_EQ(readVec3(-2), std::vector<float>({4, 4, 4}));
    EXPECT_EQ(readVec3(-1), std::vector<float>({1, 2, 3}));
    lua_settop(L, 0);

    lua_pushliteral(L, "collider");
    lua_pushnumber(L, 2.5);
    tolua_pushvec3(L, 0, 1, 0);
    tolua_pushvec3(L, 7, 0, 7);
    call(tolua_slot::kRaycastHitNew, 4, 1);
    EXPECT_EQ(tolua_getvaluetype(L, -1), 9);
    call(tolua_slot::kRaycastHitGet, 1, 4);
    EXPECT_STREQ(lua_tostring(L, 1), "collider");
    EXPECT_EQ(lua_tonumber(L, 2), 2.5);
    EXPECT_EQ(readVec3(3), std::vector<float>({0, 1, 0}));
    EXPECT_EQ(readVec3(4), std::vector<float>({7, 0, 7}));
}

TEST_F(ValueTypesTest, LayerMaskReads) {
    // The wrapper counts calls and is installed before opening, so that the slot holds it.
    ASSERT_TRUE(lua.run("getCalls = 0 local get = LayerMask.Get "
                        "LayerMask.Get = function(m) getCalls = getCalls + 1 return get(m) end"));
    open();
    // A mask given as a number is read without calling Get; a LayerMask costs one call. Either way
    // the result is the mask's 32 bits read as signed: 4294967295 becomes -1 and 2^31 + 1 becomes
    // INT32_MIN + 1.
    struct Case {
        const char* value;
        int32_t mask;
        int getCalls;
    } cases[] = {
        {"5", 5, 0},
        {"-1", -1, 0},
        {"4294967295", -1, 0},  // the same 32 bits written unsigned
        {"2^31", INT32_MIN, 0},
        {"LayerMask.New(6)", 6, 1},
        {"LayerMask.New(2^31 + 1)", INT32_MIN + 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(lua.run(std::string("getCalls = 0 v = ") + c.value));
        lua_getfield(L, LUA_GLOBALSINDEX, "v");
        EXPECT_EQ(tolua_getlayermask(L, -1), c.mask) << c.value;
        EXPECT_EQ(lua_gettop(L), 1);
        lua_pop(L, 1);
        EXPECT_EQ(lua.eval("getCalls"), std::to_string(c.getCalls)) << c.value;
    }
}

TEST_F(ValueTypesTest, ValueTypeTagsAreTheScriptsOwn) {
    open();
    // The tags are what the script's GetLuaValueType returns; a plain table, a number and nil give
    // 0.
    struct Case {
        const char* value;
        int tag;
    } cases[] = {
        {"Vector2(1, 2)", 1}, {"Vector3(1, 2, 3)", 2}, {"Color(1, 1, 1)", 4}, {"Quaternion()", 5},
        {"LayerMask.New(1)", 8}, {"{}", 0}, {"12", 0}, {"nil", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(lua.run(std::string("v = ") + c.value));
        // With a neighbour on each side, -2 has to be resolved before anything else is pushed;
        // otherwise it would name another value.
        lua_pushliteral(L, "below");
        lua_getfield(L, LUA_GLOBALSINDEX, "v");
        lua_pushliteral(L, "above");
        EXPECT_EQ(tolua_getvaluetype(L, -2), c.tag) << c.value;
        EXPECT_EQ(lua_gettop(L), 3);
        lua_settop(L, 0);
    }
}

// A binding: runs the native helper inside a Lua call.
int bindingPushVec3(lua_State* L) {
    // The result needs no test here: inside a Lua call a failure raises an error and does not
    // return.
    tolua_pushvec3(L, 1, 2, 3);
    return 1;
}

int bindingValueType(lua_State* L) {
    lua_pushinteger(L, tolua_getvaluetype(L, 1));
    return 1;
}

TEST_F(ValueTypesTest, BeforeOpeningABindingRaisesAClearError) {
    lua_register(L, "bindingPushVec3", bindingPushVec3);
    EXPECT_EQ(zvtest::withoutPosition(lua.errorOf("bindingPushVec3()")),
              "Vector3.New is not loaded: call opentolualibs once the value classes are defined");
}

TEST_F(ValueTypesTest, OutsideALuaCallErrorsAreLoggedNeverRaised) {
    // Nothing is open yet: a completion callback or frame code calling in must not abort.
    lua_pushliteral(L, "below");
    // With no Lua call around it, a raised error would have no handler and reach Lua's panic
    // function, which ends the process. So a failed push reports false and leaves nil, and the
    // caller still finds one new value.
    EXPECT_FALSE(tolua_pushquat(L, 0, 0, 0, 1));
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_TRUE(android::logContains("Quaternion.New is not loaded"));
    // Set to 9 so that the zeros written on failure can be told from untouched variables.
    float x = 9, y = 9;
    EXPECT_FALSE(tolua_getvec2(L, 1, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // -1 marks a failed type test, apart from the 0 of something that is no value type.
    EXPECT_EQ(tolua_getvaluetype(L, 1), -1);
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);

    // A script error inside New, and a type test that gives no number.
    open();
    ASSERT_TRUE(lua.run("Vector3.New = function() error('broken New') end "
                        "GetLuaValueType = function() return 'vector' end"));
    open();
    // Messages from the unopened calls above would otherwise still be in the log.
    android::clearLog();
    EXPECT_FALSE(tolua_pushvec3(L, 1, 2, 3));
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(android::logContains("broken New"));
    EXPECT_TRUE(android::logContains("stack traceback:"));
    lua_pushnumber(L, 1);
    EXPECT_EQ(tolua_getvaluetype(L, -1), -1);
    EXPECT_TRUE(android::logContains("GetLuaValueType: number expected, got string"));
    EXPECT_EQ(lua_gettop(L), 2);

    // The same failure inside a binding is the script's error to catch.
    lua_register(L, "bindingValueType", bindingValueType);
    EXPECT_EQ(zvtest::withoutPosition(lua.errorOf("bindingValueType(1)")),
              "GetLuaValueType: number expected, got string");
}

TEST_F(ValueTypesTest, FrameHooksCallTheScriptsFunctions) {
    open();
    // 0 is Lua's status for success. 0.5, 0.25 and 0.125 are exact in binary, so the recorded text
    // is exact as well.
    EXPECT_EQ(tolua_update(L, 0.5f, 0.25f), 0);
    EXPECT_EQ(tolua_lateupdate(L), 0);
    EXPECT_EQ(tolua_fixedupdate(L, 0.125f), 0);
    EXPECT_EQ(lua.eval("table.concat(calls, '|')"), "Update 0.5 0.25|LateUpdate 0|FixedUpdate 0.125");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ValueTypesTest, AFailingFrameHookReturnsItsStatusAndLogs) {
    // Not opened yet.
    lua_pushliteral(L, "below");
    EXPECT_NE(tolua_lateupdate(L), 0);
    EXPECT_TRUE(android::logContains("LateUpdate is not loaded"));

    // Update is replaced before open(), which stores the function itself in its slot.
    ASSERT_TRUE(lua.run("function Update(dt) error('update failed at ' .. dt) end"));
    open();
    android::clearLog();
    EXPECT_EQ(tolua_update(L, 2, 2), LUA_ERRRUN);
    EXPECT_TRUE(android::logContains("update failed at 2"));
    EXPECT_TRUE(android::logContains("stack traceback:"));
    // Neither the error message nor the traceback stays on the stack.
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    // The state goes on working.
    EXPECT_EQ(tolua_fixedupdate(L, 1), 0);
}

}  // namespace
