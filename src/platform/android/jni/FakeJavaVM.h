#pragma once
// A small Java VM of our own behind Jni.h, so the library's Java-facing code runs on the
// desktop: a class registry whose methods are C++ functions, objects (instances, strings,
// arrays) with local, global and Java-side references, per-thread attachment, pending
// exceptions, and the tables of natives the library registers.
//
// It checks what a strict VM checks and records each misuse instead of crashing: a handle that
// was deleted or never made, an env used on another thread, a call with a pending exception,
// a null or vanished method id, a call whose variant does not match the method's return type,
// a release of characters the VM never handed out. Tests read the misuses and the counts
// (live local and global references, UTF characters and array elements not yet released), so
// a leak or a wrong call fails the test that caused it.
//
// Three kinds of reference hold an object: local ones (one thread, gone when their frame is
// popped, as on the return to Java), global ones (made by the library, until it deletes
// them) and Java-side ones (what the Java world itself holds: the fakes' objects; never
// counted as the library's). An object lives while any reference or array holds it.
//
// Every member may be called from any thread; a method body or native runs without the VM's
// lock, so it may call back into the VM.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/android/jni/Jni.h"

namespace fakejvm {

struct VmState;

// A Java method written in C++: `self` is the object (instance methods) or the class (static
// methods), `args` the arguments in signature order. An object result is returned as any
// handle the body holds (a local of its own, made with env->NewStringUTF, or a Java-side
// one); the caller gets a fresh local reference to it. A body throws with throwNew.
typedef std::function<jvalue(JNIEnv* env, jobject self, const jvalue* args)> MethodBody;

struct NativeEntry {
    std::string name;
    std::string signature;
    void* fnPtr;
};

// Parses a method signature such as "(ILjava/lang/String;[B)Z" into one letter per argument
// ('L' for objects, '[' for arrays, else the primitive's letter) and the return letter
// ('V' for void). False for a malformed signature.
bool parseSignature(const std::string& signature, std::string* argKinds, char* returnKind);

class FakeJavaVM {
public:
    FakeJavaVM();
    ~FakeJavaVM();
    FakeJavaVM(const FakeJavaVM&) = delete;
    FakeJavaVM& operator=(const FakeJavaVM&) = delete;

    // The handle the library keeps (what JNI_OnLoad receives).
    JavaVM* javaVM() { return &m_vm; }
    // The VM behind an env or a VM handle (for stand-ins of Java peers that need it).
    static FakeJavaVM* of(JNIEnv* env);
    static FakeJavaVM* of(JavaVM* vm);

    // ---- The Java side's classes --------------------------------------------------------
    // Defines a class (again: nothing); `superName` gives it a superclass, whose methods it
    // inherits. Classes stay for the VM's life. "java/lang/Object", "java/lang/String",
    // "java/lang/Class" and "java/lang/Throwable" exist from the start.
    void defineClass(const std::string& name, const std::string& superName = "java/lang/Object");
    bool hasClass(const std::string& name) const;
    // Adds (or replaces) a method; false when the class is unknown or the signature is bad.
    bool addMethod(const std::string& className, const std::string& name, const std::string& signature,
                   bool isStatic, MethodBody body);
    bool addStaticMethod(const std::string& className, const std::string& name, const std::string& signature,
                         MethodBody body) {
        return addMethod(className, name, signature, true, std::move(body));
    }
    bool addInstanceMethod(const std::string& className, const std::string& name, const std::string& signature,
                           MethodBody body) {
        return addMethod(className, name, signature, false, std::move(body));
    }
    // Takes a method out of the class, as if the Java side did not have it: later lookups fail
    // (with a pending NoSuchMethodError, as a VM reports it) and calls through an id handed
    // out before are refused as misuses. An empty signature removes every overload.
    bool removeMethod(const std::string& className, const std::string& name, const std::string& signature = "");
    bool hasMethod(const std::string& className, const std::string& name, const std::string& signature) const;
    // What the Java class declares `native`. Once a class declares any, RegisterNatives of a
    // name and signature it does not declare fails with NoSuchMethodError.
    void declareNative(const std::string& className, const std::string& name, const std::string& signature);

    // ---- Objects the Java side holds ----------------------------------------------------
    // Each returns a Java-side reference: valid on every thread until releaseJavaRef.
    jobject newJavaObject(const std::string& className);
    jstring newJavaString(const std::string& text);
    jbyteArray newJavaByteArray(const std::vector<jbyte>& bytes);
    jintArray newJavaIntArray(const std::vector<jint>& values);
    void releaseJavaRef(jobject ref);
    // A C++ value that travels with a Java object (the native side of a Java peer, such as an
    // asset manager's reader). Null when the handle is invalid or carries none.
    void setPayload(jobject obj, std::shared_ptr<void> payload);
    void* payload(jobject obj) const;

    // Readers of any live handle (local, global or Java-side), for the fakes and tests.
    std::string stringValue(jobject str) const;  // "" for null or not a string
    std::vector<jbyte> byteArrayValue(jobject array) const;
    std::vector<jint> intArrayValue(jobject array) const;
    std::string classNameOf(jobject obj) const;  // a class handle gives its own name
    bool isNull(jobject ref) const { return ref == nullptr; }

    // Raises a Java exception on the env's thread (from a method body); the body then
    // returns and the caller sees it pending.
    void throwNew(JNIEnv* env, const std::string& className, const std::string& message);
    // The pending exception's "class: message" on the calling thread ("" when none).
    std::string pendingException() const;

    // ---- Natives the library registered -------------------------------------------------
    std::vector<NativeEntry> registeredNatives(const std::string& className) const;
    // Every RegisterNatives / UnregisterNatives so far, as "register <class> <count>" and
    // "unregister <class>".
    std::vector<std::string> registrationLog() const;

    // Java calling a registered native: finds it by name on the class, checks the C++
    // argument and result kinds against its signature, runs it in a fresh local frame (object
    // arguments arrive as new locals, as a VM passes them) and pops the frame after. When no
    // such native is registered the thread gets a pending UnsatisfiedLinkError and the result
    // is zero. `self` is the object (or the class) the native is called on.
    template <class R, class... A>
    R callNative(JNIEnv* env, jobject self, const char* className, const char* name, A... args);

    // ---- Checks -------------------------------------------------------------------------
    // Counts over every thread.
    std::size_t liveLocalRefs() const;
    std::size_t liveGlobalRefs() const;
    std::size_t utfCharsHeld() const;
    std::size_t arrayElementsHeld() const;
    std::size_t attachedThreads() const;
    std::vector<std::string> misuses() const;
    void clearMisuses();
    std::vector<std::string> fatalErrors() const;
    // Called by FatalError after it recorded the message; the default aborts, as a VM does.
    // A test that provokes a fatal error installs one that returns.
    void setFatalHandler(std::function<void(const std::string&)> handler);

    // Most live locals one thread may hold before the VM reports an overflow.
    static constexpr std::size_t kLocalCapacity = 512;

private:
    void* nativeBegin(JNIEnv* env, jobject self, const char* className, const char* name, const char* argKinds,
                      char returnKind, jobject* localSelf);
    jobject localize(JNIEnv* env, jobject ref);
    // Pops the native's frame; an object result comes back as a local of the caller's frame.
    jobject nativeEnd(JNIEnv* env, jobject result);

    template <class T>
    static constexpr char kindOf() {
        if (std::is_same<T, void>::value) return 'V';
        if (std::is_same<T, jboolean>::value) return 'Z';
        if (std::is_same<T, jbyte>::value) return 'B';
        if (std::is_same<T, jchar>::value) return 'C';
        if (std::is_same<T, jshort>::value) return 'S';
        if (std::is_same<T, jint>::value) return 'I';
        if (std::is_same<T, jlong>::value) return 'J';
        if (std::is_same<T, jfloat>::value) return 'F';
        if (std::is_same<T, jdouble>::value) return 'D';
        if (std::is_pointer<T>::value && std::is_base_of<_jobject, typename std::remove_pointer<T>::type>::value)
            return 'L';
        return '?';
    }
    template <class T>
    T passArg(JNIEnv* env, T value) {
        if constexpr (std::is_pointer<T>::value) {
            return static_cast<T>(localize(env, value));
        } else {
            return value;
        }
    }

    JavaVM m_vm;
    VmState* m_impl;
};

// A local frame for native code that the Java side calls directly (the exported natives):
// every local made inside is freed at the end of the scope, as the return to Java frees it.
class JavaFrame {
public:
    explicit JavaFrame(JNIEnv* env) : m_env(env) { m_env->PushLocalFrame(16); }
    ~JavaFrame() { m_env->PopLocalFrame(nullptr); }
    JavaFrame(const JavaFrame&) = delete;
    JavaFrame& operator=(const JavaFrame&) = delete;

private:
    JNIEnv* m_env;
};

template <class R, class... A>
R FakeJavaVM::callNative(JNIEnv* env, jobject self, const char* className, const char* name, A... args) {
    static const char kinds[] = {kindOf<A>()..., '\0'};
    jobject localSelf = nullptr;
    void* fn = nativeBegin(env, self, className, name, kinds, kindOf<R>(), &localSelf);
    if (!fn) {
        if constexpr (std::is_void<R>::value) {
            return;
        } else {
            return R();
        }
    }
    typedef R (*Fn)(JNIEnv*, jobject, A...);
    if constexpr (std::is_void<R>::value) {
        reinterpret_cast<Fn>(fn)(env, localSelf, passArg(env, args)...);
        nativeEnd(env, nullptr);
    } else if constexpr (std::is_pointer<R>::value) {
        R result = reinterpret_cast<Fn>(fn)(env, localSelf, passArg(env, args)...);
        return static_cast<R>(nativeEnd(env, result));
    } else {
        R result = reinterpret_cast<Fn>(fn)(env, localSelf, passArg(env, args)...);
        nativeEnd(env, nullptr);
        return result;
    }
}

}  // namespace fakejvm
