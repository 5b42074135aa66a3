/*
 * Answers the library's static helper calls from values a test can set, and keeps enough music and
 * clipboard state to read back what the library did. The constructor defines the class and
 * installs each entry of methods() through addMethod, whose body picks its answer by name when the
 * call comes. Library calls and the test's accessors share the answers and the music state under
 * m_mutex. makeThrow installs an entry again with a throwing body in place of the answering one.
 */
#include "platform/android/java/UiLayerHelperFake.h"

#include <algorithm>

namespace javaside {

const std::vector<UiLayerHelperFake::MethodDecl>& UiLayerHelperFake::methods() {
    static const std::vector<MethodDecl> kMethods = {
        {"makeCurrent", "()Z"},
        {"makeNoContext", "()Z"},
        {"swapBuffer", "()Z"},
        {"getUiLayerPackageVersionName", "()Ljava/lang/String;"},
        {"getUiLayerPackageVersionCode", "()I"},
        {"getDeviceID", "()Ljava/lang/String;"},
        {"getMacAddress", "()Ljava/lang/String;"},
        {"getAbsolutePathOnExternalStorage", "()Ljava/lang/String;"},
        {"jumpToURL", "(Ljava/lang/String;)V"},
        {"getClipboardText", "()Ljava/lang/String;"},
        {"setClipboardText", "(Ljava/lang/String;)V"},
        {"getTotalMemory", "()I"},
        {"installUiLayerPackage", "(Ljava/lang/String;)V"},
        {"playBackgroundMusic", "(Ljava/lang/String;Z)V"},
        {"stopBackgroundMusic", "()V"},
        {"pauseBackgroundMusic", "()V"},
        {"resumeBackgroundMusic", "()V"},
        {"setBackgroundMusicVolume", "(F)V"},
        {"getBackgroundMusicVolume", "()F"},
        {"isEmulator", "()Z"},
    };
    return kMethods;
}

UiLayerHelperFake::UiLayerHelperFake(fakejvm::FakeJavaVM& vm) : m_vm(vm) {
    m_vm.defineClass(kClassName);
    for (const MethodDecl& decl : methods()) addMethod(decl, false);
}

// Also used to replace a method already installed. The VM then marks the earlier one as removed,
// so a method id looked up before makeThrow is reported as a misuse when called and has to be
// looked up anew.
void UiLayerHelperFake::addMethod(const MethodDecl& decl, bool throws) {
    const std::string name = decl.name;
    // One body serves the whole table: the name copied into the closure selects the branch at call
    // time, so values set later count without installing again. Names with no branch, such as
    // jumpToURL or pauseBackgroundMusic, change nothing here and reach the final zero, which a
    // void call ignores.
    std::function<jvalue(JNIEnv*, const jvalue*)> answer = [this, name](JNIEnv* env, const jvalue* args) -> jvalue {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Answers& a = m_answers;
        if (name == "makeCurrent") return booleanValue(a.makeCurrent);
        if (name == "makeNoContext") return booleanValue(a.makeNoContext);
        if (name == "swapBuffer") return booleanValue(a.swapBuffer);
        if (name == "isEmulator") return booleanValue(a.isEmulator);
        if (name == "getUiLayerPackageVersionCode") return intValue(a.packageVersionCode);
        if (name == "getTotalMemory") return intValue(a.totalMemory);
        if (name == "getUiLayerPackageVersionName") return objectValue(env->NewStringUTF(a.packageVersionName.c_str()));
        if (name == "getDeviceID") return objectValue(env->NewStringUTF(a.deviceID.c_str()));
        if (name == "getMacAddress") return objectValue(env->NewStringUTF(a.macAddress.c_str()));
        if (name == "getAbsolutePathOnExternalStorage")
            return objectValue(env->NewStringUTF(a.externalStoragePath.c_str()));
        if (name == "getClipboardText") return objectValue(env->NewStringUTF(a.clipboardText.c_str()));
        if (name == "setClipboardText") m_answers.clipboardText = m_vm.stringValue(args[0].l);
        if (name == "playBackgroundMusic") {
            m_music = m_vm.stringValue(args[0].l);
            m_loop = args[1].z != 0;
        }
        if (name == "stopBackgroundMusic") m_music.clear();
        // 1.5 is stored as 1.0 and -0.2 as 0.0.
        if (name == "setBackgroundMusicVolume") m_volume = std::min(1.0f, std::max(0.0f, args[0].f));
        if (name == "getBackgroundMusicVolume") return floatValue(m_volume);
        return intValue(0);
    };
    if (throws) {
        fakejvm::FakeJavaVM* vm = &m_vm;
        // The pending exception is the real outcome; the zero after it just fills the return type.
        answer = [vm, name](JNIEnv* env, const jvalue*) -> jvalue {
            vm->throwNew(env, "java/lang/RuntimeException", name + " failed");
            return intValue(0);
        };
    }
    m_vm.addStaticMethod(kClassName, decl.name, decl.signature,
                         recordingBody(m_vm, m_log, decl.name, decl.signature, answer));
}

UiLayerHelperFake::Answers UiLayerHelperFake::answers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers;
}

// Replaces the whole set, the clipboard text stored by the library included. To change one value,
// start from a copy taken with answers().
void UiLayerHelperFake::setAnswers(const Answers& answers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers = answers;
}

std::string UiLayerHelperFake::playingMusic() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_music;
}

float UiLayerHelperFake::musicVolume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

void UiLayerHelperFake::setMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
}

bool UiLayerHelperFake::remove(const std::string& method) { return m_vm.removeMethod(kClassName, method); }

// A name not in the table is ignored. A method taken out by remove comes back, as a throwing one.
void UiLayerHelperFake::makeThrow(const std::string& method) {
    for (const MethodDecl& decl : methods())
        if (method == decl.name) addMethod(decl, true);
}

}  // namespace javaside
