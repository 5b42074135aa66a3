/*
 * Asks the Java player object two questions through cached method ids. The permission id is stored
 * when resolve runs on the player class, the screen size id on the first query that finds a player
 * object. Both queries answer false on a missing object, a missing id or a Java exception, and
 * clear the exception so that the caller's next JNI call is not made with one pending.
 */
#include "host/player/PermissionState.h"

#include <atomic>

#include "platform/runtime/core/LogFrontEnd.h"

namespace {

// Atomic, because resolve may store the id on one thread while getPermissionState reads it on
// another.
std::atomic<jmethodID> s_getPermissionState{nullptr};
jmethodID s_getScreenSize = nullptr;
bool s_screenSizeLookedUp = false;

void clearPending(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

// Without an environment or class the earlier id stays; a failed lookup overwrites it with null.
void resolver_class_getPermissionState::resolve(rt::ScopedThreadAttach& attach, jclass playerClass) {
    JNIEnv* env = attach.env();
    if (!env || !playerClass) return;
    jmethodID id = env->GetMethodID(playerClass, "getPermissionState", "()Z");
    if (!id) {
        clearPending(env);
        rt::LogMessage(rt::kLogError, "%s %i: Unable to resolve method '%s'\n", "resolve", 123, "getPermissionState");
    }
    s_getPermissionState = id;
}

resolver_class_getPermissionState& permissionStateResolver() {
    static resolver_class_getPermissionState resolver;
    return resolver;
}

bool getPermissionState() {
    const jmethodID method = s_getPermissionState;
    const jobject player = rt::GetPlayerObject();
    // Without the method (or after the player object went at shutdown) nothing can be asked.
    if (!method || !player) return false;
    rt::ScopedThreadAttach attach;
    JNIEnv* env = attach.env();
    if (!env) return false;
    const jboolean granted = env->CallBooleanMethod(player, method);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return granted != JNI_FALSE;
}

bool getJavaScreenSize(int out[4]) {
    const jobject player = rt::GetPlayerObject();
    if (!player) return false;
    rt::ScopedThreadAttach attach;
    JNIEnv* env = attach.env();
    if (!env) return false;
    // The flag is raised before the lookup, so a missing method is searched for and logged once,
    // until resetPlayerMethodIds.
    if (!s_screenSizeLookedUp) {
        s_screenSizeLookedUp = true;
        jclass cls = env->GetObjectClass(player);
        s_getScreenSize = cls ? env->GetMethodID(cls, "getScreenSize", "()[I") : nullptr;
        clearPending(env);
        if (cls) env->DeleteLocalRef(cls);
        if (!s_getScreenSize)
            rt::LogMessage(rt::kLogError, "the player object has no getScreenSize ()[I\n");
    }
    if (!s_getScreenSize) return false;
    jintArray array = static_cast<jintArray>(env->CallObjectMethod(player, s_getScreenSize));
    bool ok = false;
    if (env->ExceptionCheck()) {
        // Longer arrays are accepted and their first four values used; out is written in this
        // branch alone.
        env->ExceptionClear();
    } else if (array && env->GetArrayLength(array) >= 4) {
        jint values[4] = {0, 0, 0, 0};
        env->GetIntArrayRegion(array, 0, 4, values);
        for (int i = 0; i < 4; ++i) out[i] = values[i];
        ok = true;
    }
    if (array) env->DeleteLocalRef(array);
    return ok;
}

void resetPlayerMethodIds() {
    s_getPermissionState = nullptr;
    s_getScreenSize = nullptr;
    s_screenSizeLookedUp = false;
}
