#pragma once
// The Java side's `com/brookfen/wqm/ImagePicker`: the static "openPhoto" and "openCamera"
// ("()V") the library calls, recorded. The Java side reports a saved image by calling the
// library's exported native; a test or the player does that itself.
#include <string>

#include "platform/android/java/JavaCallLog.h"
#include "platform/android/jni/FakeJavaVM.h"

namespace javaside {

class ImagePickerFake {
public:
    static constexpr const char* kClassName = "com/brookfen/wqm/ImagePicker";

    explicit ImagePickerFake(fakejvm::FakeJavaVM& vm) : m_vm(vm) {
        m_vm.defineClass(kClassName);
        for (const char* name : {"openPhoto", "openCamera"})
            m_vm.addStaticMethod(kClassName, name, "()V", recordingBody(m_vm, m_log, name, "()V"));
    }

    const JavaCallLog& log() const { return m_log; }
    bool remove(const std::string& method) { return m_vm.removeMethod(kClassName, method); }

private:
    fakejvm::FakeJavaVM& m_vm;
    JavaCallLog m_log;
};

}  // namespace javaside
