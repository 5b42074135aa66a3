// The ZVNEngine module in the full Lua state: the classes, their bases and class-map
// entries, the tables outside the module, the 23 global aliases, the object push through the
// class map, and the error text of each form of the binding conventions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/BindingsRegistrations.h"
#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "platform/runtime/scene/GameObject.h"
#include "script/registry/LuaTypeMaps.h"
#include "support/TbxStateFixture.h"

namespace {

using zvtest::TbxStateTest;

// Checks the registered classes against a table of name, base and class id from three sides: the
// metatable in the registry, the inheritance links tolua++ keeps, and the map from class id to
// type name that object pushes go by.
TEST_F(TbxStateTest, TheModuleHasItsClassesWithTheirBasesAndTheMapItsIds) {
    struct Class {
        const char* name;
        const char* base;  // "" for none
        int classID;       // -1: not in the map
    };
    const Class kClasses[] = {
        {"Object", "", 0},
        {"GameObject", "ZVNEngine.Object", 1},
        {"Component", "ZVNEngine.Object", 2},
        {"MaterialPropertyBlock", "", -1},
        {"Renderer", "ZVNEngine.Component", 25},
        {"MeshRenderer", "ZVNEngine.Renderer", 23},
        {"SkinnedMeshRenderer", "ZVNEngine.Renderer", 137},
        {"Material", "ZVNEngine.Object", 21},
        {"Shader", "ZVNEngine.Object", 48},
        {"Matrix4x4", "", -1},
        {"Behaviour", "ZVNEngine.Component", 8},
        {"CSpringBone", "ZVNEngine.Behaviour", 401},
        {"GPointLight", "ZVNEngine.Behaviour", 400},
        {"LuaBehaviour", "ZVNEngine.Behaviour", 305},
        {"PostFX", "ZVNEngine.Behaviour", 310},
        {"PostFX2", "ZVNEngine.Behaviour", 311},
        {"Camera", "ZVNEngine.Behaviour", 20},
        {"Transform", "ZVNEngine.Component", 4},
        {"AnimationEvent", "", -1},
        {"AnimationClip", "", 74},
        {"AnimationState", "", -1},
        {"Animation", "", 111},
        {"Texture", "ZVNEngine.Object", 27},
        {"Texture2D", "ZVNEngine.Texture", 28},
        {"RenderTexture", "ZVNEngine.Texture", 84},
        {"Physics", "", -1},
        {"Collider", "ZVNEngine.Component", 56},
        {"CapsuleCollider", "ZVNEngine.Collider", 136},
        {"NavMesh", "ZVNEngine.Object", 194},
        {"NavMeshAgent", "ZVNEngine.Behaviour", 195},
        {"OffMeshLink", "ZVNEngine.Behaviour", 191},
        {"NavMeshObstacle", "ZVNEngine.Behaviour", 208},
        {"Light", "ZVNEngine.Behaviour", 108},
    };
    // Of the 33 rows, five carry -1, which leaves the 28 map entries expected at the end. A new
    // class has to change the table and these counts together.
    ASSERT_EQ(sizeof(kClasses) / sizeof(kClasses[0]), 33u);
    // The map is reached through a global pointer and dereferenced below, so a null one has to end
    // the test here.
    ASSERT_NE(g_lua3dType, nullptr);
    size_t mapped = 0;
    for (const Class& c : kClasses) {
        SCOPED_TRACE(c.name);
        const std::string type = std::string("ZVNEngine.") + c.name;
        // The module's field is the class's metatable, registered under its type name.
        EXPECT_EQ(eval("rawequal(ZVNEngine." + std::string(c.name) + ", debug.getregistry()['" + type + "'])"),
                  "true");
        // tolua++ keeps the base as the metatable of the class's metatable and lists every
        // ancestor in tolua_super; a class without a base has no module class among them.
        const std::string supers = "debug.getregistry()['tolua_super'][ZVNEngine." + std::string(c.name) + "]";
        // An empty base marks a root class. The pointer itself is never null in this table, so
        // reading its first character is enough.
        if (c.base[0]) {
            // Both links are asked for in one go. For MeshRenderer, the metatable has to be the
            // registry's 'ZVNEngine.Renderer' table, and its tolua_super entry has to list that
            // name as true.
            EXPECT_EQ(eval("rawequal(getmetatable(ZVNEngine." + std::string(c.name) + "), debug.getregistry()['" +
                           c.base + "']), " + supers + "['" + c.base + "']"),
                      "true,true");
        } else {
            // The function returns the first ancestor whose name starts with the module's prefix,
            // or 'none'. The empty table stands in for a class that has no list at all, and the
            // plain search keeps the dot from acting as a pattern character.
            EXPECT_EQ(eval("(function() for k in pairs(" + supers + " or {}) do "
                           "if tostring(k):find('ZVNEngine.', 1, true) == 1 then return k end end return 'none' end)()"),
                      "none");
        }
        // 0 is a real id, that of Object, so the test has to be for not negative rather than for
        // non-zero.
        if (c.classID >= 0) {
            ++mapped;
            // find leaves the map as it is. A lookup that inserted missing ids would spoil the
            // size check after the loop.
            auto it = g_lua3dType->find(c.classID);
            ASSERT_NE(it, g_lua3dType->end());
            EXPECT_EQ(std::string(it->second.c_str()), type);
        }
    }
    EXPECT_EQ(mapped, 28u);
    // The ids in the table are all different and each was found, so an equal size means that the
    // map holds no entry beyond them.
    EXPECT_EQ(g_lua3dType->size(), 28u);
}

TEST_F(TbxStateTest, TheTablesOutsideTheModuleAreGlobalsWithoutAPrefix) {
    for (const char* name : {"Resources", "SystemInfo", "AsyncOperation", "Application", "Screen", "QualitySettings",
                             "RenderSettings", "Graphics", "LightmapSettings"}) {
        SCOPED_TRACE(name);
        // rawget keeps a metatable on _G from answering in place of a real global. The registry
        // key is the bare name, without the module's prefix.
        EXPECT_EQ(eval(std::string("rawequal(rawget(_G, '") + name + "'), debug.getregistry()['" + name + "'])"), "true");
        EXPECT_EQ(eval(std::string("rawget(ZVNEngine, '") + name + "')"), "nil");
    }
    // The two static classes of the class runtime.
    EXPECT_EQ(eval("type(rawget(_G, 'Time')), type(rawget(_G, 'Input'))"), "table,table");
    // Each of the two tables is its own metatable, so metamethods stored in it act on the table
    // itself.
    EXPECT_EQ(eval("rawequal(getmetatable(Time), Time), rawequal(getmetatable(Input), Input)"), "true,true");
}

TEST_F(TbxStateTest, TheAliasChunkMakesExactlyItsTwentyThreeGlobals) {
    // The 23 aliases and the 10 names of the second loop together make up the module's 33 classes,
    // so a class aliased by mistake is caught as well as one left out. rawequal demands the very
    // same table, not a copy. The assignment of nil comes last because it removes one of the
    // globals checked before.
    EXPECT_EQ(run(R"(
        local aliases = {"Matrix4x4", "GameObject", "Transform", "Component", "Behaviour", "Camera",
            "RenderTexture", "Renderer", "MeshRenderer", "SkinnedMeshRenderer", "Material", "Shader", "Physics",
            "CapsuleCollider", "NavMesh", "NavMeshAgent", "NavMeshObstacle", "OffMeshLink",
            "MaterialPropertyBlock", "CSpringBone", "LuaBehaviour", "PostFX", "PostFX2"}
        assert(#aliases == 23)
        for _, name in ipairs(aliases) do
            assert(rawget(_G, name) ~= nil and rawequal(rawget(_G, name), ZVNEngine[name]), name)
        end
        for _, name in ipairs({"Object", "Texture", "Texture2D", "Light", "Collider", "Animation",
                               "AnimationClip", "AnimationState", "AnimationEvent", "GPointLight"}) do
            assert(rawget(_G, name) == nil, name .. " should be reached only through the module")
            assert(ZVNEngine[name] ~= nil, name)
        end
        -- Assigning a global later changes only the global.
        GameObject = nil
        assert(ZVNEngine.GameObject ~= nil)
    )"), "");
}

TEST_F(TbxStateTest, ObjectsArePushedByTheirOwnClassAsOneProxy) {
    // Components are added in the order transform, MeshFilter, MeshRenderer, so the array has 1
    // and 3 filled and nil at 2. A script that walks such an array with ipairs would stop after
    // the transform. The lookup with 23 uses MeshRenderer's class id, and the one by "Renderer"
    // finds it through its base. After the destruction the variables go and mr still hold their
    // proxies, but any use of them raises, with the name of the binding that was called.
    EXPECT_EQ(run(R"(
        local go = GameObject.New("holder")
        -- A component whose class has no entry reaches Lua as nil (it is added all the same).
        assert(go:AddComponent("MeshFilter") == nil)
        local mr = go:AddComponent("MeshRenderer")
        assert(tolua.type(mr) == "ZVNEngine.MeshRenderer", tolua.type(mr))
        -- Members of the bases are found through them.
        assert(rawequal(mr.gameObject, go))
        assert(rawequal(mr.transform, go.transform))
        assert(mr.name == "holder")
        -- The same object twice is the same proxy, by name, by base class and by id.
        assert(rawequal(go:GetComponent("MeshRenderer"), mr))
        assert(rawequal(go:GetComponent("Renderer"), mr))
        assert(rawequal(go:GetComponent(nil, 23), mr))
        assert(tolua.type(go.transform) == "ZVNEngine.Transform")
        -- ... and leaves a hole in arrays, at its own key.
        assert(go:GetComponent("MeshFilter") == nil)
        local all = go:GetComponents("Component")
        assert(rawequal(all[1], go.transform) and all[2] == nil and rawequal(all[3], mr), "holes keep their keys")
        -- Destroyed: every proxy of the hierarchy is cut loose.
        go:DestroyImmediate()
        assert(errorOf(function() return mr.gameObject end) ==
               "invalid 'cobj' in function 'Component_USER_InternalGetGameObject'")
        assert(errorOf(function() return go.name end) == "invalid 'cobj' in function 'Object_Get_USER_PropName'")
        assert(GameObject.Find("holder") == nil)
    )"), "");
}

TEST_F(TbxStateTest, EachErrorFormHasItsText) {
    // The chunks in the table share these globals: a live object with its transform, and dt, a
    // transform proxy kept past the destruction of its object.
    ASSERT_EQ(run("go = GameObject.New('e') t = go.transform dead = GameObject.New('d') dt = dead.transform "
                  "dead:DestroyImmediate()"),
              "");
    struct Case {
        const char* chunk;
        const char* error;
    };
    // The texts quote the binding's own name, not the Lua one: t:SetParent(go) and t.parent = go
    // both report Transform_Set_Custom_PropParent, and go:Destroy reports the Object binding it
    // inherits. Getters are fetched from the class's '.get' table because ordinary property syntax
    // always passes a receiver. A nil receiver passes the type check and fails as an invalid
    // 'cobj', just as a proxy of a destroyed object does, while one of another class fails as
    // ferror.
    const Case kCases[] = {
        // No argument at all.
        {"ZVNEngine.Transform.Find()", "ferror in function 'Transform_CUSTOM_Find'."},
        {"ZVNEngine.Transform['.get'].position()", "ferror in function 'Transform_CUSTOM_INTERNAL_get_position'."},
        // A receiver of another class.
        {"ZVNEngine.Transform.Find(go, 'x')", "ferror in function 'Transform_CUSTOM_Find'."},
        {"ZVNEngine.GameObject.SetActive(t, true)", "ferror in function 'GameObject_USER_SetActive'."},
        {"ZVNEngine.Transform.Find({}, 'x')", "ferror in function 'Transform_CUSTOM_Find'."},
        // A nil receiver, or one whose object is gone.
        {"ZVNEngine.Transform.Find(nil, 'x')", "invalid 'cobj' in function 'Transform_CUSTOM_Find'"},
        {"ZVNEngine.Object.Destroy(nil)", "invalid 'cobj' in function 'Object_USER_Destroy'"},
        {"ZVNEngine.Component['.get'].transform(nil)", "invalid 'cobj' in function 'Component_USER_InternalGetTransform'"},
        {"ZVNEngine.GameObject.CompareTag(nil, 'x')", "invalid 'cobj' in function 'GameObject_USER_CompareTag'"},
        {"return dt.position", "invalid 'cobj' in function 'Transform_CUSTOM_INTERNAL_get_position'"},
        // A failed argument, a missing one included.
        {"t:Find({})", "ferror in function 'Transform_CUSTOM_Find'."},
        {"t.position = 5", "ferror in function 'Transform_CUSTOM_INTERNAL_set_position'."},
        {"t.rotation = 'x'", "ferror in function 'Transform_CUSTOM_INTERNAL_set_rotation'."},
        {"go:SetActive(1)", "ferror in function 'GameObject_USER_SetActive'."},
        {"go:GetComponent()", "ferror in function 'GameObject_USER_GetComponent'."},
        {"go:GetComponent(nil, 'x')", "ferror in function 'GameObject_USER_GetComponent'."},
        {"go.layer = 'x'", "ferror in function 'GameObject_Set_USER_PropLayer'."},
        {"go:Destroy('soon')", "ferror in function 'Object_USER_Destroy'."},
        {"go:DestroyImmediate(1)", "ferror in function 'Object_USER_DestroyImmediate'."},
        {"t:SetParent()", "ferror in function 'Transform_Set_Custom_PropParent'."},
        {"t:SetParent(go)", "ferror in function 'Transform_Set_Custom_PropParent'."},
        {"t:SetParent(nil, 'yes')", "ferror in function 'Transform_Set_Custom_PropParent'."},
        {"t.parent = go", "ferror in function 'Transform_Set_Custom_PropParent'."},
        {"t:IsChildOf()", "ferror in function 'Transform_CUSTOM_IsChildOf'."},
        {"t:IsChildOf(nil)", "ferror in function 'Transform_CUSTOM_IsChildOf'."},
        {"t:LookAt(Vector3.New(1, 0, 0), 5)", "ferror in function 'Transform_CUSTOM_INTERNAL_CALL_LookAt'."},
        {"t:RotateAround(Vector3.New(0, 1, 0))", "ferror in function 'Transform_CUSTOM_INTERNAL_CALL_RotateAround'."},
        {"t:GetChild('first')", "ferror in function 'Transform_CUSTOM_GetChild'."},
        // Static members check their arguments only.
        {"GameObject.New({})", "ferror in function 'GameObject_USER_Internal_CreateGameObject'."},
        {"GameObject.Find()", "ferror in function 'GameObject_USER_Find'."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.chunk);
        // The whole message is compared, so no chunk name or line number may be put in front of
        // it.
        EXPECT_EQ(run(c.chunk), c.error);
    }
    // A failed vector conversion also writes the conversion-error line.
    zvtest::TbxStateTest::run("pcall(function() t.position = 5 end)");
    EXPECT_TRUE(android::logContains("#ferror:"));
    // Nothing changed on the way.
    EXPECT_EQ(eval("vnear(t.position, 0, 0, 0), t.parent == nil, go.activeSelf, go.layer"), "true,true,true,0");
}

TEST_F(TbxStateTest, AFailedAliasChunkIsLoggedAndLeavesTheStackAsFound) {
    // A second state whose globals refuse new names: the module registers (tolua++ sets its
    // tables raw), the alias chunk's first assignment fails.
    lua_State* other = luaL_newstate();
    // The libraries have to be open first, as the next chunk needs setmetatable, _G and error.
    tolua_openlibs(other);
    // __newindex runs only for assignments to names that are absent from _G, and raw sets pass it
    // by. That is why the module's tables can still be registered while the creation of a new
    // global by a script raises.
    ASSERT_EQ(zvtest::luaRunError(other, "setmetatable(_G, {__newindex = function(_, k) error('no new global ' .. k) end})"),
              "");
    // Emptied so that the lines found below can only come from the registration that follows.
    android::clearLog();
    // A marker value under the call: comparing the height alone would miss a registration that
    // popped this value and left another in its place.
    lua_pushinteger(other, 42);
    const int top = lua_gettop(other);
    register_all_tbx(other);
    EXPECT_EQ(lua_gettop(other), top);
    EXPECT_EQ(lua_tointeger(other, -1), 42);
    EXPECT_TRUE(android::logContains("register_all_tbx aliases"));
    // Matrix4x4 is the name in the message because its assignment is the first to fail, and the
    // chunk goes no further.
    EXPECT_TRUE(android::logContains("no new global Matrix4x4"));
    // The failure costs the aliases only. The module's own table is complete enough to hold
    // GameObject, while the global of that name was never made.
    EXPECT_EQ(zvtest::luaEval(other, "type(ZVNEngine.GameObject), rawget(_G, 'GameObject')"), "table,nil");
    // This state was created by the test and not by the fixture, so the test has to close it.
    lua_close(other);
}

}  // namespace
