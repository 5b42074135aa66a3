// The soft keyboard and the image picker on the whole player road: the activity's keyboard
// natives reach a 2D text field's Lua handler between frames, and a saved image reported from
// another Java thread reaches the picker's Lua listener in the next frame.
// test-labels: tsan
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <thread>

#include "host/android/ImagePicker.h"
#include "host/player/JniEntry.h"
#include "library/Subsystems.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/nodes/TextFieldTTF.h"
#include "platform/runtime/player/KeyboardOnScreen.h"
#include "script/registry/ToluaFix.h"
#include "support/PlayerLifeFixture.h"

namespace {

using lifetest::PlayerLifeTest;

// Each function writes its arguments with log under a "trace" prefix, which is what the tests look
// for in the timeline. onPick also writes type(kind), so the expected line "picked number 1" shows
// that the kind arrives as a Lua number and not as text. Update stays silent.
const char kMainLua[] = R"(
local function trace(...) log("trace", ...) end
function main() trace("main") end
function onEnterFirstLevel() trace("onEnterFirstLevel") end
function Update() end
function onField(event, field) trace("field", event, tolua.type(field)) end
function onPick(kind, path) trace("picked", type(kind), kind, path) end
)";

class PlayerKeyboardTest : public PlayerLifeTest {
protected:
    void SetUp() override {
        PlayerLifeTest::SetUp();
        // kMainLua goes into the package as scripts/main.lua, so the handlers are globals of the
        // player's own Lua state.
        start(lifetest::writeGameApk(tmp, lifetest::withFile(lifetest::standardGame(), "scripts/main.lua", kMainLua)));
        startRenders();
        // Four frames are needed: the first polls the permission, two wait for the screen and the
        // fourth sets the layer up. The Lua state is taken only after that.
        frames(4);
        ASSERT_GE(find("trace onEnterFirstLevel"), 0) << "the UI layer is up";
        L = toluafix_get_main_state();
        ASSERT_NE(nullptr, L);
        // Registers the type name with tolua, as the expected lines contain what tolua.type(field)
        // answers.
        tolua_usertype(L, "ui.TextFieldTTF");
    }
    // Turns a global Lua function into a handler number. The function is referenced by its stack
    // index and then popped, which leaves the stack as it was; the reference keeps the number
    // usable afterwards.
    int handleOf(const char* name) {
        lua_getglobal(L, name);
        const int handle = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_pop(L, 1);
        return handle;
    }
    // The retain keeps the field alive across the frames a test runs, so the caller owes one
    // release. The text set here is the one the keyboard is later shown with.
    e2d::TextFieldTTF* newField(const std::string& text) {
        e2d::TextFieldTTF* field = e2d::TextFieldTTF::textFieldWithPlaceHolder("", "DroidSansFallback.ttf", 20);
        field->retain();
        field->setString(text);
        return field;
    }

    lua_State* L = nullptr;
};

// Editing ends twice here, first by the cancel and then by the keyboard closing, so "ended" and
// "return" are each expected two times.
TEST_F(PlayerKeyboardTest, KeyboardNativesReachTheFieldsHandlerAsChangedEndedReturn) {
    e2d::TextFieldTTF* field = newField("old");
    field->registerScriptTextFieldHandler(handleOf("onField"));
    ASSERT_TRUE(field->attachWithIME());
    // This index is the starting point for the ordered searches below, which keeps earlier lines
    // out of them.
    const int shown = find("keyboard shown (old)");
    ASSERT_GE(shown, 0);
    frames(1);
    // No frame runs between the text and the cancel, so "changed" and the first "return" must
    // carry the same frame number. The close comes one frame later, and so does the second pair.
    activity->keyboardText("abc");
    activity->keyboardCanceled(true);
    frames(1);
    activity->keyboardClosed();
    frames(1);
    activity->keyboardText("after");  // nobody is editing any more

    // Each search starts from the previous hit, so finding them all also shows their order.
    const int began = find("trace field began ui.TextFieldTTF", shown);
    const int changed = find("trace field changed ui.TextFieldTTF", began);
    const int ended = find("trace field ended ui.TextFieldTTF", changed);
    const int returned = find("trace field return ui.TextFieldTTF", ended);
    const int ended2 = find("trace field ended ui.TextFieldTTF", returned + 1);
    const int returned2 = find("trace field return ui.TextFieldTTF", ended2);
    ASSERT_GE(began, 0);
    ASSERT_GE(changed, 0);
    ASSERT_GE(returned, 0);
    ASSERT_GE(returned2, 0);
    EXPECT_EQ(frameOf(changed), frameOf(returned)) << "the cancel came in the same frame gap";
    EXPECT_EQ(frameOf(returned) + 1, frameOf(returned2));
    EXPECT_EQ(2, count("trace field ended"));
    EXPECT_EQ(2, count("trace field return"));
    EXPECT_EQ(1, count("trace field changed"));
    // The text "after" came when no field was current, so the field keeps "abc" and "changed" is
    // counted once.
    EXPECT_EQ("abc", field->getString());
    EXPECT_EQ(nullptr, e2d::TextFieldTTF::getCurrentTextField());

    // A field that goes while it is being edited hears nothing more, and nothing crashes.
    e2d::TextFieldTTF* doomed = newField("");
    doomed->registerScriptTextFieldHandler(handleOf("onField"));
    ASSERT_TRUE(doomed->attachWithIME());
    frames(1);
    // Gives back the retain from newField while the field is still attached to the keyboard.
    doomed->release();
    frames(1);
    // With the callback cleared, the three keyboard calls below have no field to go to. "changed"
    // stays at 1 from the first field, while "began" is 2, one for each field.
    EXPECT_EQ(nullptr, g_inputCallback);
    activity->keyboardText("typed");
    activity->keyboardCanceled(false);
    activity->keyboardClosed();
    frames(1);
    EXPECT_EQ(1, count("trace field changed"));
    EXPECT_EQ(2, count("trace field began"));
    field->release();
}

TEST_F(PlayerKeyboardTest, ASavedImageReachesTheLuaListenerInTheNextFrame) {
    ImagePicker::getInstance()->setLuaListener(handleOf("onPick"));
    // The report is made on a thread of its own, but the listener must run inside a player frame.
    std::thread javaThread([this] {
        JNIEnv* threadEnv = nullptr;
        // A native thread has to be attached before it may use JNI. A failed ASSERT here leaves
        // only the lambda, not the test.
        ASSERT_EQ(JNI_OK, world->javaVM()->AttachCurrentThread(&threadEnv, nullptr));
        {
            // The inner block ends this frame while the thread is still attached; the detach has
            // to come after it.
            fakejvm::JavaFrame frame(threadEnv);
            jstring path = threadEnv->NewStringUTF("/sdcard/DCIM/p.png");
            Java_com_brookfen_wqm_ImagePicker_onImageSaved(threadEnv, nullptr, path);
        }
        world->javaVM()->DetachCurrentThread();
    });
    // After the join the report is complete, so the missing "trace picked" below means the
    // listener waits for a frame.
    javaThread.join();
    // Counts the frames so far: 4 after SetUp, so the listener's line is expected in frame 5.
    const int before = count("onPalyerMessage(3, 0, 0)");
    EXPECT_EQ(-1, find("trace picked"));
    frames(1);
    const int picked = find("trace picked number 1 /sdcard/DCIM/p.png");
    ASSERT_GE(picked, 0);
    EXPECT_EQ(before + 1, frameOf(picked));
    // Two more frames show that the image is delivered once and not again in each frame.
    frames(2);
    EXPECT_EQ(1, count("trace picked"));
}

// The Java side's emulator answer reaches the GL view's content scale and the 2D renderer.
TEST_F(PlayerLifeTest, OnAnEmulatorTheContentScaleStaysOne) {
    // Each pass is a full player life, from the start to the unloading of the library.
    for (bool emulator : {false, true}) {
        SCOPED_TRACE(emulator ? "emulator" : "device");
        javaside::UiLayerHelperFake::Answers answers = world->uiLayerHelper().answers();
        answers.isEmulator = emulator;
        // The answer is put in place before the start, so the player finds it while setting up.
        world->uiLayerHelper().setAnswers(answers);
        start(lifetest::writeGameApk(tmp, lifetest::standardGame()), 1920, 1080);
        startRenders();
        frames(4);
        e2d::Director* director = e2d::Director::peekInstance();
        ASSERT_NE(nullptr, director);
        // Both passes use the same 1920 x 1080 surface, so the emulator answer alone makes the
        // difference between 1.5 and 1.
        EXPECT_EQ(emulator ? 1.0f : 1.5f, director->getContentScaleFactor());
        EXPECT_GE(find(emulator ? "_isEmulator 1" : "_isEmulator 0"), 0);
        activity->onDestroy();
        activity->unloadLibrary(JNI_OnUnload);
        // The world is reset after the library is unloaded; then the subsystems and folders which
        // the next start needs are put back. Clearing the timeline keeps this pass's "_isEmulator"
        // line out of the next search.
        lifetest::resetPlayerWorld();
        installSubsystems();
        useScratchFolders();
        timeline.clear();
    }
}

}  // namespace
