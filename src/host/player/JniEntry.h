#pragma once
// The library's door to the Java side: the load hook registers the natives of the player
// activity (25) and of its reflection helper (6), the unload hook takes them back. The
// handlers are the runtime's (platform/runtime/player/RuntimeNatives.h) except nativeDone,
// nativePause, nativeRender, nativeResize and nativeResume (the player hooks) and the four
// Lua natives of the reflection helper.
//
// The four Lua natives hand their texts (UTF-8) to the 2D engine's Lua-Java bridge and return
// its answers. The Lua state has no lock, so they run only on the render thread: called on
// another thread they write a log line and answer as if nothing were registered (-1 for the
// calls, 0 for retain and release).
#include <cstddef>

#include "platform/android/jni/Jni.h"

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* reserved);
}

extern const char* const kPlayerClassName;            // "com/zorvane/player/ZorvPlayer"
extern const char* const kReflectionHelperClassName;  // "com/zorvane/player/ReflectionHelper"

// The registration tables, in registration order.
const JNINativeMethod* playerNativeMethods(std::size_t* count);
const JNINativeMethod* reflectionHelperNativeMethods(std::size_t* count);

// The player hooks' natives.
void JNICALL nativeDone(JNIEnv* env, jobject thiz);
jboolean JNICALL nativePause(JNIEnv* env, jobject thiz);
jboolean JNICALL nativeRender(JNIEnv* env, jobject thiz);
void JNICALL nativeResize(JNIEnv* env, jobject thiz, jint width, jint height, jint surfaceWidth, jint surfaceHeight);
void JNICALL nativeResume(JNIEnv* env, jobject thiz);

// The reflection helper's Lua natives.
jint JNICALL nativeCallLuaFunctionWithString(JNIEnv* env, jclass cls, jint functionId, jstring value);
jint JNICALL nativeCallLuaGlobalFunctionWithString(JNIEnv* env, jclass cls, jstring name, jstring value);
jint JNICALL nativeRetainLuaFunction(JNIEnv* env, jclass cls, jint functionId);
jint JNICALL nativeReleaseLuaFunction(JNIEnv* env, jclass cls, jint functionId);
