/*
 * Forwards music calls to static methods of a Java helper class through callStatic, and runs the
 * fades natively. Play and stop with fade only record what is wanted, so update must be called
 * repeatedly for a fade to begin and move; each call makes one step. Those steps set the volume
 * through setBackgroundMusicVolumeInter, which leaves m_targetVolume alone, so a fade-in keeps its
 * goal.
 */
#include "platform/engine2d/audio/AudioEngineAndroid.h"

#include "platform/engine2d/jni/JavaHelper.h"

namespace e2d {

namespace {

const char kHelperClass[] = "org/uilayer/lib/UiLayerHelper";

// Looks the static method up and runs `call` on it; false when it is missing or threw.
template <class F>
bool callStatic(const char* method, const char* signature, F&& call) {
    JavaMethodInfo info;
    if (!JavaHelper::getStaticMethodInfo(info, kHelperClass, method, signature)) return false;
    call(info);
    const bool threw = JavaHelper::clearException(info.env, method);
    // Freed on each call, since a fade comes here at every update and local references would
    // otherwise pile up until control returns to Java.
    info.env->DeleteLocalRef(info.classID);
    return !threw;
}

void callVoid(const char* method) {
    callStatic(method, "()V", [](JavaMethodInfo& t) { t.env->CallStaticVoidMethod(t.classID, t.methodID); });
}

}  // namespace

void AudioEngineAndroid::playNow(const char* path, bool loop) {
    callStatic("playBackgroundMusic", "(Ljava/lang/String;Z)V", [&](JavaMethodInfo& t) {
        // A null path is sent to Java as an empty string.
        jstring name = t.env->NewStringUTF(path ? path : "");
        t.env->CallStaticVoidMethod(t.classID, t.methodID, name, static_cast<jboolean>(loop ? JNI_TRUE : JNI_FALSE));
        t.env->DeleteLocalRef(name);
    });
}

void AudioEngineAndroid::stopNow(bool releaseData) {
    // The media player releases what it holds on a stop; the flag has no Java counterpart.
    (void)releaseData;
    callVoid("stopBackgroundMusic");
}

void AudioEngineAndroid::playBackgroundMusic(const char* path, bool loop, bool fade) {
    if (!fade) {
        m_fadeIn = false;
        m_fadeOut = false;
        m_hasPending = false;
        m_pendingMusic.clear();
        playNow(path, loop);
        return;
    }
    // Copied, as the path is not used until a later update. m_fadeOut is left as it is, so a
    // running fade-out finishes before this music starts.
    m_pendingMusic = path ? path : "";
    m_pendingLoop = loop;
    m_hasPending = true;
    m_fadeIn = true;
}

void AudioEngineAndroid::stopBackgroundMusic(bool releaseData, bool fade) {
    // A stop is the latest word: a fade-in (with a music still waiting) must not start or
    // raise the music afterwards.
    m_fadeIn = false;
    m_hasPending = false;
    m_pendingMusic.clear();
    if (!fade) {
        m_fadeOut = false;
        stopNow(releaseData);
        return;
    }
    m_releaseData = releaseData;
    m_fadeOut = true;
}

void AudioEngineAndroid::pauseBackgroundMusic() { callVoid("pauseBackgroundMusic"); }

void AudioEngineAndroid::resumeBackgroundMusic() { callVoid("resumeBackgroundMusic"); }

float AudioEngineAndroid::getBackgroundMusicVolume() {
    jfloat volume = -1.0f;
    const bool ok = callStatic("getBackgroundMusicVolume", "()F", [&](JavaMethodInfo& t) {
        volume = t.env->CallStaticFloatMethod(t.classID, t.methodID);
    });
    // After a missing method or an exception the call gave no usable value, so -1 is returned.
    return ok ? volume : -1.0f;
}

void AudioEngineAndroid::setBackgroundMusicVolume(float volume) {
    m_targetVolume = volume;
    setBackgroundMusicVolumeInter(volume);
}

void AudioEngineAndroid::setBackgroundMusicVolumeInter(float volume) {
    callStatic("setBackgroundMusicVolume", "(F)V", [&](JavaMethodInfo& t) {
        // A float passed through C varargs is promoted to double, which is the form JNI reads for
        // an F parameter.
        t.env->CallStaticVoidMethod(t.classID, t.methodID, static_cast<jdouble>(volume));
    });
}

void AudioEngineAndroid::update(float dt) {
    (void)dt;
    updateFade();
}

void AudioEngineAndroid::updateFade() {
    if (m_fadeOut) {
        // From 0.5 with a step of 0.25, the first update sets 0.25 and the second gets 0 and stops
        // the music. A volume that reads -1 leads to the stop at once.
        const float v = getBackgroundMusicVolume() - m_fadeStep;
        if (v > 0.0f) {
            setBackgroundMusicVolumeInter(v);
        } else {
            m_fadeOut = false;
            stopNow(m_releaseData);
        }
        return;
    }
    if (!m_fadeIn) return;
    if (m_hasPending) {
        // Moved out first: the Java call must not see the name change under it.
        const std::string music = m_pendingMusic;
        m_hasPending = false;
        m_pendingMusic.clear();
        playNow(music.c_str(), m_pendingLoop);
        // The music starts silent, and the step below works from there in the same update.
        setBackgroundMusicVolumeInter(0.0f);
    }
    const float v = getBackgroundMusicVolume() + m_fadeStep;
    if (v < m_targetVolume) {
        setBackgroundMusicVolumeInter(v);
    } else {
        m_fadeIn = false;
    }
}

bool AudioEngineAndroid::isEmulator() {
    jboolean emulator = JNI_FALSE;
    const bool ok = callStatic("isEmulator", "()Z", [&](JavaMethodInfo& t) {
        emulator = t.env->CallStaticBooleanMethod(t.classID, t.methodID);
    });
    return ok && emulator != JNI_FALSE;
}

}  // namespace e2d
