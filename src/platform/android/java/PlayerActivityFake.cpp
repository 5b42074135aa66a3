/*
 * Plays the Java activity towards the native library: its methods call the library's registered
 * natives through the fake VM, in the order a player's life cycle would. Each native's name is
 * added to m_calls before the call is made, so a call that fails inside still shows. Player
 * natives receive the player object, while the Lua ones receive the reflection helper class. The
 * calls share the one JNIEnv given at construction, which JNI ties to its own thread.
 */
#include "platform/android/java/PlayerActivityFake.h"

namespace javaside {

namespace {

const char* const kPlayer = PlayerObjectFake::kClassName;
const char* const kHelper = PlayerObjectFake::kReflectionHelperClass;

// A Java string for the length of one call.
class JavaString {
public:
    // Creates a Java-side reference that the destructor releases. Used as a named local, it
    // outlasts the native call it is passed to; a library that wants the string later needs its
    // own reference.
    JavaString(fakejvm::FakeJavaVM& vm, const std::string& text) : m_vm(vm), m_ref(vm.newJavaString(text)) {}
    ~JavaString() { m_vm.releaseJavaRef(m_ref); }
    JavaString(const JavaString&) = delete;
    JavaString& operator=(const JavaString&) = delete;
    jstring get() const { return m_ref; }

private:
    fakejvm::FakeJavaVM& m_vm;
    jstring m_ref;
};

}  // namespace

// One surface object is created here and handed over at each surface change, so the library sees
// the same object again.
PlayerActivityFake::PlayerActivityFake(JavaWorld& world, JNIEnv* env) : m_world(world), m_env(env) {
    m_surface = m_world.vm().newJavaObject("android/view/Surface");
}

PlayerActivityFake::~PlayerActivityFake() { m_world.vm().releaseJavaRef(m_surface); }

jint PlayerActivityFake::loadLibrary(OnLoad onLoad) {
    m_calls.add("JNI_OnLoad");
    // Without an entry point the result is JNI_ERR, the same answer as a library that refuses to
    // load. The attempt is logged either way.
    return onLoad ? onLoad(m_world.javaVM(), nullptr) : JNI_ERR;
}

void PlayerActivityFake::unloadLibrary(OnUnload onUnload) {
    m_calls.add("JNI_OnUnload");
    if (onUnload) onUnload(m_world.javaVM(), nullptr);
}

void PlayerActivityFake::onCreate(const std::string& packagePath) {
    fakejvm::FakeJavaVM& vm = m_world.vm();
    const jobject player = m_world.player().object();
    m_calls.add("initJni");
    vm.callNative<void>(m_env, player, kPlayer, "initJni", m_world.context());
    JavaString path(vm, packagePath);
    m_calls.add("nativeFile(" + packagePath + ")");
    vm.callNative<void>(m_env, player, kPlayer, "nativeFile", path.get());
    m_calls.add("nativeSetDefaultDisplay(0)");
    vm.callNative<void>(m_env, player, kPlayer, "nativeSetDefaultDisplay", jint(0));
    jclass wwwClass = m_env->FindClass(kPlayer);
    m_calls.add("nativeInitWWW");
    vm.callNative<void>(m_env, player, kPlayer, "nativeInitWWW", wwwClass);
    // Nothing here returns to Java, which would free local references, so this one is deleted by
    // hand.
    m_env->DeleteLocalRef(wwwClass);
}

// The library gets the surface before the size and the focus last. View and surface sizes are
// equal here: 1280 by 720 is logged as "nativeResize(1280, 720, 1280, 720)". Call resize()
// directly to make them differ.
void PlayerActivityFake::onSurfaceChanged(int width, int height) {
    fakejvm::FakeJavaVM& vm = m_world.vm();
    const jobject player = m_world.player().object();
    m_calls.add("nativeRecreateGfxState");
    vm.callNative<void>(m_env, player, kPlayer, "nativeRecreateGfxState", m_surface);
    resize(width, height, width, height);
    m_calls.add("nativeFocusChanged(true)");
    vm.callNative<void>(m_env, player, kPlayer, "nativeFocusChanged", jboolean(JNI_TRUE));
}

void PlayerActivityFake::onResume() {
    m_calls.add("nativeResume");
    m_world.vm().callNative<void>(m_env, m_world.player().object(), kPlayer, "nativeResume");
}

void PlayerActivityFake::onPause() {
    m_calls.add("nativePause");
    // The native returns a boolean, so the call must be typed that way even though the result is
    // dropped.
    m_world.vm().callNative<jboolean>(m_env, m_world.player().object(), kPlayer, "nativePause");
}

bool PlayerActivityFake::drawFrame() {
    // Counted before the call, so a frame for which the library returns false is included.
    ++m_renders;
    m_calls.add("nativeRender");
    return m_world.vm().callNative<jboolean>(m_env, m_world.player().object(), kPlayer, "nativeRender") != JNI_FALSE;
}

void PlayerActivityFake::resize(int width, int height, int surfaceWidth, int surfaceHeight) {
    m_calls.add("nativeResize(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                std::to_string(surfaceWidth) + ", " + std::to_string(surfaceHeight) + ")");
    m_world.vm().callNative<void>(m_env, m_world.player().object(), kPlayer, "nativeResize", jint(width), jint(height),
                                  jint(surfaceWidth), jint(surfaceHeight));
}

// Builds a one-pointer event for this call and releases it once the native has returned, so the
// library must read what it needs during the call. The result tells whether the library reported
// the event as handled.
bool PlayerActivityFake::touch(int action, int pointerId, float x, float y) {
    fakejvm::FakeJavaVM& vm = m_world.vm();
    jobject event = m_world.motionEvents().make(action, pointerId, x, y);
    m_calls.add("nativeInjectEvent");
    const jboolean handled = vm.callNative<jboolean>(m_env, m_world.player().object(), kPlayer, "nativeInjectEvent", event);
    vm.releaseJavaRef(event);
    return handled != JNI_FALSE;
}

void PlayerActivityFake::onDestroy() {
    m_calls.add("nativeDone");
    m_world.vm().callNative<void>(m_env, m_world.player().object(), kPlayer, "nativeDone");
}

// Passes the whole given text in one call; an empty text is still sent as a string, not as null.
void PlayerActivityFake::keyboardText(const std::string& text) {
    fakejvm::FakeJavaVM& vm = m_world.vm();
    JavaString t(vm, text);
    m_calls.add("nativeSetInputString(" + text + ")");
    vm.callNative<void>(m_env, m_world.player().object(), kPlayer, "nativeSetInputString", t.get());
}

void PlayerActivityFake::keyboardCanceled(bool canceled) {
    m_calls.add(std::string("nativeSetInputCanceled(") + (canceled ? "true" : "false") + ")");
    m_world.vm().callNative<void>(m_env, m_world.player().object(), kPlayer, "nativeSetInputCanceled",
                                  jboolean(canceled ? JNI_TRUE : JNI_FALSE));
}

void PlayerActivityFake::keyboardClosed() {
    m_calls.add("nativeSoftInputClosed");
    m_world.vm().callNative<void>(m_env, m_world.player().object(), kPlayer, "nativeSoftInputClosed");
}

// Returns a new local reference on each call, which the caller must delete.
jclass PlayerActivityFake::reflectionHelper() { return m_env->FindClass(kHelper); }

// The receiver is the class because these are static natives. For name "f" and text "x" the log
// gets "nativeCallLuaGlobalFunctionWithString(f, x)", and the native's number is returned
// unchanged.
int PlayerActivityFake::callLuaGlobalFunction(const std::string& name, const std::string& text) {
    fakejvm::FakeJavaVM& vm = m_world.vm();
    JavaString n(vm, name);
    JavaString t(vm, text);
    jclass cls = reflectionHelper();
    m_calls.add("nativeCallLuaGlobalFunctionWithString(" + name + ", " + text + ")");
    const jint r = vm.callNative<jint>(m_env, cls, kHelper, "nativeCallLuaGlobalFunctionWithString", n.get(), t.get());
    m_env->DeleteLocalRef(cls);
    return r;
}

// Chooses the function by its numeric id instead of a global name; the id is passed on without a
// check here.
int PlayerActivityFake::callLuaFunction(int functionId, const std::string& text) {
    fakejvm::FakeJavaVM& vm = m_world.vm();
    JavaString t(vm, text);
    jclass cls = reflectionHelper();
    m_calls.add("nativeCallLuaFunctionWithString(" + std::to_string(functionId) + ", " + text + ")");
    const jint r = vm.callNative<jint>(m_env, cls, kHelper, "nativeCallLuaFunctionWithString", jint(functionId), t.get());
    m_env->DeleteLocalRef(cls);
    return r;
}

// Keeps no count of its own: it forwards the id and returns the library's answer, as
// releaseLuaFunction does. Pairing the two calls is left to the caller.
int PlayerActivityFake::retainLuaFunction(int functionId) {
    jclass cls = reflectionHelper();
    m_calls.add("nativeRetainLuaFunction(" + std::to_string(functionId) + ")");
    const jint r = m_world.vm().callNative<jint>(m_env, cls, kHelper, "nativeRetainLuaFunction", jint(functionId));
    m_env->DeleteLocalRef(cls);
    return r;
}

int PlayerActivityFake::releaseLuaFunction(int functionId) {
    jclass cls = reflectionHelper();
    m_calls.add("nativeReleaseLuaFunction(" + std::to_string(functionId) + ")");
    const jint r = m_world.vm().callNative<jint>(m_env, cls, kHelper, "nativeReleaseLuaFunction", jint(functionId));
    m_env->DeleteLocalRef(cls);
    return r;
}

}  // namespace javaside
