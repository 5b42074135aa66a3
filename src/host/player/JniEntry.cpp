/*
 * Binds the Java player and its reflection helper to native code. JNI_OnLoad hands the virtual
 * machine to the runtime and the 2D engine first, then binds the natives of both classes from two
 * static tables; JNI_OnUnload unbinds them by class alone. The player handlers pass pause, resume,
 * resize, render and shutdown on to the player hooks. The Lua handlers first check for the render
 * thread, which ZorvPlayerLoop records on each call, so a Lua call that comes before the first
 * nativeRender is refused.
 */
#include "host/player/JniEntry.h"

#include <string>

#include "host/android/FileUtilsAndroid.h"
#include "host/player/PlayerHooks.h"
#include "platform/android/ActivityLoader.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/jni/JavaHelper.h"
#include "platform/engine2d/script/LuaJavaBridge.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "platform/runtime/player/RuntimeNatives.h"

const char* const kPlayerClassName = "com/zorvane/player/ZorvPlayer";
const char* const kReflectionHelperClassName = "com/zorvane/player/ReflectionHelper";

namespace {

// The cast to void* drops the function's type, so the compiler cannot check a handler against its
// signature text. Change both together, and the Java declaration with them.
#define ZV_NATIVE(name, signature, fn) {name, signature, reinterpret_cast<void*>(fn)}

// The virtual machine matches an entry to the Java method by name and signature text together.
// "(FFFFDF)V", for example, takes four floats, a double and a float and returns nothing. An entry
// without a matching native method in the Java class makes RegisterNatives fail, which
// registerClass turns into a fatal error at load.
const JNINativeMethod kPlayerNatives[] = {
    ZV_NATIVE("initJni", "(Landroid/content/Context;)V", rt::initJni),
    ZV_NATIVE("nativeDeviceOrientation", "(I)V", rt::nativeDeviceOrientation),
    ZV_NATIVE("nativeDone", "()V", nativeDone),
    ZV_NATIVE("nativeFile", "(Ljava/lang/String;)V", rt::nativeFile),
    ZV_NATIVE("nativeSetDefaultDisplay", "(I)V", rt::nativeSetDefaultDisplay),
    ZV_NATIVE("nativePause", "()Z", nativePause),
    ZV_NATIVE("nativeRecreateGfxState", "(Landroid/view/Surface;)V", rt::nativeRecreateGfxState),
    ZV_NATIVE("nativeRender", "()Z", nativeRender),
    ZV_NATIVE("nativeResize", "(IIII)V", nativeResize),
    ZV_NATIVE("nativeResume", "()V", nativeResume),
    ZV_NATIVE("nativeFocusChanged", "(Z)V", rt::nativeFocusChanged),
    ZV_NATIVE("nativeSetInputString", "(Ljava/lang/String;)V", rt::nativeSetInputString),
    ZV_NATIVE("nativeSoftInputClosed", "()V", rt::nativeSoftInputClosed),
    ZV_NATIVE("nativeSetInputCanceled", "(Z)V", rt::nativeSetInputCanceled),
    ZV_NATIVE("nativeSetTouchDeltaY", "(F)V", rt::nativeSetTouchDeltaY),
    ZV_NATIVE("nativeSetLocation", "(FFFFDF)V", rt::nativeSetLocation),
    ZV_NATIVE("nativeSetLocationStatus", "(I)V", rt::nativeSetLocationStatus),
    ZV_NATIVE("nativeInitWWW", "(Ljava/lang/Class;)V", rt::nativeInitWWW),
    ZV_NATIVE("nativeVideoFrameCallback", "(I[BII)V", rt::nativeVideoFrameCallback),
    ZV_NATIVE("nativeRequestedAA", "()I", rt::nativeRequestedAA),
    ZV_NATIVE("nativeRequested32bitDisplayBuffer", "()Z", rt::nativeRequested32bitDisplayBuffer),
    ZV_NATIVE("nativeActivityIndicatorStyle", "()I", rt::nativeActivityIndicatorStyle),
    ZV_NATIVE("nativeForwardEventsToDalvik", "(Z)V", rt::nativeForwardEventsToDalvik),
    ZV_NATIVE("nativeInjectEvent", "(Landroid/view/InputEvent;)Z", rt::nativeInjectEvent),
    ZV_NATIVE("ZorvSendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", rt::ZorvSendMessage),
};

// The Lua handlers take a jclass where the player's own handlers take a jobject, so their Java
// side has to be declared static.
const JNINativeMethod kReflectionHelperNatives[] = {
    ZV_NATIVE("nativeProxyInvoke", "(ILjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;",
              rt::nativeProxyInvoke),
    ZV_NATIVE("nativeProxyFinalize", "(I)V", rt::nativeProxyFinalize),
    ZV_NATIVE("nativeCallLuaFunctionWithString", "(ILjava/lang/String;)I", nativeCallLuaFunctionWithString),
    ZV_NATIVE("nativeCallLuaGlobalFunctionWithString", "(Ljava/lang/String;Ljava/lang/String;)I",
              nativeCallLuaGlobalFunctionWithString),
    ZV_NATIVE("nativeRetainLuaFunction", "(I)I", nativeRetainLuaFunction),
    ZV_NATIVE("nativeReleaseLuaFunction", "(I)I", nativeReleaseLuaFunction),
};

#undef ZV_NATIVE

// N is deduced from the array itself, so the count follows the table when entries are added. A
// plain pointer does not compile here.
template <class T, std::size_t N>
constexpr std::size_t countOf(const T (&)[N]) {
    return N;
}

// Registers (or takes back) the natives of one class; a class that cannot be found or whose
// natives the VM refuses is a fatal error naming it.
bool registerClass(JNIEnv* env, const char* className, const JNINativeMethod* methods, std::size_t count,
                   bool unregister) {
    // A failed FindClass leaves an exception pending, and most JNI calls are forbidden in that
    // state, so it is cleared before FatalError. FatalError does not come back; the return after
    // it only completes the path.
    jclass cls = env->FindClass(className);
    if (!cls) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->FatalError((std::string("Unable to find class ") + className).c_str());
        return false;
    }
    // UnregisterNatives drops all natives of the class at once, which is why the unload hook can
    // pass a null table and a count of 0.
    const jint status = unregister ? env->UnregisterNatives(cls)
                                   : env->RegisterNatives(cls, methods, static_cast<jint>(count));
    // The class reference is dropped before the status is looked at, so success and failure both
    // release it. DeleteLocalRef is one of the few JNI calls allowed while an exception is
    // pending.
    env->DeleteLocalRef(cls);
    if (status != JNI_OK) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->FatalError((std::string(unregister ? "Unable to unregister the natives of " :
                                                  "Unable to register the natives of ") +
                         className)
                            .c_str());
        return false;
    }
    return true;
}

// The Java string's characters for the length of one call.
class Utf8 {
public:
    // GetStringUTFChars must not be given a null string, so a null Java string skips it and get()
    // answers null. The characters belong to this object: a pointer from get() must not be kept
    // beyond it.
    Utf8(JNIEnv* env, jstring s) : m_env(env), m_string(s), m_chars(s ? env->GetStringUTFChars(s, nullptr) : nullptr) {}
    ~Utf8() {
        if (m_chars) m_env->ReleaseStringUTFChars(m_string, m_chars);
    }
    // A copy would release the same characters a second time.
    Utf8(const Utf8&) = delete;
    Utf8& operator=(const Utf8&) = delete;
    const char* get() const { return m_chars; }

private:
    JNIEnv* m_env;
    jstring m_string;
    const char* m_chars;
};

// Each Lua native asks this before it touches its arguments or the bridge; the name passed in only
// labels the log line.
bool onRenderThread(const char* native) {
    if (IsRenderThread()) return true;
    e2d::log("%s: not on the render thread; the Lua state is not reached from here", native);
    return false;
}

}  // namespace

// The count is optional: with a null pointer just the table is returned.
const JNINativeMethod* playerNativeMethods(std::size_t* count) {
    if (count) *count = countOf(kPlayerNatives);
    return kPlayerNatives;
}

const JNINativeMethod* reflectionHelperNativeMethods(std::size_t* count) {
    if (count) *count = countOf(kReflectionHelperNatives);
    return kReflectionHelperNatives;
}

// Both holders of the virtual machine are set before the natives are bound, because Java can call
// a native as soon as it is registered. Attaching a thread that is already attached simply yields
// its environment. Returning JNI_ERR makes the library load fail on the Java side.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    rt::SetJavaVM(vm);
    e2d::JavaHelper::setJavaVM(vm);
    FileUtilsAndroid::install();
    JNIEnv* env = nullptr;
    if (!vm || vm->AttachCurrentThread(&env, nullptr) != JNI_OK || !env) return JNI_ERR;
    if (!registerClass(env, kPlayerClassName, kPlayerNatives, countOf(kPlayerNatives), false) ||
        !registerClass(env, kReflectionHelperClassName, kReflectionHelperNatives, countOf(kReflectionHelperNatives),
                       false))
        return JNI_ERR;
    // Set last, so the flag is not raised unless both tables were registered.
    rt::SetRuntimeLibraryLoaded(true);
    return JNI_VERSION_1_6;
}

// The helper's natives are taken back only after the player's were.
extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (!vm || vm->AttachCurrentThread(&env, nullptr) != JNI_OK || !env) return;
    if (registerClass(env, kPlayerClassName, nullptr, 0, true))
        registerClass(env, kReflectionHelperClassName, nullptr, 0, true);
}

// ZorvDeinitApplication returns at once when the player was not initialized, but the first-level
// flag that ZorvPlayerLoop raised is lowered either way.
void JNICALL nativeDone(JNIEnv*, jobject) {
    rt::TracePlayerStep("nativeDone");
    ZorvDeinitApplication();
    ANativeActivity_setFirstLevelHasBeenLoaded(false);
}

// The answer is true even when PlayerPause changed nothing, for example because the player was
// already paused.
jboolean JNICALL nativePause(JNIEnv*, jobject) {
    rt::TracePlayerStep("nativePause");
    ZorvPause(1);
    return JNI_TRUE;
}

// One call is one pass of ZorvPlayerLoop; the answer turns false once the quit flag is set.
jboolean JNICALL nativeRender(JNIEnv*, jobject) { return ZorvPlayerLoop() ? JNI_TRUE : JNI_FALSE; }

// Before initialization SetWidthAndHeight ignores the size, yet the surface is still invalidated
// with all four numbers.
void JNICALL nativeResize(JNIEnv*, jobject, jint width, jint height, jint surfaceWidth, jint surfaceHeight) {
    rt::TracePlayerStepf("nativeResize(%d, %d, %d, %d)", width, height, surfaceWidth, surfaceHeight);
    SetWidthAndHeight(width, height);
    rt::InvalidateSurface(width, height, surfaceWidth, surfaceHeight);
}

void JNICALL nativeResume(JNIEnv*, jobject) {
    rt::TracePlayerStep("nativeResume");
    ZorvPause(0);
}

// A null Java string reaches the bridge as a null text. The characters are released after the
// bridge has answered.
jint JNICALL nativeCallLuaFunctionWithString(JNIEnv* env, jclass, jint functionId, jstring value) {
    if (!onRenderThread("nativeCallLuaFunctionWithString")) return -1;
    Utf8 text(env, value);
    return e2d::LuaJavaBridge::callLuaFunctionById(functionId, text.get());
}

// Both texts stay alive until the bridge returns, since the two holders end with this function.
jint JNICALL nativeCallLuaGlobalFunctionWithString(JNIEnv* env, jclass, jstring name, jstring value) {
    if (!onRenderThread("nativeCallLuaGlobalFunctionWithString")) return -1;
    Utf8 function(env, name);
    Utf8 text(env, value);
    return e2d::LuaJavaBridge::callLuaGlobalFunction(function.get(), text.get());
}

jint JNICALL nativeRetainLuaFunction(JNIEnv*, jclass, jint functionId) {
    if (!onRenderThread("nativeRetainLuaFunction")) return 0;
    return e2d::LuaJavaBridge::retainLuaFunctionById(functionId);
}

jint JNICALL nativeReleaseLuaFunction(JNIEnv*, jclass, jint functionId) {
    if (!onRenderThread("nativeReleaseLuaFunction")) return 0;
    return e2d::LuaJavaBridge::releaseLuaFunctionById(functionId);
}
