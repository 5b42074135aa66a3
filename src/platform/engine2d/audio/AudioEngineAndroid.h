#pragma once
// The 2D audio engine on Android: the music plays in the Java side's media player, reached
// through the static methods of `org/uilayer/lib/UiLayerHelper`; a Java side without one of
// them leaves the music as it is (the volume then reads -1, the emulator query false).
//
// The system's fade is written here: a music played with fade starts silent at the next
// update and swells by the fade step per update while the volume stays below the target (the
// last volume set); a music stopped with fade sinks by the fade step per update and stops
// once the volume would reach 0. The volume is read from the Java side at every step. The
// latest play or stop decides: a stop drops a fade-in still running (and its music if not
// started yet), and a play without fade drops both fades.
//
// Main thread only.
#include <string>

#include "platform/engine2d/audio/SimpleAudioEngine.h"

namespace e2d {

class AudioEngineAndroid : public SimpleAudioEngine {
public:
    AudioEngineAndroid() = default;

    // Without fade "playBackgroundMusic" at once; with fade the music waits for the next
    // update as the pending one (a second one replaces it) and the fade-in begins.
    void playBackgroundMusic(const char* path, bool loop = false, bool fade = false) override;
    // Without fade "stopBackgroundMusic" at once; with fade the release flag is kept for the
    // stop at the end of the fade-out.
    void stopBackgroundMusic(bool releaseData = false, bool fade = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    // "getBackgroundMusicVolume"; -1 when the Java side has no such method.
    float getBackgroundMusicVolume() override;
    // Becomes the fade's target, then "setBackgroundMusicVolume".
    void setBackgroundMusicVolume(float volume) override;
    // "setBackgroundMusicVolume" without touching the target.
    void setBackgroundMusicVolumeInter(float volume);

    void update(float dt) override;
    void updateFade() override;
    void setFadeInterval(float step) override { m_fadeStep = step; }
    float getFadeInterval() override { return m_fadeStep; }

    bool isEmulator();

    // Inspection.
    bool isFadingIn() const { return m_fadeIn; }
    float getTargetVolume() const { return m_targetVolume; }

private:
    void playNow(const char* path, bool loop);
    void stopNow(bool releaseData);

    bool m_fadeIn = false;
    bool m_fadeOut = false;
    bool m_hasPending = false;
    std::string m_pendingMusic;  // the engine's own copy of the name
    bool m_pendingLoop = false;
    bool m_releaseData = false;
    float m_targetVolume = 0.0f;
    float m_fadeStep = 0.0f;
};

}  // namespace e2d
