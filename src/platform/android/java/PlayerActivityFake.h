#pragma once
// The Java side's player activity at work: the calls the activity makes into the library's
// natives, in the order its life brings them, on the thread that made this object (the
// activity's render thread, attached to the VM). The library's load and unload hooks are
// passed in, as System.loadLibrary finds them by name.
//
//   loadLibrary        JNI_OnLoad(vm)
//   onCreate           initJni(context), nativeFile(package path), nativeSetDefaultDisplay(0),
//                      nativeInitWWW(class)
//   onSurfaceChanged   nativeRecreateGfxState(surface), nativeResize(w, h, w, h),
//                      nativeFocusChanged(true)
//   onResume           nativeResume          onPause    nativePause
//   drawFrame          nativeRender          onDestroy  nativeDone
//   touch              nativeInjectEvent(a motion event)
//   the soft keyboard  nativeSetInputString(text), nativeSetInputCanceled(canceled),
//                      nativeSoftInputClosed (what its edit view reports)
// Each call made is recorded ("nativeRender" ...), and the natives' answers returned.
#include <string>

#include "platform/android/java/JavaCallLog.h"
#include "platform/android/java/JavaWorld.h"

namespace javaside {

class PlayerActivityFake {
public:
    typedef jint (*OnLoad)(JavaVM* vm, void* reserved);
    typedef void (*OnUnload)(JavaVM* vm, void* reserved);

    PlayerActivityFake(JavaWorld& world, JNIEnv* env);
    ~PlayerActivityFake();
    PlayerActivityFake(const PlayerActivityFake&) = delete;
    PlayerActivityFake& operator=(const PlayerActivityFake&) = delete;

    jint loadLibrary(OnLoad onLoad);
    void unloadLibrary(OnUnload onUnload);

    void onCreate(const std::string& packagePath);
    void onSurfaceChanged(int width, int height);
    void onResume();
    void onPause();
    // nativeRender's answer: false once the game asked to quit.
    bool drawFrame();
    void resize(int width, int height, int surfaceWidth, int surfaceHeight);
    // A one-pointer motion event (MotionEventFake's actions); nativeInjectEvent's answer.
    bool touch(int action, int pointerId, float x, float y);
    void onDestroy();

    // The soft keyboard's reports.
    void keyboardText(const std::string& text);
    void keyboardCanceled(bool canceled);
    void keyboardClosed();

    // The reflection helper's Lua natives.
    int callLuaGlobalFunction(const std::string& name, const std::string& text);
    int callLuaFunction(int functionId, const std::string& text);
    int retainLuaFunction(int functionId);
    int releaseLuaFunction(int functionId);

    const JavaCallLog& calls() const { return m_calls; }
    int renderCount() const { return m_renders; }

private:
    jclass reflectionHelper();

    JavaWorld& m_world;
    JNIEnv* m_env;
    jobject m_surface = nullptr;
    JavaCallLog m_calls;
    int m_renders = 0;
};

}  // namespace javaside
