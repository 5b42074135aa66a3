// ui.UserDefault from scripts: every kind of value set, flushed into the writable folder's
// "UserDefault.kv", and read back by a store loaded again from that file (as the next run of
// the game does); getters' defaults; the binding convention's answers to wrong calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/engine2d/files/FileUtils.h"
#include "storage/userdefault/UserDefaultStore.h"
#include "support/TestFiles.h"
#include "support/UiBindingFixture.h"

namespace {

using zvtest::withoutPosition;

class UiUserDefault : public zvtest::UiBindingTest {
protected:
    void SetUp() override {
        zvtest::UiBindingTest::SetUp();
        UserDefaultStore::destroyInstance();
        e2d::FileUtils::getInstance()->setWritablePath(tmp.pathWithSlash());
    }
    void TearDown() override {
        UserDefaultStore::destroyInstance();
        zvtest::UiBindingTest::TearDown();
    }
    testfiles::TempDir tmp{"zv_ui_userdefault"};
};

TEST_F(UiUserDefault, ValuesLastThroughTheFileIntoTheNextStore) {
    ASSERT_EQ("", run(R"(
        ud = ui.UserDefault:getInstance()
        ud:setBoolForKey("sound", true)
        ud:setIntegerForKey("level", -42)
        ud:setFloatForKey("volume", 0.25)
        ud:setDoubleForKey("pi", 3.14159265358979)
        ud:setStringForKey("name", "Ada")
        ud:setDataForKey("blob", "\0\1\2 bytes\255")
        ud:flush()
    )"));
    EXPECT_EQ(tmp.path() + "/UserDefault.kv", eval("ui.UserDefault:getXMLFilePath()"));
    EXPECT_EQ("true", eval("ui.UserDefault:isXMLFileExist()"));
    // The next run's store reads the file; the script's old value asks for the current store.
    UserDefaultStore::destroyInstance();
    EXPECT_EQ("true,-42,0.25,Ada", eval("ud:getBoolForKey('sound'), ud:getIntegerForKey('level'), "
                                        "ud:getFloatForKey('volume'), ud:getStringForKey('name')"));
    // Doubles are kept in single precision.
    char narrowed[64];
    std::snprintf(narrowed, sizeof narrowed, "%.17g", static_cast<double>(3.14159265358979f));
    EXPECT_EQ(narrowed, eval("string.format('%.17g', ud:getDoubleForKey('pi'))"));
    EXPECT_EQ("true", eval("ud:getDataForKey('blob') == '\\0\\1\\2 bytes\\255'"));
    // Keys differ by more than letter case to be two keys.
    EXPECT_EQ("Ada", eval("ud:getStringForKey('NAME')"));
}

TEST_F(UiUserDefault, MissingKeysGiveTheDefaults) {
    ASSERT_EQ("", run("ud = ui.UserDefault:getInstance()"));
    EXPECT_EQ("false,0,0,0,,", eval("ud:getBoolForKey('x'), ud:getIntegerForKey('x'), ud:getFloatForKey('x'), "
                                     "ud:getDoubleForKey('x'), ud:getStringForKey('x'), ud:getDataForKey('x')"));
    EXPECT_EQ("true,7,1.5,2.5,none,raw", eval("ud:getBoolForKey('x', true), ud:getIntegerForKey('x', 7), "
                                              "ud:getFloatForKey('x', 1.5), ud:getDoubleForKey('x', 2.5), "
                                              "ud:getStringForKey('x', 'none'), ud:getDataForKey('x', 'raw')"));
    // Nothing was set: the flush writes nothing new.
    ASSERT_EQ("", run("ud:flush()"));
    EXPECT_EQ("", testfiles::readFileText(tmp / "UserDefault.kv"));
}

TEST_F(UiUserDefault, WrongCallsFollowTheModulesConvention) {
    ASSERT_EQ("", run("ud = ui.UserDefault:getInstance(); ud:setIntegerForKey('n', 3)"));
    clearLog();
    EXPECT_EQ("ferror in function 'lua_uiLayer_UserDefault_getIntegerForKey'.",
              withoutPosition(run("ud:getIntegerForKey()")));
    EXPECT_TRUE(logged("getIntegerForKey has wrong number of arguments: 0, was expecting 2 \n"));
    EXPECT_EQ("ferror in function 'lua_uiLayer_UserDefault_setIntegerForKey'.",
              withoutPosition(run("ui.UserDefault.setIntegerForKey({}, 'n', 4)")));
    EXPECT_EQ("invalid 'cobj' in function 'lua_uiLayer_UserDefault_setIntegerForKey'",
              withoutPosition(run("ui.UserDefault.setIntegerForKey(nil, 'n', 4)")));
    EXPECT_EQ("ferror in function 'lua_uiLayer_UserDefault_flush'.", withoutPosition(run("ud:flush(1)")));
    // An argument of the wrong kind only logs, and nothing changes.
    EXPECT_EQ("", run("ud:setIntegerForKey('n', 'four')"));
    EXPECT_EQ("3", eval("ud:getIntegerForKey('n')"));
    EXPECT_EQ("", run("ud:setStringForKey({}, 'x')"));
    // A class function wants the class.
    EXPECT_EQ("ferror in function 'lua_uiLayer_UserDefault_getInstance'.",
              withoutPosition(run("ui.UserDefault.getInstance(ud)")));
}

}  // namespace
