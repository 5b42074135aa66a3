#include "platform/engine2d/audio/SimpleAudioEngine.h"

#include "platform/engine2d/audio/AudioEngineAndroid.h"
#include "platform/engine2d/jni/JavaHelper.h"

namespace e2d {

namespace {
SimpleAudioEngine* s_engine = nullptr;
}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!s_engine) s_engine = new AudioEngineAndroid();
    return s_engine;
}

void SimpleAudioEngine::end() {
    delete s_engine;
    s_engine = nullptr;
}

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop, bool fade) {
    (void)path;
    (void)loop;
    (void)fade;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData, bool fade) {
    (void)releaseData;
    (void)fade;
}

bool isEmulator() {
    // Without a Java side (a desktop test of the 2D layer alone) there is nobody to ask.
    if (!JavaHelper::getJavaVM()) return false;
    // The engine is always the Android one here.
    return static_cast<AudioEngineAndroid*>(SimpleAudioEngine::getInstance())->isEmulator();
}

}  // namespace e2d
