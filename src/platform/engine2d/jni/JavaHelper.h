#pragma once
// The 2D engine's Java helper: the VM the library was loaded into, the calling thread's env,
// and the lookup of a Java class and one of its methods (through the application's class
// loader once it is known, so classes of the application are found from any thread). A lookup
// that fails writes one log line, clears the Java exception it raised and gives false, so a
// caller falls back to its default without calling through a null id.
#include <string>

#include "platform/android/jni/Jni.h"

namespace e2d {

struct JavaMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: the caller deletes it after the call
    jmethodID methodID = nullptr;
};

class JavaHelper {
public:
    static constexpr const char* kTag = "JavaHelper";

    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's env; a thread that is not attached is attached (and stays so).
    // Null when there is no VM or the attach fails.
    static JNIEnv* getEnv();

    // Takes the class loader from an application context (its getClassLoader()); later
    // lookups load classes through it. False (logged) when the context gives none.
    static bool setClassLoaderFrom(jobject context);

    // A static method, or an instance method, of a class by its slashed name.
    static bool getStaticMethodInfo(JavaMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static bool getMethodInfo(JavaMethodInfo& info, const char* className, const char* methodName,
                              const char* signature);

    // After a call into Java: when it left an exception, logs it (naming `what`) and clears
    // it; true when there was one.
    static bool clearException(JNIEnv* env, const char* what);

    // The characters of a Java string ("" for null), released again.
    static std::string jstring2string(jstring str);

    // Where the Java side keeps extra assets, as it reported it.
    static void setExternalAssetPath(const std::string& path);
    static std::string getExternalAssetPath();

    // Drops the class loader and forgets the VM (the library's unload; tests between cases).
    static void reset();
};

}  // namespace e2d
