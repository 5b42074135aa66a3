/*
 * Carries calls both ways between native code and the Java helper class. Outgoing calls go through
 * callStatic, wrapped once for each kind of signature; incoming natives turn Java strings and byte
 * arrays into C++ text and then store it, pass it on or hand it to a registered callback. The
 * callbacks and the package path share one object behind a mutex. nativeSetContext supplies the
 * asset manager that FileUtilsAndroid needs for its raw package reads.
 */
#include "host/android/UiLayerHelperJni.h"

#include <mutex>
#include <vector>

#include "host/VoiceConversion.h"
#include "host/android/FileUtilsAndroid.h"
#include "platform/android/AndroidLog.h"
#include "platform/android/AssetManager.h"
#include "platform/engine2d/jni/JavaHelper.h"

namespace {

const char kHelperClass[] = "org/uilayer/lib/UiLayerHelper";

std::string s_result;  // the shared result text of the text calls (render thread)

struct Callbacks {
    std::mutex mutex;
    EditTextCallback dialog = nullptr;
    void* dialogCtx = nullptr;
    EditTextCallback fieldReturn = nullptr;
    EditTextCallback fieldChanged = nullptr;
    void* fieldCtx = nullptr;
    std::string g_apkPath;  // what nativeSetApkPath stored
};

Callbacks& callbacks() {
    // Never deleted, so a Java thread calling in while the process destroys its static objects
    // still finds a live mutex.
    static Callbacks* c = new Callbacks();
    return *c;
}

// Looks the static method up and runs `call` on it; false when the method is not there or the
// call threw (both logged).
template <class F>
bool callStatic(const char* method, const char* signature, F&& call) {
    e2d::JavaMethodInfo t;
    if (!e2d::JavaHelper::getStaticMethodInfo(t, kHelperClass, method, signature)) return false;
    // The call has to run before the class reference is released below, and it must leave an
    // exception pending so that the next line can report the failure.
    call(t);
    bool threw = e2d::JavaHelper::clearException(t.env, method);
    t.env->DeleteLocalRef(t.classID);
    return !threw;
}

bool callBoolean(const char* method) {
    jboolean r = JNI_FALSE;
    bool ok = callStatic(method, "()Z", [&](e2d::JavaMethodInfo& t) {
        r = t.env->CallStaticBooleanMethod(t.classID, t.methodID);
    });
    // The value counts only when the call did not throw, because JNI gives no meaningful result
    // after an exception.
    return ok && r;
}

// The fallback stands in when the method is not found or throws: getTotalMemoryJNI then gives 1000
// and getPackageVersionCodeJNI gives 0.
int callInt(const char* method, int fallback) {
    jint r = 0;
    bool ok = callStatic(method, "()I", [&](e2d::JavaMethodInfo& t) {
        r = t.env->CallStaticIntMethod(t.classID, t.methodID);
    });
    return ok ? r : fallback;
}

std::string callText(const char* method) {
    std::string text;
    bool ok = callStatic(method, "()Ljava/lang/String;", [&](e2d::JavaMethodInfo& t) {
        jstring s = static_cast<jstring>(t.env->CallStaticObjectMethod(t.classID, t.methodID));
        // Reading the string is not allowed while an exception is pending, so that is checked
        // first. A null string without an exception counts as success with empty text.
        if (!t.env->ExceptionCheck() && s) {
            const char* chars = t.env->GetStringUTFChars(s, nullptr);
            if (chars) {
                text = chars;
                t.env->ReleaseStringUTFChars(s, chars);
            }
        }
        if (s) t.env->DeleteLocalRef(s);
    });
    if (ok) s_result = text;
    return s_result;
}

void callWithText(const char* method, const char* text) {
    callStatic(method, "(Ljava/lang/String;)V", [&](e2d::JavaMethodInfo& t) {
        // A null text reaches Java as an empty string, not as null.
        jstring s = t.env->NewStringUTF(text ? text : "");
        t.env->CallStaticVoidMethod(t.classID, t.methodID, s);
        t.env->DeleteLocalRef(s);
    });
}

std::string textOf(JNIEnv* env, jstring str) {
    if (!env || !str) return std::string();
    const char* chars = env->GetStringUTFChars(str, nullptr);
    if (!chars) return std::string();
    // Copied before the release, after which the characters may no longer be read.
    std::string out(chars);
    env->ReleaseStringUTFChars(str, chars);
    return out;
}

// A Java byte[] carries no terminator: its bytes go into a buffer one longer, terminated,
// before anything reads them as text.
std::vector<char> terminatedBytes(JNIEnv* env, jbyteArray bytes) {
    // Starts as a lone zero byte, so data() is a valid C string even for a null or empty array.
    std::vector<char> text(1, '\0');
    if (!env || !bytes) return text;
    jsize n = env->GetArrayLength(bytes);
    if (n <= 0) return text;
    // Five bytes from Java make a vector of six, the last staying zero. A zero byte inside the
    // data would end the text early for a reader of C strings.
    text.assign(static_cast<std::size_t>(n) + 1, '\0');
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(text.data()));
    // If the copy threw, the exception is cleared and the text falls back to empty, so the
    // callback still runs.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        text.assign(1, '\0');
    }
    return text;
}

}  // namespace

bool makeCurrentJNI() { return callBoolean("makeCurrent"); }
bool makeNoContextJNI() { return callBoolean("makeNoContext"); }
bool swapBufferJNI() { return callBoolean("swapBuffer"); }
std::string getPackageVersionNameJNI() { return callText("getUiLayerPackageVersionName"); }
int getPackageVersionCodeJNI() { return callInt("getUiLayerPackageVersionCode", 0); }
std::string getDeviceIDJNI() { return callText("getDeviceID"); }
std::string getMacAddressJNI() { return callText("getMacAddress"); }
std::string getAbsolutePathOnExternalStorageJNI() { return callText("getAbsolutePathOnExternalStorage"); }
void jumpToURLJNI(const char* url) { callWithText("jumpToURL", url); }
std::string getClipboardTextJNI() { return callText("getClipboardText"); }
void setClipboardTextJNI(const char* text) { callWithText("setClipboardText", text); }
int getTotalMemoryJNI() { return callInt("getTotalMemory", 1000); }
void installUiLayerPackageJNI(const char* path) { callWithText("installUiLayerPackage", path); }

void setTextFieldCallBackJNI(EditTextCallback returnCallback, EditTextCallback changedCallback, void* ctx) {
    Callbacks& c = callbacks();
    // Both callbacks and their shared context change under one lock, so deliver cannot pair a new
    // callback with an old context. A null callback turns its delivery off.
    std::lock_guard<std::mutex> lock(c.mutex);
    c.fieldReturn = returnCallback;
    c.fieldChanged = changedCallback;
    c.fieldCtx = ctx;
}

void setEditTextDialogCallBackJNI(EditTextCallback callback, void* ctx) {
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.dialog = callback;
    c.dialogCtx = ctx;
}

std::string getApkPath() {
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The copy is made while the lock is held, so a later nativeSetApkPath cannot change what the
    // caller received.
    return c.g_apkPath;
}

void ui_android_app_init(JNIEnv* /*env*/) { android::logWrite(android::LOG_DEBUG, "main", "ui_android_app_init"); }

namespace {

enum Which { kDialog, kFieldReturn, kFieldChanged };

// Takes the callback and its context together under the lock but calls after releasing it, so that
// a callback may register another without deadlock. A callback being replaced at that moment can
// therefore still run once with its old context, which must stay valid that long. The text lives
// only during the call.
void deliver(JNIEnv* env, jbyteArray bytes, Which which) {
    std::vector<char> text = terminatedBytes(env, bytes);
    EditTextCallback callback;
    void* ctx;
    {
        Callbacks& c = callbacks();
        std::lock_guard<std::mutex> lock(c.mutex);
        callback = which == kDialog ? c.dialog : which == kFieldReturn ? c.fieldReturn : c.fieldChanged;
        ctx = which == kDialog ? c.dialogCtx : c.fieldCtx;
    }
    if (callback) callback(text.data(), ctx);
}

}  // namespace

extern "C" {

// The exported name spells the Java package, class and method, by which the virtual machine finds
// it; renaming either side alone breaks the link.
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetApkPath(JNIEnv* env, jclass, jstring path) {
    // Converted before locking, to keep the JNI work outside the mutex.
    std::string p = textOf(env, path);
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.g_apkPath = p;
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetContext(JNIEnv* env, jclass, jobject context,
                                                                           jobject assetManager) {
    e2d::JavaHelper::setClassLoaderFrom(context);
    // The native pointer is good only while the Java asset manager lives, so the Java side must
    // hold that object until releaseAssetManager.
    FileUtilsAndroid::setassetmanager(AAssetManager_fromJava(env, assetManager));
}

// Ignores the value, but the symbol must exist: a Java call to a native method without one throws
// UnsatisfiedLinkError.
JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeNotifyNetworkType(JNIEnv*, jclass, jint) {}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetEditTextDialogResult(JNIEnv* env, jclass,
                                                                                        jbyteArray text) {
    deliver(env, text, kDialog);
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldResult(JNIEnv* env, jclass,
                                                                                   jbyteArray text) {
    deliver(env, text, kFieldReturn);
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldChanged(JNIEnv* env, jclass,
                                                                                    jbyteArray text) {
    deliver(env, text, kFieldChanged);
}

JNIEXPORT jint JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeChangePcmToAmrAndSave(JNIEnv* env, jclass,
                                                                                      jstring pcmPath,
                                                                                      jstring amrPath) {
    std::string pcm = textOf(env, pcmPath);
    std::string amr = textOf(env, amrPath);
    // Runs on the calling Java thread until the whole file is converted, and returns 0 on success
    // or 1 on failure to Java unchanged.
    return changePcmToAmrAndSave(pcm.c_str(), amr.c_str());
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetExternalAssetPath(JNIEnv* env, jclass,
                                                                                     jstring path) {
    e2d::JavaHelper::setExternalAssetPath(textOf(env, path));
}

JNIEXPORT void JNICALL Java_org_uilayer_lib_UiLayerHelper_nativeSetUpBreakpadPath(JNIEnv* env, jclass, jstring path) {
    // The path is only written to the log; nothing is stored.
    std::string p = textOf(env, path);
    android::logPrint(android::LOG_DEBUG, "Java_org_uilayer_lib_UiLayerHelper",
                      "Java_org_uilayer_lib_UiLayerHelper_nativeSetUpBreakpadPath: %s\n", p.c_str());
}

}  // extern "C"
