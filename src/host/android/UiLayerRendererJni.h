#pragma once
// The natives of the 2D layer's own Java renderer `org/uilayer/lib/UiLayerRenderer`. The
// player road never calls them (the 3D runtime's player owns the surface and the frame); they
// stay for a Java side that drives the 2D layer itself, on its GL thread, which is then the 2D
// layer's main thread.
//   nativeInit(w, h)              a director without a GL view gets the view "Android app"
//                                 of that frame size, then the platform's start hook and the
//                                 application's run (when one exists); else nothing
//   nativeOnSurfaceChanged(w, h)  the application's screen-size change
//   nativeRender                  one step of the director's main loop
//   nativeOnPause                 the application enters the background (when one exists)
//   nativeOnResume                it comes to the foreground (when the director has a view)
//   nativeInsertText(text)        typed text to the IME dispatcher's attached delegate
//   nativeDeleteBackward          a backspace to it
//   nativeGetContentText          its text as a Java string
//   nativeTouches*                nothing: 2D touches come from the 3D runtime's input
//   nativeKeyDown(key code)       a key the 2D key map knows becomes a pressed-key event of
//                                 the director's event dispatcher: true; any other, false
//   nativeMakeCurrent, nativeMakeNoContext  nothing: the runtime owns the context
#include "platform/android/jni/Jni.h"

extern "C" {
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                       jint height);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeOnSurfaceChanged(JNIEnv* env, jobject thiz,
                                                                                   jint width, jint height);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeRender(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeOnPause(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeOnResume(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeInsertText(JNIEnv* env, jobject thiz,
                                                                             jstring text);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeDeleteBackward(JNIEnv* env, jobject thiz);
JNIEXPORT jstring JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeGetContentText(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesBegin(JNIEnv* env, jobject thiz, jint id,
                                                                               jfloat x, jfloat y);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesEnd(JNIEnv* env, jobject thiz, jint id,
                                                                             jfloat x, jfloat y);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesMove(JNIEnv* env, jobject thiz,
                                                                              jintArray ids, jfloatArray xs,
                                                                              jfloatArray ys);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeTouchesCancel(JNIEnv* env, jobject thiz,
                                                                                jintArray ids, jfloatArray xs,
                                                                                jfloatArray ys);
JNIEXPORT jboolean JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeKeyDown(JNIEnv* env, jobject thiz,
                                                                              jint keyCode);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeMakeCurrent(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerRenderer_nativeMakeNoContext(JNIEnv* env, jobject thiz);
}
