#pragma once
// The whole Java side the library meets on a device, on the fake VM: the framework classes it
// touches (context and activity, class loader, asset manager, surface, input event), the
// player activity with its reflection helper, the 2D layer's UiLayerHelper and the image
// picker, and the motion events the activity hands touches in. The desktop player and the
// tests each make one; FindClass of any other name fails,
// as on a device without that class.
#include "platform/android/java/ImagePickerFake.h"
#include "platform/android/java/MotionEventFake.h"
#include "platform/android/java/PlayerObjectFake.h"
#include "platform/android/java/UiLayerHelperFake.h"
#include "platform/android/jni/FakeJavaVM.h"

namespace javaside {

class JavaWorld {
public:
    JavaWorld();
    ~JavaWorld();
    JavaWorld(const JavaWorld&) = delete;
    JavaWorld& operator=(const JavaWorld&) = delete;

    fakejvm::FakeJavaVM& vm() { return m_vm; }
    JavaVM* javaVM() { return m_vm.javaVM(); }

    UiLayerHelperFake& uiLayerHelper() { return m_helper; }
    PlayerObjectFake& player() { return m_player; }
    ImagePickerFake& imagePicker() { return m_picker; }
    MotionEventFake& motionEvents() { return m_motionEvents; }

    // The activity is the application's context: its getClassLoader() gives classLoader(),
    // whose loadClass(name) finds the classes of this world; its getAssets() gives
    // assetManager(). All Java-side references.
    jobject context() const { return m_player.object(); }
    jobject classLoader() const { return m_classLoader; }
    jobject assetManager() const { return m_assetManager; }
    const JavaCallLog& frameworkLog() const { return m_log; }

private:
    fakejvm::FakeJavaVM m_vm;
    JavaCallLog m_log;
    // The framework's classes come first: the fakes' classes derive from them.
    bool m_frameworkDefined;
    UiLayerHelperFake m_helper;
    PlayerObjectFake m_player;
    ImagePickerFake m_picker;
    MotionEventFake m_motionEvents;
    jobject m_classLoader = nullptr;
    jobject m_assetManager = nullptr;
};

}  // namespace javaside
