// The Lua function of a layout file, in the main Lua state: called once with the finished
// registry (as "ui.UiControlLayoutAuxiliary") before createLayoutAuxiliaryByFile returns, only
// when the file's document has an element, and its handle released on every path (a missing
// or unnamed file, malformed XML, nothing but a comment, nesting past the limit, a function
// that raises an error).
#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <typeinfo>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/registry/ToluaFix.h"
#include "support/LuaStackFixture.h"
#include "support/TestFiles.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/properties/UiControlPropertyManager.h"

namespace {

// layoutCount(registry): the number of controls of the registry the script was handed.
int layoutCount(lua_State* L) {
    auto* registry = static_cast<UiControlLayoutAuxiliary*>(tolua_tousertype(L, 1, nullptr));
    lua_pushinteger(L, registry ? static_cast<lua_Integer>(registry->getControlCount()) : -1);
    return 1;
}

class LayoutHandlerTest : public zvtest::LuaStackTest {
protected:
    void SetUp() override {
        zvtest::LuaStackTest::SetUp();
        // The registry's class as the layout bindings give it to scripts.
        tolua_usertype(L, "ui.UiControlLayoutAuxiliary");
        (*g_luaType)[getLuaTypeKey(typeid(UiControlLayoutAuxiliary).name())] = "ui.UiControlLayoutAuxiliary";
        lua_register(L, "layoutCount", layoutCount);
        e2d::FileUtils::getInstance()->setSearchPaths({dir.pathWithSlash()});
        write("screen.xml",
              "<Layout><Window Type='UiNode' Name='root'><Window Type='UiNode' Name='ok'/></Window></Layout>");
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        UiControlPropertyManager::releaseInstance();
        UiControlFactoryManager::releaseInstance();
        zvtest::LuaStackTest::TearDown();
    }

    void write(const std::string& name, const std::string& text) { ASSERT_FALSE(dir.write(name, text).empty()); }

    // A handle of a function running `body` with the registry as `reg`.
    int handler(const std::string& body) {
        const std::string chunk = "return function(reg) " + body + " end";
        EXPECT_EQ(0, luaL_dostring(L, chunk.c_str())) << lua_tostring(L, -1);
        const int h = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        EXPECT_NE(0, h);
        return h;
    }

    // Functions the reference registry keeps under handles.
    int liveHandles() {
        lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
        int count = 0;
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                ++count;
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
        return count;
    }

    testfiles::TempDir dir{"zv_layout_handler"};
};

TEST_F(LayoutHandlerTest, TheFunctionGetsTheFinishedRegistryBeforeTheCallReturns) {
    ASSERT_EQ("", run("calls = 0"));
    const int before = liveHandles();
    const int h = handler("calls = calls + 1; seen = reg; kind = tolua.type(reg); count = layoutCount(reg)");
    UiControlLayoutAuxiliary* registry = UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile("screen.xml", h);
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ("1", eval("calls"));
    EXPECT_EQ("ui.UiControlLayoutAuxiliary", eval("kind"));
    EXPECT_EQ("2", eval("count"));  // both controls were there when it ran
    lua_getglobal(L, "seen");
    EXPECT_EQ(static_cast<void*>(registry), tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    EXPECT_EQ(before, liveHandles());  // released right after the call
    EXPECT_EQ(0, lua_gettop(L));
    ASSERT_NE(nullptr, registry->getControl("ok"));

    // A second load of the cached file is a new registry with new controls, called again.
    const int again = handler("calls = calls + 1; seen = reg");
    UiControlLayoutAuxiliary* second = UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile("screen.xml", again);
    EXPECT_NE(registry, second);
    EXPECT_NE(registry->getControl("ok"), second->getControl("ok"));
    EXPECT_EQ("2", eval("calls"));
    EXPECT_EQ(before, liveHandles());
}

TEST_F(LayoutHandlerTest, TheHandleIsReleasedOnEveryPath) {
    write("broken.xml", "<Layout><Window Type='UiNode' Name='a'></Layout>");
    write("comment.xml", "<!-- no element -->");
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<W>";
    write("deep.xml", deep + "x");
    // The document has an element, so the walk succeeded, though it made nothing.
    write("nothing_made.xml", "<Layout><Window Type='UiControlSlider' Name='s'/></Layout>");
    struct Case {
        const char* file;  // null: no name at all
        bool called;
        unsigned controls;
    } cases[] = {
        {"missing.xml", false, 0}, {nullptr, false, 0},        {"broken.xml", false, 0}, {"comment.xml", false, 0},
        {"deep.xml", false, 0},    {"nothing_made.xml", true, 0}, {"screen.xml", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(null)");
        ASSERT_EQ("", run("calls = 0"));
        const int before = liveHandles();
        const int h = handler("calls = calls + 1");
        EXPECT_EQ(before + 1, liveHandles());
        UiControlLayoutAuxiliary* registry = UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile(c.file, h);
        ASSERT_NE(nullptr, registry);
        EXPECT_EQ(c.called ? "1" : "0", eval("calls"));
        EXPECT_EQ(c.controls, registry->getControlCount());
        EXPECT_EQ(before, liveHandles());
    }
}

TEST_F(LayoutHandlerTest, AFunctionThatRaisesIsReportedAndStillReleased) {
    const int before = liveHandles();
    const int h = handler("error('layout handler failed')");
    android::clearLog();
    UiControlLayoutAuxiliary* registry = UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile("screen.xml", h);
    ASSERT_NE(nullptr, registry);
    EXPECT_TRUE(android::logContains("layout handler failed"));
    EXPECT_EQ(before, liveHandles());
    EXPECT_EQ(2u, registry->getControlCount());
    EXPECT_EQ(0, lua_gettop(L));

    // Without a function nothing is called and nothing logged.
    android::clearLog();
    EXPECT_EQ(2u, UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile("screen.xml", 0)->getControlCount());
    EXPECT_EQ(0u, android::logCount());
}

}  // namespace
