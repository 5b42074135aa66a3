/*
 * Keeps the process-wide JNI state, which is the VM, a class loader with its loadClass id, and an
 * asset path, and turns class and method names into ids ready for a call. A lookup gets the
 * calling thread's env, loads the class and resolves the method, so setJavaVM has to run first.
 * setClassLoaderFrom is optional: until it succeeds, classes come from the env's own FindClass.
 * One mutex guards the shared state and is held just for copying or swapping fields, with the
 * calls into Java made outside it.
 */
#include "platform/engine2d/jni/JavaHelper.h"

#include <mutex>

#include "platform/android/AndroidLog.h"

namespace e2d {
namespace {

// The mutex guards all the other fields. classLoader and loadClass are set and cleared together,
// as the id is of use only with a loader to call it on.
struct HelperState {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    jobject classLoader = nullptr;  // global reference
    jmethodID loadClass = nullptr;
    std::string externalAssetPath;
};

// Created on first use and never deleted, so threads still running while the process exits never
// meet a destroyed mutex or string.
HelperState& state() {
    static HelperState* s = new HelperState();
    return *s;
}

// The class as a local reference, or null (logged, exception cleared).
jclass findClass(JNIEnv* env, const char* className) {
    // Both values are copied under the lock and used after it. Loading a class runs Java code,
    // which could call back into this helper, and the mutex is not recursive.
    jobject loader;
    jmethodID loadClass;
    {
        HelperState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        loader = s.classLoader;
        loadClass = s.loadClass;
    }
    jclass cls = nullptr;
    if (loader && loadClass) {
        jstring name = env->NewStringUTF(className);
        cls = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
        env->DeleteLocalRef(name);
    } else {
        // On a thread attached from native code, FindClass sees the system classes but not the
        // application's, which is why the stored loader is preferred.
        cls = env->FindClass(className);
    }
    // loadClass reports a missing class by throwing. The exception has to be cleared before
    // further JNI calls, as most of them are not allowed while one is pending.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        cls = nullptr;
    }
    if (!cls) android::logPrint(android::LOG_ERROR, JavaHelper::kTag, "Failed to find class %s", className);
    return cls;
}

// Fills info only on success; on failure it is left as it was and the class reference is deleted
// here. The env stored in it belongs to the calling thread, so the result must be used on that
// thread.
bool methodInfo(JavaMethodInfo& info, const char* className, const char* methodName, const char* signature,
                bool isStatic) {
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = JavaHelper::getEnv();
    if (!env) return false;
    jclass cls = findClass(env, className);
    if (!cls) return false;
    jmethodID id = isStatic ? env->GetStaticMethodID(cls, methodName, signature)
                            : env->GetMethodID(cls, methodName, signature);
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!id) {
        android::logPrint(android::LOG_ERROR, JavaHelper::kTag, "Failed to find %smethod id of %s.%s%s",
                          isStatic ? "static " : "", className, methodName, signature);
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

}  // namespace

void JavaHelper::setJavaVM(JavaVM* vm) {
    HelperState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.vm = vm;
}

JavaVM* JavaHelper::getJavaVM() {
    HelperState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.vm;
}

// Takes the state's mutex through getJavaVM, so it must not be called with that mutex held.
JNIEnv* JavaHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) {
        android::logPrint(android::LOG_ERROR, kTag, "no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (r == JNI_OK) return env;
    // Only a detached thread is attached. Another result, such as an unsupported JNI version, goes
    // straight to the log.
    if (r == JNI_EDETACHED && vm->AttachCurrentThread(&env, nullptr) == JNI_OK) return env;
    android::logPrint(android::LOG_ERROR, kTag, "Failed to get the environment (%d)", r);
    return nullptr;
}

// Works in two halves, the loader object from the context and the loadClass id from
// java.lang.ClassLoader, and stores them only when both were found. A failure therefore leaves an
// earlier loader in use.
bool JavaHelper::setClassLoaderFrom(jobject context) {
    JNIEnv* env = getEnv();
    if (!env || !context) return false;
    jclass contextClass = env->GetObjectClass(context);
    jmethodID getClassLoader =
        contextClass ? env->GetMethodID(contextClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    jobject loader = getClassLoader ? env->CallObjectMethod(context, getClassLoader) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (loader) env->DeleteLocalRef(loader);
        loader = nullptr;
    }
    if (contextClass) env->DeleteLocalRef(contextClass);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    // The method id outlives this reference: an id stays valid while its class is loaded, and the
    // system's ClassLoader class is not unloaded.
    if (loaderClass) env->DeleteLocalRef(loaderClass);
    if (!loader || !loadClass) {
        android::logPrint(android::LOG_ERROR, kTag, "the context gives no class loader");
        if (loader) env->DeleteLocalRef(loader);
        return false;
    }
    // A local reference is valid only on this thread and until the native call returns; the global
    // one can be kept and used from other threads.
    jobject global = env->NewGlobalRef(loader);
    env->DeleteLocalRef(loader);
    jobject old;
    {
        HelperState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        old = s.classLoader;
        s.classLoader = global;
        s.loadClass = loadClass;
    }
    // The former loader is released after the swap, once new lookups can no longer pick it up, and
    // outside the lock.
    if (old) env->DeleteGlobalRef(old);
    return true;
}

bool JavaHelper::getStaticMethodInfo(JavaMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
    return methodInfo(info, className, methodName, signature, true);
}

bool JavaHelper::getMethodInfo(JavaMethodInfo& info, const char* className, const char* methodName,
                               const char* signature) {
    return methodInfo(info, className, methodName, signature, false);
}

bool JavaHelper::clearException(JNIEnv* env, const char* what) {
    if (!env || !env->ExceptionCheck()) return false;
    android::logPrint(android::LOG_ERROR, kTag, "Java exception in %s", what ? what : "a call");
    env->ExceptionClear();
    return true;
}

std::string JavaHelper::jstring2string(jstring str) {
    if (!str) return std::string();
    JNIEnv* env = getEnv();
    if (!env) return std::string();
    const char* chars = env->GetStringUTFChars(str, nullptr);
    if (!chars) return std::string();
    // JNI's modified UTF-8 writes a zero character as two nonzero bytes, so copying up to the
    // terminator takes the whole string. The copy is made before the buffer is released.
    std::string out(chars);
    env->ReleaseStringUTFChars(str, chars);
    return out;
}

void JavaHelper::setExternalAssetPath(const std::string& path) {
    HelperState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.externalAssetPath = path;
}

std::string JavaHelper::getExternalAssetPath() {
    HelperState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.externalAssetPath;
}

// Works in two locked steps with the release between them. The VM is forgotten last because getEnv
// needs it to delete the global reference.
void JavaHelper::reset() {
    jobject loader;
    {
        HelperState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        loader = s.classLoader;
        s.classLoader = nullptr;
        s.loadClass = nullptr;
        s.externalAssetPath.clear();
    }
    if (loader) {
        if (JNIEnv* env = getEnv()) env->DeleteGlobalRef(loader);
    }
    HelperState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.vm = nullptr;
}

}  // namespace e2d
