/*
 * Fakes a touch event whose values live in a native payload attached to the Java object. make()
 * fills the payload once, and the getters look it up from the object they are called on, so one
 * set of methods serves many events.
 */
#include "platform/android/java/MotionEventFake.h"

#include <memory>

#include "platform/android/java/JavaCallLog.h"

namespace javaside {

namespace {

struct MotionData {
    int action;
    int pointerId;
    float x;
    float y;
};

}  // namespace

MotionEventFake::MotionEventFake(fakejvm::FakeJavaVM& vm) : m_vm(vm) {
    m_vm.defineClass(kClassName, "android/view/InputEvent");
    fakejvm::FakeJavaVM* v = &m_vm;
    // The cast is unchecked, so objects of this class must carry a MotionData payload or none;
    // without one the getters answer 0. The lambda captures the VM pointer, not this, so the
    // methods do not depend on the fake's lifetime.
    auto data = [v](jobject self) { return static_cast<const MotionData*>(v->payload(self)); };
    m_vm.addInstanceMethod(kClassName, "getActionMasked", "()I", [data](JNIEnv*, jobject self, const jvalue*) {
        const MotionData* d = data(self);
        return intValue(d ? d->action : 0);
    });
    m_vm.addInstanceMethod(kClassName, "getPointerCount", "()I",
                           [](JNIEnv*, jobject, const jvalue*) { return intValue(1); });
    // The pointer index argument is ignored here and in getX and getY, as an event has a single
    // pointer.
    m_vm.addInstanceMethod(kClassName, "getPointerId", "(I)I", [data](JNIEnv*, jobject self, const jvalue*) {
        const MotionData* d = data(self);
        return intValue(d ? d->pointerId : 0);
    });
    m_vm.addInstanceMethod(kClassName, "getX", "(I)F", [data](JNIEnv*, jobject self, const jvalue*) {
        const MotionData* d = data(self);
        return floatValue(d ? d->x : 0.0f);
    });
    m_vm.addInstanceMethod(kClassName, "getY", "(I)F", [data](JNIEnv*, jobject self, const jvalue*) {
        const MotionData* d = data(self);
        return floatValue(d ? d->y : 0.0f);
    });
}

jobject MotionEventFake::make(int action, int pointerId, float x, float y) {
    jobject event = m_vm.newJavaObject(kClassName);
    m_vm.setPayload(event, std::make_shared<MotionData>(MotionData{action, pointerId, x, y}));
    return event;
}

}  // namespace javaside
