#pragma once
// The 2D engine's application: one object per process, reachable through getInstance once
// made. The host derives the game's application from it. Main thread only.

namespace e2d {

class Application {
public:
    // The new object becomes the one application (a second one asserts and replaces it).
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // Seconds between frames the game asks for.
    virtual void setAnimationInterval(float interval) { m_animationInterval = interval; }
    float getAnimationInterval() const { return m_animationInterval; }

private:
    float m_animationInterval = 1.0f / 60.0f;
};

}  // namespace e2d
