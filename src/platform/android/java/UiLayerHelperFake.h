#pragma once
// The Java side's `org/uilayer/lib/UiLayerHelper`: the static methods the library's Android
// glue and its audio engine call, each recording its call and answering from settable values.
// The music methods keep the music state (what plays, the volume as a float), so a fade can
// be read back. Any method can be taken out, so a caller's fallback for a Java side without it
// is testable, or made to throw.
#include <string>
#include <vector>

#include "platform/android/java/JavaCallLog.h"
#include "platform/android/jni/FakeJavaVM.h"

namespace javaside {

class UiLayerHelperFake {
public:
    static constexpr const char* kClassName = "org/uilayer/lib/UiLayerHelper";

    struct Answers {
        bool makeCurrent = true;
        bool makeNoContext = true;
        bool swapBuffer = true;
        std::string packageVersionName = "1.0.0";
        int packageVersionCode = 7;
        std::string deviceID = "device-0001";
        std::string macAddress = "02:00:00:00:00:00";
        std::string externalStoragePath = "/sdcard";
        std::string clipboardText;
        int totalMemory = 2048;
        bool isEmulator = false;
    };

    struct MethodDecl {
        const char* name;
        const char* signature;
    };
    // Every static method the class has, in the order of the class.
    static const std::vector<MethodDecl>& methods();

    explicit UiLayerHelperFake(fakejvm::FakeJavaVM& vm);

    Answers answers() const;
    void setAnswers(const Answers& answers);

    // The music: what "playBackgroundMusic" started (empty after "stopBackgroundMusic"), its
    // loop flag, and the volume "setBackgroundMusicVolume" set last (1 at the start; kept in
    // [0, 1] as a media player keeps it).
    std::string playingMusic() const;
    float musicVolume() const;
    void setMusicVolume(float volume);

    const JavaCallLog& log() const { return m_log; }
    std::vector<std::string> calls() const { return m_log.calls(); }
    void clearCalls() { m_log.clear(); }

    // Takes the method (every overload of the name) out of the class; false when unknown.
    bool remove(const std::string& method);
    // From now on the method records its call and then throws a RuntimeException.
    void makeThrow(const std::string& method);

private:
    void addMethod(const MethodDecl& decl, bool throws);

    fakejvm::FakeJavaVM& m_vm;
    JavaCallLog m_log;
    mutable std::mutex m_mutex;
    Answers m_answers;
    std::string m_music;
    bool m_loop = false;
    float m_volume = 1.0f;
};

}  // namespace javaside
