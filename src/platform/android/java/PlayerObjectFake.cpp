/*
 * Sets up the Java half of the player activity inside a fake VM, so that the library's load hook
 * has classes to register natives on and an activity object to call back. Construction defines the
 * classes, declares their natives, creates the object and installs two answering methods. Those
 * answers read the grant threshold, the poll count and the screen size under m_mutex, which the
 * setters take too, so a test may change them while another thread is calling.
 */
#include "platform/android/java/PlayerObjectFake.h"

namespace javaside {

// Built on the first call and shared afterwards. RegisterNatives refuses a whole table when one of
// its name and signature pairs is not declared here, so both strings have to match the library's
// exactly.
const std::vector<PlayerObjectFake::NativeDecl>& PlayerObjectFake::playerNatives() {
    static const std::vector<NativeDecl> kNatives = {
        {"initJni", "(Landroid/content/Context;)V"},
        {"nativeDeviceOrientation", "(I)V"},
        {"nativeDone", "()V"},
        {"nativeFile", "(Ljava/lang/String;)V"},
        {"nativeSetDefaultDisplay", "(I)V"},
        {"nativePause", "()Z"},
        {"nativeRecreateGfxState", "(Landroid/view/Surface;)V"},
        {"nativeRender", "()Z"},
        {"nativeResize", "(IIII)V"},
        {"nativeResume", "()V"},
        {"nativeFocusChanged", "(Z)V"},
        {"nativeSetInputString", "(Ljava/lang/String;)V"},
        {"nativeSoftInputClosed", "()V"},
        {"nativeSetInputCanceled", "(Z)V"},
        {"nativeSetTouchDeltaY", "(F)V"},
        {"nativeSetLocation", "(FFFFDF)V"},
        {"nativeSetLocationStatus", "(I)V"},
        {"nativeInitWWW", "(Ljava/lang/Class;)V"},
        {"nativeVideoFrameCallback", "(I[BII)V"},
        {"nativeRequestedAA", "()I"},
        {"nativeRequested32bitDisplayBuffer", "()Z"},
        {"nativeActivityIndicatorStyle", "()I"},
        {"nativeForwardEventsToDalvik", "(Z)V"},
        {"nativeInjectEvent", "(Landroid/view/InputEvent;)Z"},
        {"ZorvSendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    };
    return kNatives;
}

const std::vector<PlayerObjectFake::NativeDecl>& PlayerObjectFake::reflectionHelperNatives() {
    static const std::vector<NativeDecl> kNatives = {
        {"nativeProxyInvoke", "(ILjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"},
        {"nativeProxyFinalize", "(I)V"},
        {"nativeCallLuaFunctionWithString", "(ILjava/lang/String;)I"},
        {"nativeCallLuaGlobalFunctionWithString", "(Ljava/lang/String;Ljava/lang/String;)I"},
        {"nativeRetainLuaFunction", "(I)I"},
        {"nativeReleaseLuaFunction", "(I)I"},
    };
    return kNatives;
}

// The classes come first because the steps after them look a class up by name. The method bodies
// capture this and stay in the VM after the destructor, so the fake has to outlive the library's
// calls to them.
PlayerObjectFake::PlayerObjectFake(fakejvm::FakeJavaVM& vm) : m_vm(vm) {
    m_vm.defineClass(kClassName, "android/app/Activity");
    m_vm.defineClass(kReflectionHelperClass);
    for (const NativeDecl& n : playerNatives()) m_vm.declareNative(kClassName, n.name, n.signature);
    for (const NativeDecl& n : reflectionHelperNatives()) m_vm.declareNative(kReflectionHelperClass, n.name, n.signature);
    m_object = m_vm.newJavaObject(kClassName);

    m_vm.addInstanceMethod(kClassName, "getPermissionState", "()Z",
                           recordingBody(m_vm, m_log, "getPermissionState", "()Z", [this](JNIEnv*, const jvalue*) {
                               std::lock_guard<std::mutex> lock(m_mutex);
                               // The count is compared before it goes up: with m_grantAfter 2, the
                               // polls that see 0 and 1 answer false and the third, seeing 2,
                               // answers true. setGrantAfter does not reset the count.
                               bool granted = m_grantAfter >= 0 && m_polls >= m_grantAfter;
                               ++m_polls;
                               return booleanValue(granted);
                           }));
    m_vm.addInstanceMethod(kClassName, "getScreenSize", "()[I",
                           recordingBody(m_vm, m_log, "getScreenSize", "()[I", [this](JNIEnv* env, const jvalue*) {
                               jint size[4] = {0, 0, 0, 0};
                               {
                                   // The lock covers just the copy and is gone before the env
                                   // calls take the VM's own lock. A 1280 by 720 screen gives {0,
                                   // 0, 1280, 720}.
                                   std::lock_guard<std::mutex> lock(m_mutex);
                                   size[2] = m_width;
                                   size[3] = m_height;
                               }
                               jintArray a = env->NewIntArray(4);
                               env->SetIntArrayRegion(a, 0, 4, size);
                               return objectValue(a);
                           }));
}

PlayerObjectFake::~PlayerObjectFake() { m_vm.releaseJavaRef(m_object); }

void PlayerObjectFake::setGrantAfter(int polls) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grantAfter = polls;
}

int PlayerObjectFake::permissionPolls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_polls;
}

void PlayerObjectFake::setScreenSize(int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_width = width;
    m_height = height;
}

}  // namespace javaside
