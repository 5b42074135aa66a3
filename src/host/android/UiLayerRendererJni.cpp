/*
 * Lets a Java GL renderer drive the 2D layer by passing its start, frames, pauses, text and keys
 * on to the director, the running application and the IME dispatcher. Nothing is stored here: the
 * director's GL view, set by nativeInit, is the mark of a started layer that both nativeInit and
 * nativeOnResume test. The application object has to exist before nativeInit, which runs it but
 * does not make it.
 */
#include "host/android/UiLayerRendererJni.h"

#include <cstring>

#include "host/android/Application.h"
#include "host/android/UiLayerHelperJni.h"
#include "platform/engine2d/app/ApplicationProtocol.h"
#include "platform/engine2d/base/IMEDispatcher.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"

extern "C" {

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeInit(JNIEnv* env, jobject, jint width, jint height) {
    e2d::Director* director = e2d::Director::getInstance();
    // The view doubles as the started mark, so a second call, for instance after the GL surface
    // was recreated, does not run the application twice. Its width and height are ignored then.
    if (director->getOpenGLView()) return;
    e2d::GLView* view = e2d::GLView::create("Android app");
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // The view is sized and handed over before run(), so launch code that asks the director for
    // its view finds it.
    director->setOpenGLView(view);
    ui_android_app_init(env);
    if (e2d::Application* app = dynamic_cast<e2d::Application*>(e2d::getRunningApplication())) app->run();
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeOnSurfaceChanged(JNIEnv*, jobject, jint width,
                                                                                   jint height) {
    if (e2d::ApplicationProtocol* app = e2d::getRunningApplication())
        app->applicationScreenSizeChanged(width, height);
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeRender(JNIEnv*, jobject) {
    e2d::Director::getInstance()->mainLoop();
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeOnPause(JNIEnv*, jobject) {
    if (e2d::ApplicationProtocol* app = e2d::getRunningApplication()) app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeOnResume(JNIEnv*, jobject) {
    e2d::Director* director = e2d::Director::peekInstance();
    // Android also resumes an activity on its first start, before there is a view, and then the
    // application is not told.
    if (!director || !director->getOpenGLView()) return;
    if (e2d::ApplicationProtocol* app = e2d::getRunningApplication()) app->applicationWillEnterForeground();
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeInsertText(JNIEnv* env, jobject, jstring text) {
    if (!env || !text) return;
    // JNI gives modified UTF-8, where U+0000 takes two non-zero bytes, so strlen covers the whole
    // text. The length counts bytes: "é" passes 2.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Null means the VM could not supply the characters, so there is nothing to release.
    if (!chars) return;
    e2d::IMEDispatcher::sharedDispatcher()->dispatchInsertText(chars, std::strlen(chars));
    env->ReleaseStringUTFChars(text, chars);
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeDeleteBackward(JNIEnv*, jobject) {
    e2d::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

JNIEXPORT jstring JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeGetContentText(JNIEnv* env, jobject) {
    if (!env) return nullptr;
    // NewStringUTF copies the bytes before the temporary string dies at the end of this statement.
    return env->NewStringUTF(e2d::IMEDispatcher::sharedDispatcher()->getContentText().c_str());
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint, jfloat,
                                                                               jfloat) {}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint, jfloat, jfloat) {}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesMove(JNIEnv*, jobject, jintArray, jfloatArray,
                                                                              jfloatArray) {}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesCancel(JNIEnv*, jobject, jintArray,
                                                                                jfloatArray, jfloatArray) {}

JNIEXPORT jboolean JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeKeyDown(JNIEnv*, jobject, jint keyCode) {
    const e2d::EventKeyboard::KeyCode key = e2d::keyCodeFromAndroid(keyCode);
    if (key == e2d::EventKeyboard::KeyCode::KEY_NONE) return JNI_FALSE;
    // The event lives on the stack, so a listener must not keep its address after the dispatch.
    // The result is true whether or not a listener used the key.
    e2d::EventKeyboard event(key, true);
    e2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeMakeCurrent(JNIEnv*, jobject) {}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeMakeNoContext(JNIEnv*, jobject) {}

}  // extern "C"
