#pragma once
// The 3D runtime's side of the Java player: the Java VM the library was loaded into, the
// global reference to the Java player object that initJni takes, the scoped attachment of a
// thread to the VM, and the list of Java method resolvers initJni runs on the player class.
#include "platform/android/jni/Jni.h"

namespace rt {

void SetJavaVM(JavaVM* vm);
JavaVM* GetJavaVM();

// The player object (a global reference; null before initJni and after its release).
jobject GetPlayerObject();
void SetPlayerObject(JNIEnv* env, jobject thiz);
// Deletes the global reference.
void ReleasePlayerObject(JNIEnv* env);

// Attaches the calling thread for the scope when it is not attached yet (asked with the
// version 1.2 query) and detaches it again at the end; a thread that was attached stays so.
class ScopedThreadAttach {
public:
    ScopedThreadAttach();
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    // Null when there is no VM or the attach failed.
    JNIEnv* env() const { return m_env; }

private:
    JNIEnv* m_env = nullptr;
    bool m_attached = false;
};

// Looks up Java methods of the player class the native side calls later.
class JavaMethodResolver {
public:
    virtual ~JavaMethodResolver() = default;
    virtual void resolve(ScopedThreadAttach& attach, jclass playerClass) = 0;
};

// Appends a resolver to the list (a resolver listed already stays where it is).
void RegisterJavaMethodResolver(JavaMethodResolver* resolver);
// Every resolver, in list order.
void RunJavaMethodResolvers(ScopedThreadAttach& attach, jclass playerClass);

}  // namespace rt
