/*
 * Receives the Java player's native calls and turns them into calls on the runtime's own parts:
 * the package reader, the on-screen keyboard, the player shell and the Java method resolvers.
 * Handlers convert JNI values to C++ ones first, with text() for strings and touchPhase for motion
 * actions. State lives in the parts they call, not here. Local class references taken in a handler
 * are released before it returns.
 */
#include "platform/runtime/player/RuntimeNatives.h"

#include <string>

#include "platform/android/ApkReader.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/KeyboardOnScreen.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/player/PlayerTrace.h"

namespace rt {

namespace {

// Makes a printable copy, so a null string reads as the word "null" in the trace. Handlers that
// pass a string on as a value must test for null themselves, as nativeFile and
// nativeSetInputString do.
std::string text(JNIEnv* env, jstring s) {
    if (!s) return "null";
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return "";
    std::string out(chars);
    // The characters belong to the VM and are given back once out holds its own copy.
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// A method of the event's class by name and signature; null (the lookup's exception
// cleared) when the class has none.
jmethodID eventMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetMethodID(cls, name, signature);
    // A failed lookup leaves NoSuchMethodError pending, and further lookups must not be made with
    // an exception pending.
    if (!id && env->ExceptionCheck()) env->ExceptionClear();
    return id;
}

// The first finger and further ones share a phase: actions 0 and 5 both give kTouchBegan, 1 and 6
// both kTouchEnded. Other actions, such as a hover move (7), give -1, which nativeInjectEvent
// reports as not handled.
int touchPhase(int action) {
    switch (action) {
        case kMotionDown:
        case kMotionPointerDown:
            return kTouchBegan;
        case kMotionUp:
        case kMotionPointerUp:
            return kTouchEnded;
        case kMotionMove:
            return kTouchMoved;
        case kMotionCancel:
            return kTouchCanceled;
        default:
            return -1;
    }
}

}  // namespace

void JNICALL initJni(JNIEnv* env, jobject thiz, jobject) {
    TracePlayerStep("initJni");
    // The global reference is taken before the resolvers run, so GetPlayerObject already answers
    // with this player while they do.
    SetPlayerObject(env, thiz);
    TracePlayerStep("runtime: Java-side services");
    jclass playerClass = env->GetObjectClass(thiz);
    ScopedThreadAttach attach;
    // The class is passed as a local reference that is deleted right afterwards. A resolver that
    // wants to keep the class needs a global reference of its own; method IDs stay valid without
    // one while the class is loaded.
    RunJavaMethodResolvers(attach, playerClass);
    env->DeleteLocalRef(playerClass);
}

void JNICALL nativeDeviceOrientation(JNIEnv*, jobject, jint orientation) {
    TracePlayerStepf("nativeDeviceOrientation(%d)", orientation);
}

void JNICALL nativeFile(JNIEnv* env, jobject, jstring path) {
    const std::string p = text(env, path);
    TracePlayerStep("nativeFile");
    // A null path is handed on as null, since p would hold the word "null" in that case.
    apkSetPackagePath(path ? p.c_str() : nullptr);
}

void JNICALL nativeSetDefaultDisplay(JNIEnv*, jobject, jint display) {
    TracePlayerStepf("nativeSetDefaultDisplay(%d)", display);
}

void JNICALL nativeRecreateGfxState(JNIEnv*, jobject, jobject surface) {
    TracePlayerStepf("nativeRecreateGfxState(%s)", surface ? "surface" : "null");
    // Only the surface's presence is passed on; no reference to the Java object is kept.
    SetSurfacePresent(surface != nullptr);
}

void JNICALL nativeFocusChanged(JNIEnv*, jobject, jboolean focused) {
    TracePlayerStepf("nativeFocusChanged(%s)", focused ? "true" : "false");
}

void JNICALL nativeSetInputString(JNIEnv* env, jobject, jstring value) {
    TracePlayerStep("nativeSetInputString");
    // A null string is an empty text (the Java side's edit view gives no null, but nothing
    // stops a caller).
    SetInputString(value ? text(env, value) : std::string());
}

void JNICALL nativeSoftInputClosed(JNIEnv*, jobject) {
    TracePlayerStep("nativeSoftInputClosed");
    OnScreenKeyboardWentDown();
}

void JNICALL nativeSetInputCanceled(JNIEnv*, jobject, jboolean canceled) {
    TracePlayerStepf("nativeSetInputCanceled(%s)", canceled ? "true" : "false");
    SetWasCanceled(canceled != JNI_FALSE);
}

void JNICALL nativeSetTouchDeltaY(JNIEnv*, jobject, jfloat deltaY) {
    TracePlayerStepf("nativeSetTouchDeltaY(%g)", static_cast<double>(deltaY));
}

void JNICALL nativeSetLocation(JNIEnv*, jobject, jfloat latitude, jfloat longitude, jfloat, jfloat, jdouble, jfloat) {
    TracePlayerStepf("nativeSetLocation(%g, %g)", static_cast<double>(latitude), static_cast<double>(longitude));
}

void JNICALL nativeSetLocationStatus(JNIEnv*, jobject, jint status) {
    TracePlayerStepf("nativeSetLocationStatus(%d)", status);
}

void JNICALL nativeInitWWW(JNIEnv*, jobject, jclass) { TracePlayerStep("nativeInitWWW"); }

void JNICALL nativeVideoFrameCallback(JNIEnv*, jobject, jint frame, jbyteArray, jint, jint) {
    TracePlayerStepf("nativeVideoFrameCallback(%d)", frame);
}

// This and the next two queries answer with constants and add no trace line.
jint JNICALL nativeRequestedAA(JNIEnv*, jobject) { return 0; }

jboolean JNICALL nativeRequested32bitDisplayBuffer(JNIEnv*, jobject) { return JNI_TRUE; }

jint JNICALL nativeActivityIndicatorStyle(JNIEnv*, jobject) { return -1; }

void JNICALL nativeForwardEventsToDalvik(JNIEnv*, jobject, jboolean forward) {
    TracePlayerStepf("nativeForwardEventsToDalvik(%s)", forward ? "true" : "false");
}

jboolean JNICALL nativeInjectEvent(JNIEnv* env, jobject, jobject event) {
    if (!event) return JNI_FALSE;
    jclass cls = env->GetObjectClass(event);
    if (!cls) return JNI_FALSE;
    jmethodID action = eventMethod(env, cls, "getActionMasked", "()I");
    jmethodID pointerId = eventMethod(env, cls, "getPointerId", "(I)I");
    jmethodID getX = eventMethod(env, cls, "getX", "(I)F");
    jmethodID getY = eventMethod(env, cls, "getY", "(I)F");
    jboolean handled = JNI_FALSE;
    // The event's methods are found by name, so an object of any class that has all four is
    // accepted. If one is absent, nothing is called and the event counts as not handled.
    if (action && pointerId && getX && getY) {
        const int phase = touchPhase(env->CallIntMethod(event, action));
        // The 0 here and in the two calls below is a pointer index, while the result is the
        // pointer's ID, which names the finger in the input manager.
        const int id = env->CallIntMethod(event, pointerId, 0);
        const float x = env->CallFloatMethod(event, getX, 0);
        const float y = env->CallFloatMethod(event, getY, 0);
        // After an exception the values read are not usable, so the touch is dropped and the
        // exception cleared instead of surfacing in the Java caller.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (phase >= 0) {
            InjectTouch(id, x, y, phase);
            handled = JNI_TRUE;
        }
    }
    env->DeleteLocalRef(cls);
    return handled;
}

void JNICALL ZorvSendMessage(JNIEnv* env, jobject, jstring object, jstring method, jstring message) {
    // The temporary strings live until the whole call ends, which keeps the c_str pointers valid
    // while the line is formatted. They are converted even when tracing is off.
    TracePlayerStepf("ZorvSendMessage(%s, %s, %s)", text(env, object).c_str(), text(env, method).c_str(),
                     text(env, message).c_str());
}

jobject JNICALL nativeProxyInvoke(JNIEnv* env, jclass, jint proxy, jstring method, jobjectArray) {
    TracePlayerStepf("nativeProxyInvoke(%d, %s)", proxy, text(env, method).c_str());
    // The Java caller receives null as the result of every proxied method.
    return nullptr;
}

void JNICALL nativeProxyFinalize(JNIEnv*, jclass, jint proxy) { TracePlayerStepf("nativeProxyFinalize(%d)", proxy); }

}  // namespace rt
