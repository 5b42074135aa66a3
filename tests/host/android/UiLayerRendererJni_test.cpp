// The natives of the 2D layer's own Java renderer, called the way Java calls them: declared on
// the Java class, registered, and reached through the fake VM, which checks each one's
// arguments against the Java signature.
#include "host/android/UiLayerRendererJni.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/android/Application.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/IMEDispatcher.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/nodes/TextFieldTTF.h"
#include "platform/runtime/player/KeyboardOnScreen.h"
#include "platform/runtime/player/TimeManager.h"
#include "support/JavaWorldFixture.h"

namespace {

// The same string goes to defineClass, declareNative, FindClass and callNative, so the class the
// natives are registered on is also the one they are called on. JNI wants slashes here, not dots.
const char kRenderer[] = "org/uilayer/lib/UiLayerRenderer";

// Builds one table row from a single name: the name as text for Java, and pasted onto the prefix
// for the C++ function. The cast to void* drops the function's type, so the compiler can't compare
// it with the signature string; the two have to be kept in step by hand.
#define ZV_RENDERER_NATIVE(name, signature) \
    { #name, signature, reinterpret_cast<void*>(&Java_org_uilayer_lib_UiLayerRenderer_##name) }

const JNINativeMethod kNatives[] = {
    ZV_RENDERER_NATIVE(nativeInit, "(II)V"),
    ZV_RENDERER_NATIVE(nativeOnSurfaceChanged, "(II)V"),
    ZV_RENDERER_NATIVE(nativeRender, "()V"),
    ZV_RENDERER_NATIVE(nativeOnPause, "()V"),
    ZV_RENDERER_NATIVE(nativeOnResume, "()V"),
    ZV_RENDERER_NATIVE(nativeInsertText, "(Ljava/lang/String;)V"),
    ZV_RENDERER_NATIVE(nativeDeleteBackward, "()V"),
    ZV_RENDERER_NATIVE(nativeGetContentText, "()Ljava/lang/String;"),
    ZV_RENDERER_NATIVE(nativeTouchesBegin, "(IFF)V"),
    ZV_RENDERER_NATIVE(nativeTouchesEnd, "(IFF)V"),
    ZV_RENDERER_NATIVE(nativeTouchesMove, "([I[F[F)V"),
    ZV_RENDERER_NATIVE(nativeTouchesCancel, "([I[F[F)V"),
    ZV_RENDERER_NATIVE(nativeKeyDown, "(I)Z"),
    ZV_RENDERER_NATIVE(nativeMakeCurrent, "()V"),
    ZV_RENDERER_NATIVE(nativeMakeNoContext, "()V"),
};

// Writes each life-cycle callback into one list, so a test can check order and count together.
// Tests never hand the object to anything: constructing it is enough for the natives to reach it.
class RecordingApp : public e2d::Application {
public:
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationScreenSizeChanged(int w, int h) override {
        calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
};

class UiLayerRendererTest : public jnitest::JavaWorldTest {
protected:
    // The director is destroyed first so that each test starts without one, which the tests about
    // a missing director or view rely on. Methods are declared before RegisterNatives because JNI
    // refuses to register a native the class does not declare.
    void SetUp() override {
        jnitest::JavaWorldTest::SetUp();
        e2d::Director::destroyInstance();
        vm().defineClass(kRenderer);
        for (const JNINativeMethod& n : kNatives) vm().declareNative(kRenderer, n.name, n.signature);
        fakejvm::JavaFrame frame(env);
        jclass cls = env->FindClass(kRenderer);
        // If this assertion fails, googletest skips the test body but still runs TearDown, with
        // renderer still null.
        ASSERT_EQ(JNI_OK, env->RegisterNatives(cls, kNatives, sizeof kNatives / sizeof kNatives[0]));
        renderer = vm().newJavaObject(kRenderer);
    }
    // The director, the autorelease pool, the on-screen keyboard and the input callback are
    // process-wide, so whatever a test leaves in them would reach the next one. The pool is
    // cleared after the director goes, which also covers objects autoreleased on its way out. The
    // base comes last because the renderer reference needs a live VM.
    void TearDown() override {
        vm().releaseJavaRef(renderer);
        e2d::Director::destroyInstance();
        e2d::AutoreleasePool::getInstance()->clear();
        rt::KeyboardOnScreen::reset();
        g_inputCallback = nullptr;
        jnitest::JavaWorldTest::TearDown();
    }

    // The argument types are deduced and passed on as they are, so callers must spell out the JNI
    // type: a bare 10 for a float parameter would arrive as an int, hence jfloat(10).
    template <class R = void, class... A>
    R call(const char* name, A... args) {
        return vm().callNative<R>(env, renderer, kRenderer, name, args...);
    }
    void callVoid(const char* name) { call<void>(name); }
    // The text is copied into a std::string before the local reference is dropped, so the result
    // stays valid afterwards.
    std::string contentText() {
        jstring s = call<jstring>("nativeGetContentText");
        std::string text = vm().stringValue(s);
        if (s) env->DeleteLocalRef(s);
        return text;
    }
    void insert(const std::string& text) {
        jstring s = vm().newJavaString(text);
        call<void>("nativeInsertText", s);
        vm().releaseJavaRef(s);
    }

    jobject renderer = nullptr;
};

TEST_F(UiLayerRendererTest, InitMakesTheViewOnceAndRunsTheApplication) {
    RecordingApp app;
    call<void>("nativeInit", jint(640), jint(360));
    // peekInstance creates nothing, so a non-null result shows that nativeInit itself made the
    // director.
    e2d::Director* director = e2d::Director::peekInstance();
    ASSERT_NE(nullptr, director);
    e2d::GLView* view = director->getOpenGLView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ("Android app", view->getViewName());
    EXPECT_EQ(640.0f, view->getFrameSize().width);
    EXPECT_EQ(360.0f, view->getFrameSize().height);
    EXPECT_TRUE(android::logContains("ui_android_app_init"));
    EXPECT_EQ(std::vector<std::string>{"launch"}, app.calls);

    // A director that has a view keeps it.
    call<void>("nativeInit", jint(100), jint(100));
    EXPECT_EQ(view, director->getOpenGLView());
    EXPECT_EQ(640.0f, view->getFrameSize().width);
    EXPECT_EQ(std::vector<std::string>{"launch"}, app.calls);
}

TEST_F(UiLayerRendererTest, InitWithoutAnApplicationOnlyMakesTheView) {
    call<void>("nativeInit", jint(320), jint(200));
    ASSERT_NE(nullptr, e2d::Director::peekInstance()->getOpenGLView());
    // The life natives have nobody to tell.
    call<void>("nativeOnSurfaceChanged", jint(1), jint(2));
    // Nothing is asserted about these calls; the test passes if they return without an application
    // to call.
    callVoid("nativeOnPause");
    callVoid("nativeOnResume");
}

TEST_F(UiLayerRendererTest, LifeNativesReachTheApplication) {
    RecordingApp app;
    callVoid("nativeOnResume");  // no director, no view: nothing
    call<void>("nativeOnSurfaceChanged", jint(800), jint(480));
    callVoid("nativeOnPause");
    // Size changes and pauses reach the application with no director at all, while the earlier
    // resume left no "foreground" in the list.
    EXPECT_EQ((std::vector<std::string>{"size 800x480", "background"}), app.calls);
    // getInstance, unlike peekInstance, creates the director, which separates "no view" from "no
    // director".
    e2d::Director::getInstance();
    callVoid("nativeOnResume");  // a director without a view: nothing either
    call<void>("nativeInit", jint(800), jint(480));
    callVoid("nativeOnResume");
    EXPECT_EQ((std::vector<std::string>{"size 800x480", "background", "launch", "foreground"}), app.calls);
}

// Counts its own destruction through a pointer, so the int must outlive the object.
struct Doomed : e2d::Ref {
    explicit Doomed(int* gone) : m_gone(gone) {}
    ~Doomed() override { ++*m_gone; }
    int* m_gone;
};

TEST_F(UiLayerRendererTest, RenderIsOneStepOfTheDirectorsLoop) {
    call<void>("nativeInit", jint(320), jint(200));
    e2d::Director* director = e2d::Director::peekInstance();
    std::vector<float> ticks;
    int target = 0;
    director->getScheduler()->schedulePerFrame([&](float dt) { ticks.push_back(dt); }, &target, 0);
    // Sets the frame time that the next nativeRender hands to the scheduler. 0.25 is exact in
    // binary, so the ticks can be compared with plain equality.
    rt::GetTimeManager().Step(0.25f);
    int gone = 0;
    (new Doomed(&gone))->autorelease();
    callVoid("nativeRender");
    EXPECT_EQ(std::vector<float>{0.25f}, ticks);
    EXPECT_EQ(1u, director->getTotalFrames());
    EXPECT_EQ(1, gone) << "the autorelease pool is cleared";

    // While stopped, a render neither ticks the scheduler nor counts a frame, so both numbers stay
    // at 1.
    director->stopAnimation();
    callVoid("nativeRender");
    EXPECT_EQ(1u, ticks.size());
    EXPECT_EQ(1u, director->getTotalFrames());

    // The director's end: the next step purges it.
    director->startAnimation();
    // end() only requests the shutdown; the director goes during the following nativeRender, and
    // this pointer must not be used after that.
    director->end();
    callVoid("nativeRender");
    EXPECT_EQ(nullptr, e2d::Director::peekInstance());
    // TearDown does not reset the time manager, so the stepped time is undone here.
    rt::GetTimeManager().Reset();
}

TEST_F(UiLayerRendererTest, TextNativesGoToTheAttachedDelegate) {
    insert("lost");  // nobody attached
    EXPECT_EQ("", contentText());
    callVoid("nativeDeleteBackward");

    call<void>("nativeInit", jint(320), jint(200));
    e2d::TextFieldTTF* field = e2d::TextFieldTTF::textFieldWithPlaceHolder("your name", "DroidSansFallback.ttf", 20);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ("your name", field->getShownText());
    insert("ab");
    insert("\xc3\xa9");  // one character of two bytes
    EXPECT_EQ("ab\xc3\xa9", contentText());
    // The text is four bytes long but counts as three characters. The delete that follows takes
    // both bytes of the last one, leaving "ab" and not a broken sequence.
    EXPECT_EQ(3u, field->getCharCount());
    callVoid("nativeDeleteBackward");
    EXPECT_EQ("ab", contentText());
    field->setSecureTextEntry(true);
    // One three-byte bullet is shown per character. Only the shown text changes: the string is
    // still "ab", as the later "abc" proves.
    EXPECT_EQ("\xe2\x80\xa2\xe2\x80\xa2", field->getShownText());
    field->setSecureTextEntry(false);
    // A line feed ends the editing: what comes after it is not taken.
    insert("c\nd");
    // "c" is appended to "ab", then the line feed detaches the field and "d" is dropped. The field
    // keeps its text, but the content native returns an empty string because it asks the attached
    // delegate.
    EXPECT_EQ("abc", field->getString());
    EXPECT_FALSE(e2d::IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME());
    EXPECT_EQ("", contentText());
}

TEST_F(UiLayerRendererTest, KnownKeysBecomePressedKeyEvents) {
    call<void>("nativeInit", jint(320), jint(200));
    std::vector<int> pressed;
    int released = 0;
    e2d::EventListenerKeyboard* listener = e2d::EventListenerKeyboard::create();
    // Both lambdas capture locals of this test, so the listener must not fire after the body ends.
    listener->onKeyPressed = [&](int key, e2d::Event*) { pressed.push_back(key); };
    listener->onKeyReleased = [&](int, e2d::Event*) { ++released; };
    e2d::Director::peekInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    struct Case {
        int android;
        bool known;
        e2d::EventKeyboard::KeyCode key;
    } cases[] = {
        {4, true, e2d::EventKeyboard::KeyCode::KEY_BACK},
        {82, true, e2d::EventKeyboard::KeyCode::KEY_MENU},
        {19, true, e2d::EventKeyboard::KeyCode::KEY_DPAD_UP},
        {66, true, e2d::EventKeyboard::KeyCode::KEY_ENTER},
        {29, false, e2d::EventKeyboard::KeyCode::KEY_NONE},  // a letter key
        {-1, false, e2d::EventKeyboard::KeyCode::KEY_NONE},
    };
    std::vector<int> expected;
    // A known key must both return JNI_TRUE and raise an event; an unknown one returns JNI_FALSE
    // and adds nothing to the expected list. Comparing the whole list after the loop also catches
    // events that are doubled or out of order.
    for (const Case& c : cases) {
        EXPECT_EQ(c.known ? JNI_TRUE : JNI_FALSE, call<jboolean>("nativeKeyDown", jint(c.android))) << c.android;
        if (c.known) expected.push_back(static_cast<int>(c.key));
    }
    EXPECT_EQ(expected, pressed);
    EXPECT_EQ(0, released);
}

TEST_F(UiLayerRendererTest, TouchAndContextNativesDoNothing) {
    call<void>("nativeInit", jint(320), jint(200));
    jintArray ids = vm().newJavaIntArray({1});
    call<void>("nativeTouchesBegin", jint(1), jfloat(10), jfloat(20));
    call<void>("nativeTouchesEnd", jint(1), jfloat(10), jfloat(20));
    // Null coordinate arrays are passed on purpose: a native that does nothing never reads them.
    call<void>("nativeTouchesMove", ids, static_cast<jfloatArray>(nullptr), static_cast<jfloatArray>(nullptr));
    call<void>("nativeTouchesCancel", ids, static_cast<jfloatArray>(nullptr), static_cast<jfloatArray>(nullptr));
    callVoid("nativeMakeCurrent");
    callVoid("nativeMakeNoContext");
    EXPECT_EQ(0, e2d::Director::peekInstance()->getOpenGLView()->getActiveTouchCount());
    vm().releaseJavaRef(ids);
}

}  // namespace
