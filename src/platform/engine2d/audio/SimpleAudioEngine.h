#pragma once
// The 2D engine's audio facade: the background music's play, stop, pause, resume and volume,
// and the fade of the background music (update, updateFade and the fade step), which the
// facade itself leaves empty. Its shared-instance accessor makes the platform's engine, here
// the Android one (AudioEngineAndroid.h), whose music plays in the Java side's media player.
// Main thread only.
namespace e2d {

class SimpleAudioEngine {
public:
    // The one engine, made on first use with every fade setting at zero.
    static SimpleAudioEngine* getInstance();
    static void end();

    virtual ~SimpleAudioEngine() = default;

    // With `fade` the platform's engine may fade the music in or out over its updates.
    virtual void playBackgroundMusic(const char* path, bool loop = false, bool fade = false);
    virtual void stopBackgroundMusic(bool releaseData = false, bool fade = false);
    virtual void pauseBackgroundMusic() {}
    virtual void resumeBackgroundMusic() {}
    virtual float getBackgroundMusicVolume() { return 0.0f; }
    virtual void setBackgroundMusicVolume(float volume) { (void)volume; }

    // The fade, one step per call.
    virtual void update(float dt) { (void)dt; }
    virtual void updateFade() {}
    // The volume change of one fade step.
    virtual void setFadeInterval(float step) { (void)step; }
    virtual float getFadeInterval() { return 0.0f; }

protected:
    SimpleAudioEngine() = default;
};

// Whether the game runs on an emulator (the Java side's answer; false when it cannot say).
// The GL view's content scale and the 2D renderer take it.
bool isEmulator();

}  // namespace e2d
