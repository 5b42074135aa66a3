/*
 * Holds the Java side's shared handles: the VM, a global reference to the player object, and the
 * resolvers that look up Java methods. ScopedThreadAttach uses the stored VM to give the current
 * thread a JNIEnv, so SetJavaVM has to come first.
 */
#include "platform/runtime/player/PlayerJava.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace rt {

namespace {

std::atomic<JavaVM*> s_vm{nullptr};
jobject s_player = nullptr;

std::vector<JavaMethodResolver*>& resolvers() {
    // Built on first use and never freed, so registration works from static initialisers in any
    // order.
    static std::vector<JavaMethodResolver*>* list = new std::vector<JavaMethodResolver*>();
    return *list;
}

}  // namespace

void SetJavaVM(JavaVM* vm) { s_vm = vm; }
JavaVM* GetJavaVM() { return s_vm; }

jobject GetPlayerObject() { return s_player; }

void SetPlayerObject(JNIEnv* env, jobject thiz) {
    if (s_player) env->DeleteGlobalRef(s_player);
    // A global reference, because a local one ends when the native call returns.
    s_player = thiz ? env->NewGlobalRef(thiz) : nullptr;
}

void ReleasePlayerObject(JNIEnv* env) {
    if (s_player && env) env->DeleteGlobalRef(s_player);
    s_player = nullptr;
}

ScopedThreadAttach::ScopedThreadAttach() {
    JavaVM* vm = s_vm;
    if (!vm) return;
    void* env = nullptr;
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_2);
    // Already attached: m_attached stays false, so a nested scope doesn't detach the thread under
    // its outer scope.
    if (status == JNI_OK) {
        m_env = static_cast<JNIEnv*>(env);
        return;
    }
    if (status == JNI_EDETACHED && vm->AttachCurrentThread(&m_env, nullptr) == JNI_OK) {
        m_attached = true;
    } else {
        // Callers find a null env when attaching fails.
        m_env = nullptr;
    }
}

ScopedThreadAttach::~ScopedThreadAttach() {
    JavaVM* vm = s_vm;
    if (m_attached && vm) vm->DetachCurrentThread();
}

void RegisterJavaMethodResolver(JavaMethodResolver* resolver) {
    std::vector<JavaMethodResolver*>& list = resolvers();
    // Null and repeated resolvers are dropped, so each runs once per pass.
    if (resolver && std::find(list.begin(), list.end(), resolver) == list.end()) list.push_back(resolver);
}

void RunJavaMethodResolvers(ScopedThreadAttach& attach, jclass playerClass) {
    // Runs in registration order. A resolver must not register another from here, as growing the
    // vector would invalidate this loop.
    for (JavaMethodResolver* r : resolvers()) r->resolve(attach, playerClass);
}

}  // namespace rt
