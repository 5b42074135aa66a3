// Text entry through the 3D runtime's on-screen keyboard: the runtime's entry points and the
// keyboard hook, the 2D GL view's open, and the 2D text field's side with its Lua handler's
// events, in a real main Lua state.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine2d/base/IMEDispatcher.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/nodes/TextFieldTTF.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/KeyboardOnScreen.h"
#include "script/registry/ToluaFix.h"
#include "support/LuaStackFixture.h"

namespace {

using e2d::TextFieldTTF;

std::vector<std::pair<int, std::string>> s_reports;
void recordReport(int kind, const char* text) { s_reports.emplace_back(kind, text ? text : "(null)"); }

// The edit box's keyboard callback stands in as another input taking the hook.
std::vector<std::pair<int, std::string>> s_editBoxReports;
void editBoxCallback(int kind, const char* text) { s_editBoxReports.emplace_back(kind, text ? text : "(null)"); }

typedef std::vector<std::pair<int, std::string>> Reports;

class SoftKeyboardTest : public zvtest::LuaStackTest {
protected:
    void SetUp() override {
        zvtest::LuaStackTest::SetUp();
        rt::KeyboardOnScreen::reset();
        g_inputCallback = nullptr;
        s_reports.clear();
        s_editBoxReports.clear();
        tolua_usertype(L, "ui.TextFieldTTF");
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(800, 480);
        e2d::Director::getInstance()->setOpenGLView(view);
        ASSERT_EQ("", run("events = {}\n"
                          "function onField(event, field)\n"
                          "  events[#events + 1] = event .. ':' .. tolua.type(field)\n"
                          "end\n"));
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        g_inputCallback = nullptr;
        rt::KeyboardOnScreen::reset();
        zvtest::LuaStackTest::TearDown();
    }

    // A handle of the Lua global function `name`.
    int handleOf(const char* name) {
        lua_getglobal(L, name);
        int handle = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_pop(L, 1);
        return handle;
    }
    bool handleLives(int handle) {
        toluafix_get_function_by_refid(L, handle);
        bool lives = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return lives;
    }
    // A field the test holds (one reference) until it releases it.
    TextFieldTTF* newField(const std::string& text = "") {
        TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("name?", "DroidSansFallback.ttf", 20);
        field->retain();
        e2d::AutoreleasePool::getInstance()->clear();
        field->setString(text);
        return field;
    }
    std::string events() { return eval("table.concat(events, ',')"); }
};

TEST_F(SoftKeyboardTest, EntryPointsReportToTheHookWithTheKeyboardOrTheInputText) {
    // No input attached: the text is kept, nobody is told.
    rt::SetInputString("ab");
    EXPECT_EQ("ab", rt::GetInputManager().GetInputString());
    EXPECT_EQ("ab", rt::KeyboardOnScreen::getText());
    rt::OnScreenKeyboardWentDown();
    rt::SetWasCanceled(true);
    rt::SetKeysPressed("x");
    EXPECT_EQ("abx", rt::GetInputManager().GetInputString());

    g_inputCallback = recordReport;
    rt::SetInputString("ab");
    {
        rt::KeyboardOnScreen keyboard("ab", rt::kKeyboardDefault, true, false, false, false, "");
        EXPECT_TRUE(rt::KeyboardOnScreen::isActive());
        EXPECT_FALSE(rt::KeyboardOnScreen::wasCanceled());
        rt::SetKeysPressed("c");  // typed into the shown keyboard
        rt::OnScreenKeyboardWentDown();
        EXPECT_FALSE(rt::KeyboardOnScreen::isActive());
        EXPECT_TRUE(rt::KeyboardOnScreen::isDone());
        rt::SetKeysPressed("d");  // no keyboard up: the input text grows instead
        rt::SetWasCanceled(true);
        EXPECT_TRUE(rt::KeyboardOnScreen::wasCanceled());
    }
    EXPECT_EQ((Reports{{1, "ab"}, {3, "abc"}, {2, "abc"}, {3, "abd"}, {0, "abc"}}), s_reports);
    EXPECT_EQ("abd", rt::GetInputManager().GetInputString());
}

TEST_F(SoftKeyboardTest, KeyboardKindsOneZeroTwoBecomeTheFieldsEvents) {
    TextFieldTTF* field = newField("old");
    field->registerScriptTextFieldHandler(handleOf("onField"));
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(field, TextFieldTTF::getCurrentTextField());
    EXPECT_EQ(&TextFieldTTF::onKeyboardInput, g_inputCallback);
    // The keyboard opened with the field's text, one plain line, autocorrected.
    ASSERT_EQ(1u, rt::KeyboardOnScreen::shows().size());
    const rt::KeyboardShowSettings& shown = rt::KeyboardOnScreen::shows()[0];
    EXPECT_EQ("old", shown.text);
    EXPECT_EQ(rt::kKeyboardDefault, shown.keyboardType);
    EXPECT_TRUE(shown.autocorrection);
    EXPECT_FALSE(shown.multiline || shown.secure || shown.alert);
    EXPECT_EQ("", shown.placeholder);
    EXPECT_EQ("began:ui.TextFieldTTF", events());

    rt::SetInputString("abc");
    EXPECT_EQ("abc", field->getString());
    EXPECT_EQ("abc", field->getTmpText());
    EXPECT_EQ("abc", field->getShownText());
    // Cancel keeps the field current; the close that follows ends it: two pairs in all.
    rt::SetWasCanceled(true);
    EXPECT_EQ(field, TextFieldTTF::getCurrentTextField());
    rt::SetKeysPressed("!");  // kind 3 means nothing to a field
    rt::OnScreenKeyboardWentDown();
    EXPECT_EQ(nullptr, TextFieldTTF::getCurrentTextField());
    EXPECT_EQ("abc!", field->getString()) << "the close reports the keyboard's text";
    EXPECT_EQ(
        "began:ui.TextFieldTTF,changed:ui.TextFieldTTF,ended:ui.TextFieldTTF,return:ui.TextFieldTTF,"
        "ended:ui.TextFieldTTF,return:ui.TextFieldTTF",
        events());

    // Idle again: the hook still points at the fields' callback, which has nobody to tell.
    rt::SetInputString("later");
    EXPECT_EQ("abc!", field->getString());
    field->release();
}

TEST_F(SoftKeyboardTest, AFieldWithoutHandlerIgnoresTextAndCancelAndIsDroppedByTheClose) {
    TextFieldTTF* field = newField("keep");
    ASSERT_TRUE(field->attachWithIME());
    rt::SetInputString("typed");
    rt::SetWasCanceled(true);
    EXPECT_EQ("keep", field->getString());
    EXPECT_EQ("", field->getTmpText());
    EXPECT_EQ(field, TextFieldTTF::getCurrentTextField());
    rt::OnScreenKeyboardWentDown();
    EXPECT_EQ("keep", field->getString());
    EXPECT_EQ(nullptr, TextFieldTTF::getCurrentTextField());
    EXPECT_EQ("", events());
    field->release();
}

TEST_F(SoftKeyboardTest, ADestroyedFieldGetsNoReportAndTakesTheHookWithIt) {
    TextFieldTTF* field = newField();
    const int handle = handleOf("onField");
    field->registerScriptTextFieldHandler(handle);
    ASSERT_TRUE(field->attachWithIME());
    field->release();  // gone while current
    EXPECT_EQ(nullptr, TextFieldTTF::getCurrentTextField());
    EXPECT_EQ(nullptr, g_inputCallback);
    EXPECT_FALSE(handleLives(handle)) << "the field's handler goes with it";
    // The keyboard keeps reporting; nothing reaches the freed field (the address sanitizer
    // build would stop here otherwise).
    rt::SetInputString("x");
    rt::SetWasCanceled(true);
    rt::OnScreenKeyboardWentDown();
    EXPECT_EQ("began:ui.TextFieldTTF", events());
}

// A handler written in C that lets its field go at "ended": "return" must still reach a live
// field, and the field may go only after the report.
TextFieldTTF* s_doomed = nullptr;
std::vector<std::string> s_doomedEvents;
int releaseAtEnded(lua_State* L) {
    const std::string event = lua_tostring(L, 1);
    s_doomedEvents.push_back(event + (s_doomed ? ":" + s_doomed->getString() : ":gone"));
    if (event == "ended" && s_doomed) {
        s_doomed->release();
        s_doomed = nullptr;
    }
    return 0;
}

TEST_F(SoftKeyboardTest, AFieldItsHandlerLetsGoFinishesTheReportFirst) {
    s_doomed = newField();
    s_doomedEvents.clear();
    lua_pushcfunction(L, releaseAtEnded);
    const int handle = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    s_doomed->registerScriptTextFieldHandler(handle);
    ASSERT_TRUE(s_doomed->attachWithIME());
    rt::SetWasCanceled(true);
    EXPECT_EQ((std::vector<std::string>{"began:", "ended:", "return:gone"}), s_doomedEvents);
    EXPECT_EQ(nullptr, TextFieldTTF::getCurrentTextField());
    EXPECT_EQ(nullptr, g_inputCallback);
    rt::OnScreenKeyboardWentDown();
    EXPECT_EQ(3u, s_doomedEvents.size());
}

TEST_F(SoftKeyboardTest, TheEditBoxTakingTheHookLeavesTheFieldOutOfIt) {
    TextFieldTTF* field = newField("mine");
    field->registerScriptTextFieldHandler(handleOf("onField"));
    ASSERT_TRUE(field->attachWithIME());
    // What the edit box's keyboard opening does to the hook.
    g_inputCallback = editBoxCallback;
    rt::SetInputString("for the box");
    rt::SetWasCanceled(false);
    rt::OnScreenKeyboardWentDown();
    EXPECT_EQ((Reports{{1, "for the box"}, {0, "for the box"}, {2, "for the box"}}), s_editBoxReports);
    EXPECT_EQ("mine", field->getString());
    EXPECT_EQ("began:ui.TextFieldTTF", events());
    // The field going does not take the edit box's hook.
    field->release();
    EXPECT_EQ(&editBoxCallback, g_inputCallback);
}

TEST_F(SoftKeyboardTest, TheFieldThatAttachedLastIsTheOneTold) {
    TextFieldTTF* first = newField("1");
    TextFieldTTF* second = newField("2");
    first->registerScriptTextFieldHandler(handleOf("onField"));
    second->registerScriptTextFieldHandler(handleOf("onField"));
    ASSERT_TRUE(first->attachWithIME());
    ASSERT_TRUE(second->attachWithIME());
    EXPECT_EQ(2u, rt::KeyboardOnScreen::shows().size());
    EXPECT_EQ("2", rt::KeyboardOnScreen::shows()[1].text);
    EXPECT_EQ(second, e2d::IMEDispatcher::sharedDispatcher()->getAttachedDelegate());
    rt::SetInputString("typed");
    EXPECT_EQ("1", first->getString());
    EXPECT_EQ("typed", second->getString());
    // The first one going is not the current one: the hook stays.
    first->release();
    EXPECT_EQ(&TextFieldTTF::onKeyboardInput, g_inputCallback);
    EXPECT_EQ(second, TextFieldTTF::getCurrentTextField());
    second->release();
    EXPECT_EQ(nullptr, g_inputCallback);
}

TEST_F(SoftKeyboardTest, HandlersAreReleasedWhenReplacedOrUnregistered) {
    TextFieldTTF* field = newField();
    const int first = handleOf("onField"), second = handleOf("onField");
    field->registerScriptTextFieldHandler(first);
    field->registerScriptTextFieldHandler(first);  // the same one again stays
    EXPECT_TRUE(handleLives(first));
    field->registerScriptTextFieldHandler(second);
    EXPECT_FALSE(handleLives(first));
    EXPECT_EQ(second, field->getScriptTextFieldHandler());
    field->unregisterScriptTextFieldHandler();
    EXPECT_FALSE(handleLives(second));
    EXPECT_EQ(0, field->getScriptTextFieldHandler());
    field->release();
}

TEST_F(SoftKeyboardTest, WithoutAGlViewNoKeyboardOpensAndTheHookStaysAsItWas) {
    e2d::Director::destroyInstance();
    TextFieldTTF* field = newField();
    field->registerScriptTextFieldHandler(handleOf("onField"));
    EXPECT_TRUE(field->attachWithIME()) << "the dispatcher takes it";
    EXPECT_EQ(nullptr, TextFieldTTF::getCurrentTextField());
    EXPECT_EQ(nullptr, g_inputCallback);
    EXPECT_TRUE(rt::KeyboardOnScreen::shows().empty());
    EXPECT_EQ("", events());
    field->release();
}

TEST_F(SoftKeyboardTest, TheGlViewKeepsOneKeyboardAndItsCloseDoesNothing) {
    e2d::GLView* view = e2d::Director::getInstance()->getOpenGLView();
    view->setIMEKeyboardState(true, "first");
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(rt::KeyboardOnScreen::isActive());
    EXPECT_EQ("", rt::KeyboardOnScreen::getText());
    view->setIMEKeyboardState(false);
    EXPECT_TRUE(rt::KeyboardOnScreen::isActive()) << "the keyboard goes down from the runtime's side";
    ASSERT_EQ(2u, rt::KeyboardOnScreen::shows().size());
    EXPECT_EQ("first", rt::KeyboardOnScreen::shows()[0].text);
}

}  // namespace
