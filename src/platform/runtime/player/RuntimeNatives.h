#pragma once
// The 3D runtime's handlers of the Java player's natives (the ones the system leaves to the
// runtime), as the library's load hook registers them. Most have nothing to do on this
// desktop and only add their line to the player trace; the others:
//   initJni           keeps a global reference to the player object, starts the runtime's
//                     Java-side services and runs every Java method resolver on its class;
//   nativeFile        the application package's path (here: the zip standing for it);
//   nativeRecreateGfxState  the surface is there (or gone, for null);
//   nativeSetInputString, nativeSetInputCanceled, nativeSoftInputClosed  the on-screen
//                     keyboard's reports (KeyboardOnScreen.h);
//   nativeInjectEvent a motion event ("getActionMasked", "getPointerId", "getX", "getY" of
//                     its first pointer) becomes a touch of the input manager; true when it
//                     was one;
//   nativeRequestedAA 0, nativeRequested32bitDisplayBuffer true, nativeActivityIndicatorStyle -1.
// Render thread, as the Java side calls them.
#include "platform/android/jni/Jni.h"

namespace rt {

void JNICALL initJni(JNIEnv* env, jobject thiz, jobject context);
void JNICALL nativeDeviceOrientation(JNIEnv* env, jobject thiz, jint orientation);
void JNICALL nativeFile(JNIEnv* env, jobject thiz, jstring path);
void JNICALL nativeSetDefaultDisplay(JNIEnv* env, jobject thiz, jint display);
void JNICALL nativeRecreateGfxState(JNIEnv* env, jobject thiz, jobject surface);
void JNICALL nativeFocusChanged(JNIEnv* env, jobject thiz, jboolean focused);
void JNICALL nativeSetInputString(JNIEnv* env, jobject thiz, jstring text);
void JNICALL nativeSoftInputClosed(JNIEnv* env, jobject thiz);
void JNICALL nativeSetInputCanceled(JNIEnv* env, jobject thiz, jboolean canceled);
void JNICALL nativeSetTouchDeltaY(JNIEnv* env, jobject thiz, jfloat deltaY);
void JNICALL nativeSetLocation(JNIEnv* env, jobject thiz, jfloat latitude, jfloat longitude, jfloat altitude,
                               jfloat horizontalAccuracy, jdouble timestamp, jfloat verticalAccuracy);
void JNICALL nativeSetLocationStatus(JNIEnv* env, jobject thiz, jint status);
void JNICALL nativeInitWWW(JNIEnv* env, jobject thiz, jclass wwwClass);
void JNICALL nativeVideoFrameCallback(JNIEnv* env, jobject thiz, jint frame, jbyteArray data, jint width,
                                      jint height);
jint JNICALL nativeRequestedAA(JNIEnv* env, jobject thiz);
jboolean JNICALL nativeRequested32bitDisplayBuffer(JNIEnv* env, jobject thiz);
jint JNICALL nativeActivityIndicatorStyle(JNIEnv* env, jobject thiz);
void JNICALL nativeForwardEventsToDalvik(JNIEnv* env, jobject thiz, jboolean forward);
jboolean JNICALL nativeInjectEvent(JNIEnv* env, jobject thiz, jobject event);
void JNICALL ZorvSendMessage(JNIEnv* env, jobject thiz, jstring object, jstring method, jstring message);

// Of com/zorvane/player/ReflectionHelper: the Java proxies the runtime keeps.
jobject JNICALL nativeProxyInvoke(JNIEnv* env, jclass cls, jint proxy, jstring method, jobjectArray args);
void JNICALL nativeProxyFinalize(JNIEnv* env, jclass cls, jint proxy);

// Android's motion-event actions the runtime reads.
enum MotionAction {
    kMotionDown = 0,
    kMotionUp = 1,
    kMotionMove = 2,
    kMotionCancel = 3,
    kMotionPointerDown = 5,
    kMotionPointerUp = 6,
};

}  // namespace rt
