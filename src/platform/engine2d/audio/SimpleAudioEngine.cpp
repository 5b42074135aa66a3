#include "platform/engine2d/audio/SimpleAudioEngine.h"

#include "platform/engine2d/jni/JavaHelper.h"

namespace e2d {

namespace {

const char kHelperClass[] = "org/uilayer/lib/UiLayerHelper";
SimpleAudioEngine* s_engine = nullptr;

void callStaticVoid(const char* method) {
    JavaMethodInfo info;
    if (!JavaHelper::getStaticMethodInfo(info, kHelperClass, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    JavaHelper::clearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!s_engine) s_engine = new SimpleAudioEngine();
    return s_engine;
}

void SimpleAudioEngine::end() {
    delete s_engine;
    s_engine = nullptr;
}

void SimpleAudioEngine::pauseBackgroundMusic() { callStaticVoid("pauseBackgroundMusic"); }

void SimpleAudioEngine::resumeBackgroundMusic() { callStaticVoid("resumeBackgroundMusic"); }

}  // namespace e2d
