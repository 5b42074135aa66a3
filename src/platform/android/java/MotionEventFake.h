#pragma once
// The Java side's `android/view/MotionEvent` (an `android/view/InputEvent`), as the player
// activity hands touches to the library: one pointer per event, read through
// "getActionMasked" "()I", "getPointerCount" "()I", "getPointerId" "(I)I", "getX" "(I)F" and
// "getY" "(I)F". Positions are view pixels with y growing downwards.
#include "platform/android/jni/FakeJavaVM.h"

namespace javaside {

class MotionEventFake {
public:
    static constexpr const char* kClassName = "android/view/MotionEvent";
    // The actions a one-pointer event carries.
    enum Action { kDown = 0, kUp = 1, kMove = 2, kCancel = 3 };

    explicit MotionEventFake(fakejvm::FakeJavaVM& vm);

    // A new event (a Java-side reference; the caller releases it with releaseJavaRef).
    jobject make(int action, int pointerId, float x, float y);

private:
    fakejvm::FakeJavaVM& m_vm;
};

}  // namespace javaside
