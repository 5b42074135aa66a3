#pragma once
// The 2D engine's director. It owns the scheduler, the action manager and the event
// dispatcher, holds the GL view, the renderer and the running scene, and draws the scene
// into the renderer once a frame. It has no loop of its own: the UI-layer driver ticks its
// scheduler and calls `drawScene` once per player frame, and the engine time is the 3D
// runtime's clock copied at each draw.
//
// The system's per-frame services (the renderer, the resource service, the texture decoder,
// the resource managers) are created, started, stopped and released through DirectorServices,
// which the system installs before the director is first made; the director holds them.
//
// Main thread only.
#include <vector>

#include "platform/engine2d/base/Types.h"

namespace e2d {

class ActionManager;
class Director;
class EventCustom;
class EventDispatcher;
class GLView;
class Node;
class Ref;
class Renderer;
class Scene;
class Scheduler;

// The system's part of the director's life.
class DirectorServices {
public:
    virtual ~DirectorServices() = default;
    // End of init, after the engine's own set-up: make the renderer and the services, and
    // schedule the services' updates at system priority.
    virtual void onInit(Director& director) = 0;
    // Each setOpenGLView, after the view is set and the renderer initialised: start threads.
    virtual void onOpenGLView(Director& director) = 0;
    // First thing purgeDirector does: stop threads.
    virtual void onPurge(Director& director) = 0;
    // The destructor, right after the autorelease pool is cleared: release the services.
    virtual void onRelease(Director& director) = 0;
    // The destructor, among the engine's releases: the renderer goes.
    virtual void releaseRenderer(Director& director) = 0;
    // RecycleCache: the resource managers drop what nobody holds.
    virtual void onRecycleCache(Director& director) = 0;
};

class Director {
public:
    enum class Service { ResService, TexDecoder, ZspriteManager, SkeletonManager, MeshManager, Count };
    enum class MatrixStack { MODELVIEW, PROJECTION };

    static const char* const EVENT_AFTER_UPDATE;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_AFTER_DRAW;

    // The director, made and initialised on first use.
    static Director* getInstance();
    // The director when one exists, else null.
    static Director* peekInstance();
    // Deletes the director (its destructor's releases run); tests start each case afresh.
    static void destroyInstance();
    // Installed before the first director is made; null removes them (the director then
    // makes no services).
    static void setServices(DirectorServices* services);
    static DirectorServices* getServices();

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

    // The renderer the scene records into (made by the services; held, not owned).
    Renderer* getRenderer() const { return m_renderer; }
    void setRenderer(Renderer* renderer);
    Ref* getService(Service which) const { return m_services[static_cast<int>(which)]; }
    void setService(Service which, Ref* service) { m_services[static_cast<int>(which)] = service; }

    // The GL view: retained; its set-up turns the event dispatcher on, initialises the
    // renderer, and (services) starts the worker threads.
    GLView* getOpenGLView() const { return m_openGLView; }
    void setOpenGLView(GLView* view);

    // Scenes. The first scene runs from the next draw; a replaced scene exits then.
    Scene* getRunningScene() const { return m_runningScene; }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Node* getNotificationNode() const { return m_notificationNode; }
    void setNotificationNode(Node* node);

    // Sizes in design points.
    const Size& getWinSize() const { return m_winSizeInPoints; }
    void setWinSize(const Size& size) { m_winSizeInPoints = size; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float factor);
    // Distance of the 2D eye from the z = 0 plane at which one design point is one pixel.
    float getZEye() const;
    // The 2D projection (a 60 degree perspective for the eye at getZEye); the view comes
    // from a camera.
    const Mat4& getProjectionMatrix() const { return m_projection; }
    // Sets the projection up for the window size (the GL view calls it).
    void setGLDefaultValues();
    void setViewport();

    void pushMatrix(MatrixStack stack);
    void popMatrix(MatrixStack stack);
    const Mat4& getMatrix(MatrixStack stack) const;

    // The engine's pause (no after-update event, no time) and the render pause.
    bool isPaused() const { return m_paused; }
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    // Resuming stamps the event dispatcher's last touch time with the engine time.
    void pausedRender(bool paused);
    bool isRenderPaused() const { return m_renderPaused; }

    void startAnimation() { m_animating = true; }
    void stopAnimation() { m_animating = false; }
    bool isAnimating() const { return m_animating; }
    // Seconds between frames: also the 2D application's and the player's target frame rate
    // (1 / interval, truncated). Zero or less is refused.
    void setAnimationInterval(double interval);
    double getAnimationInterval() const { return m_animationInterval; }

    unsigned getTotalFrames() const { return m_totalFrames; }
    int getDrawnBatches() const { return 0; }

    // One frame's drawing (the UI-layer driver calls it after the scheduler tick).
    void drawScene();
    // One step of the engine's own main loop, for a driver that is not the UI layer's (the 2D
    // layer's own Java renderer): a director marked for purging is purged (and deleted);
    // otherwise, while animating, the scheduler ticks with the runtime's last frame step, the
    // scene is drawn and the autorelease pool is cleared.
    void mainLoop();

    // Ends the game: the first call marks the director to be purged and raises the
    // runtime's quit flag; later calls do nothing.
    void end();
    bool isEnding() const { return m_ending; }
    bool isPurgeDirectorInNextLoop() const { return m_purgeDirectorInNextLoop; }
    // Stops the services' threads, tears the engine down and deletes the director.
    void purgeDirector();
    // With a GL view the sprite-frame cache, then the texture cache drop what nobody holds
    // and the texture cache's report is logged; then RecycleCache.
    void purgeCachedData();
    // The resource managers drop what nobody holds.
    void RecycleCache();

    // Engine time: the runtime's clock as of the last draw, in seconds, and in milliseconds
    // truncated; the runtime's frame value with it. Held as a double: a float would turn
    // 1.05 s into 1049 ms and lose milliseconds after a few hours of play.
    double getEngTime() const { return m_engTime; }
    unsigned getEngTimeI() const;
    int getEngFrame() const { return m_engFrame; }
    // The three 2D-to-3D factors, kept in the renderer (the first is the pixel-size factor
    // used for orthographic main cameras).
    void setUi2tbx(float first, float second, float third);
    // Where the last touch began, in design points.
    const Vec2& getLastTouchPoint() const { return m_lastTouchPoint; }
    void setLastTouchPoint(const Vec2& point) { m_lastTouchPoint = point; }

    // Start-up settings of "engine.ini": the log level (above 0 the scripts' print goes to the
    // debug log too) and the texture-format flags.
    int getLogLevel() const { return m_logLevel; }
    void setLogLevel(int level) { m_logLevel = level; }
    int getTextureFormatFlags() const { return m_textureFormatFlags; }
    void setTextureFormatFlags(int flags) { m_textureFormatFlags = flags; }

    // Tools for code that runs the services without a frame driver (tests): set the engine
    // time directly, or move it by `dt`, tick the scheduler and clear the autorelease pool.
    void setEngTime(double seconds) { m_engTime = seconds; }
    void stepFrame(float dt);

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    void init();
    void setNextScene();

    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    EventDispatcher* m_eventDispatcher = nullptr;
    EventCustom* m_eventAfterUpdate = nullptr;
    EventCustom* m_eventAfterVisit = nullptr;
    EventCustom* m_eventAfterDraw = nullptr;
    Renderer* m_renderer = nullptr;
    Ref* m_services[static_cast<int>(Service::Count)] = {};
    GLView* m_openGLView = nullptr;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    Node* m_notificationNode = nullptr;

    Size m_winSizeInPoints;
    float m_contentScaleFactor = 1.0f;
    Mat4 m_projection;
    std::vector<Mat4> m_modelViewStack;
    std::vector<Mat4> m_projectionStack;

    bool m_paused = false;
    bool m_renderPaused = false;
    bool m_animating = true;
    double m_animationInterval = 1.0 / 60.0;
    double m_animationFrequency = 60.0;
    unsigned m_totalFrames = 0;
    bool m_purgeDirectorInNextLoop = false;
    bool m_ending = false;

    double m_engTime = 0.0;
    int m_engFrame = 0;
    float m_ui2tbx[3] = {0.0f, 0.0f, 0.0f};
    Vec2 m_lastTouchPoint;
    int m_logLevel = 0;
    int m_textureFormatFlags = 0;
};

}  // namespace e2d
