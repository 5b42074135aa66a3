#pragma once
// The 2D engine's audio facade, as far as the application's background and foreground need
// it: pausing and resuming the background music. On Android the music plays in the Java
// side's media player, reached through the static methods of `org/uilayer/lib/UiLayerHelper`;
// a Java side without them leaves the music as it is. Main thread only.
namespace e2d {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    static void end();

    virtual ~SimpleAudioEngine() = default;
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();

protected:
    SimpleAudioEngine() = default;
};

}  // namespace e2d
