#pragma once
// The Java side's player activity `com/zorvane/player/ZorvPlayer` (an activity, so also the
// application's context) and its `com/zorvane/player/ReflectionHelper`: the natives both
// classes declare, which the library registers on load, and the player object's methods the
// library calls: "getPermissionState" "()Z" (false for the first K polls, then true; polls
// counted) and "getScreenSize" "()[I" ({0, 0, width, height}). Further methods are added
// through the VM (addInstanceMethod on kClassName).
#include <string>
#include <vector>

#include "platform/android/java/JavaCallLog.h"
#include "platform/android/jni/FakeJavaVM.h"

namespace javaside {

class PlayerObjectFake {
public:
    static constexpr const char* kClassName = "com/zorvane/player/ZorvPlayer";
    static constexpr const char* kReflectionHelperClass = "com/zorvane/player/ReflectionHelper";

    struct NativeDecl {
        const char* name;
        const char* signature;
    };
    // What each class declares native, in the order of its registration table.
    static const std::vector<NativeDecl>& playerNatives();
    static const std::vector<NativeDecl>& reflectionHelperNatives();

    explicit PlayerObjectFake(fakejvm::FakeJavaVM& vm);
    ~PlayerObjectFake();

    // The activity object (a Java-side reference, valid on every thread).
    jobject object() const { return m_object; }

    // "getPermissionState" answers false for the first `polls` calls, then true; a negative
    // count never grants.
    void setGrantAfter(int polls);
    int permissionPolls() const;
    void setScreenSize(int width, int height);

    const JavaCallLog& log() const { return m_log; }
    bool remove(const std::string& method) { return m_vm.removeMethod(kClassName, method); }

private:
    fakejvm::FakeJavaVM& m_vm;
    jobject m_object = nullptr;
    JavaCallLog m_log;
    mutable std::mutex m_mutex;
    int m_grantAfter = 0;
    int m_polls = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace javaside
