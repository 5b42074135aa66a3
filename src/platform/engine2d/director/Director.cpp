/*
 * Keeps the engine's single director, which owns the scheduler, action manager and event
 * dispatcher and turns the running scene into one frame at a time. drawScene copies the clock,
 * polls the view, swaps in a waiting scene and has the scene visited into the renderer. Scene
 * changes are only queued by replaceScene; the swap happens inside the next draw. The services
 * pointer must be set before the first getInstance, because onInit is called just once, from init.
 * Shutdown runs from end through mainLoop and purgeDirector to the destructor, where the order of
 * releases matters.
 */
#include "platform/engine2d/director/Director.h"

#include <cmath>

#include "platform/engine2d/actions/ActionManager.h"
#include "platform/engine2d/app/ApplicationProtocol.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/engine2d/nodes/SpriteFrameCache.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/engine2d/textures/TextureCache.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/TimeManager.h"

namespace e2d {

const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";

namespace {
Director* s_director = nullptr;
DirectorServices* s_services = nullptr;
// Tangent of half the 60 degree field of view passed to SetPerspective in setGLDefaultValues; the
// two have to change together or getZEye no longer fits the projection.
const float kTan30 = 0.57735026919f;
}  // namespace

Director* Director::getInstance() {
    if (!s_director) {
        // The pointer is stored before init runs, so a service that calls getInstance from onInit
        // gets this object instead of starting a second construction.
        s_director = new Director();
        s_director->init();
    }
    return s_director;
}

Director* Director::peekInstance() { return s_director; }

void Director::destroyInstance() {
    Director* director = s_director;
    if (!director) return;
    // The pointer is cleared only after the delete, so code reached from the destructor, such as
    // onRelease, still finds this director through getInstance and does not create a new one.
    delete director;
    s_director = nullptr;
}

void Director::setServices(DirectorServices* services) { s_services = services; }
DirectorServices* Director::getServices() { return s_services; }

// Each stack starts with one matrix, and popMatrix leaves the last one in place, so back() is
// valid on both at any time.
Director::Director() {
    m_modelViewStack.emplace_back();
    m_projectionStack.emplace_back();
}

void Director::init() {
    // The engine's own set-up: scheduler, action manager (first of the system-priority
    // callbacks), event dispatcher, its three frame events, matrix stacks.
    m_scheduler = new Scheduler();
    m_actionManager = new ActionManager();
    m_scheduler->scheduleUpdate(m_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    m_eventDispatcher = new EventDispatcher();
    m_eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    m_eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    m_eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    // The texture cache is made on its first use and goes with the director.
    if (s_services) s_services->onInit(*this);
}

Director::~Director() {
    AutoreleasePool::getInstance()->clear();
    // The scenes and the running actions go before the services: their sprites, labels and
    // animations hold resources of the services' managers, which are destroyed with them, and
    // would release those resources after they were gone. The action manager also holds the
    // targets that hold it, a loop nothing else would cut.
    if (m_runningScene) {
        if (m_runningScene->isRunning()) m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
        m_runningScene = nullptr;
    }
    if (m_nextScene) m_nextScene->release();
    m_nextScene = nullptr;
    if (m_notificationNode) m_notificationNode->release();
    m_notificationNode = nullptr;
    m_actionManager->removeAllActions();
    // Scene exit and action removal may have autoreleased more objects; they are flushed here,
    // while the services they may depend on still exist.
    AutoreleasePool::getInstance()->clear();
    if (s_services) s_services->onRelease(*this);

    // The engine's releases.
    if (m_openGLView) m_openGLView->release();
    m_openGLView = nullptr;
    delete m_eventAfterUpdate;
    delete m_eventAfterVisit;
    delete m_eventAfterDraw;
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    // Nodes still alive hold references to these three and release them last.
    m_scheduler->unscheduleAll();
    m_actionManager->removeAllActions();
    m_actionManager->release();
    m_eventDispatcher->release();
    m_scheduler->release();
    if (s_services) s_services->releaseRenderer(*this);
    // The renderer is held but not owned, so the services dispose of it and the director only
    // forgets the pointer.
    m_renderer = nullptr;
    // Objects released above may have been autoreleased on the way.
    AutoreleasePool::getInstance()->clear();
}

void Director::setRenderer(Renderer* renderer) {
    m_renderer = renderer;
    // Factors set while there was no renderer live only in the director's copy, so they are
    // written into the new renderer now.
    if (m_renderer) setUi2tbx(m_ui2tbx[0], m_ui2tbx[1], m_ui2tbx[2]);
}

void Director::setOpenGLView(GLView* view) {
    if (!view) return;
    if (m_openGLView != view) {
        // The new view is retained before the old one is released, and the size and projection are
        // set up before the renderer's init. A window size already chosen by the design resolution
        // is kept; the frame size is only the fallback for an empty one.
        view->retain();
        if (m_openGLView) m_openGLView->release();
        m_openGLView = view;
        const Size frame = view->getFrameSize();
        if (m_winSizeInPoints.width <= 0.0f || m_winSizeInPoints.height <= 0.0f) m_winSizeInPoints = frame;
        setGLDefaultValues();
        if (m_renderer) m_renderer->init();
        m_eventDispatcher->setEnabled(true);
    }
    if (s_services) s_services->onOpenGLView(*this);
}

void Director::runWithScene(Scene* scene) {
    E2D_ASSERT(scene != nullptr, "This command can only be used to start the Director. There is already a scene present.");
    E2D_ASSERT(m_runningScene == nullptr, "m_runningScene should be null");
    if (!scene) return;
    // The scene is only queued here, so getRunningScene stays null until the next drawScene.
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == m_nextScene) return;
    // The queue holds one scene with one reference. If B and then C are passed before the next
    // draw, B is released without ever being entered and only C runs.
    scene->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

// Hands the queue's reference over to m_runningScene, so no extra retain is needed. The queue is
// emptied first: a replaceScene made from onExit or onEnter then waits for the following draw
// instead of being overwritten. The old scene has fully exited before the new one enters.
void Director::setNextScene() {
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
    }
    m_runningScene = next;
    if (m_runningScene) m_runningScene->onEnter();
}

void Director::setNotificationNode(Node* node) {
    // Retaining first keeps the node alive when the same one is passed again and the director
    // holds its last reference.
    if (node) node->retain();
    if (m_notificationNode) m_notificationNode->release();
    m_notificationNode = node;
}

Size Director::getWinSizeInPixels() const {
    return Size(m_winSizeInPoints.width * m_contentScaleFactor, m_winSizeInPoints.height * m_contentScaleFactor);
}

Size Director::getVisibleSize() const { return m_openGLView ? m_openGLView->getVisibleSize() : m_winSizeInPoints; }

Vec2 Director::getVisibleOrigin() const { return m_openGLView ? m_openGLView->getVisibleOrigin() : Vec2(); }

void Director::setContentScaleFactor(float factor) {
    if (factor > 0.0f) m_contentScaleFactor = factor;
}

// From this distance a 60 degree field of view spans exactly the window height at z = 0. For a
// height of 720 it is 720 / 1.1547, about 623.5, and 623.5 * tan 30 gives back the half height of
// 360.
float Director::getZEye() const { return m_winSizeInPoints.height / (2.0f * kTan30); }

void Director::setGLDefaultValues() {
    const Size s = m_winSizeInPoints;
    // An empty window would divide by zero in the aspect ratio, so the previous projection stays.
    if (s.width <= 0.0f || s.height <= 0.0f) return;
    const float zeye = getZEye();
    m_projection.SetPerspective(60.0f, s.width / s.height, 1.0f, zeye * 2.0f);
    // Only the top of the projection stack is replaced; matrices pushed below it keep their
    // values. The far plane is at twice the eye distance, about 1247 for a height of 720.
    m_projectionStack.back() = m_projection;
}

void Director::setViewport() { setGLDefaultValues(); }

void Director::pushMatrix(MatrixStack stack) {
    std::vector<Mat4>& s = stack == MatrixStack::MODELVIEW ? m_modelViewStack : m_projectionStack;
    s.push_back(s.back());
}

void Director::popMatrix(MatrixStack stack) {
    std::vector<Mat4>& s = stack == MatrixStack::MODELVIEW ? m_modelViewStack : m_projectionStack;
    if (s.size() > 1) s.pop_back();
}

// The reference points into a vector, so a later pushMatrix or popMatrix on the same stack can
// invalidate it; copy the matrix if it has to outlive such a call.
const Mat4& Director::getMatrix(MatrixStack stack) const {
    return (stack == MatrixStack::MODELVIEW ? m_modelViewStack : m_projectionStack).back();
}

void Director::pausedRender(bool paused) {
    m_renderPaused = paused;
    if (!paused && m_eventDispatcher) m_eventDispatcher->setTouchTime(getEngTime());
}

void Director::setAnimationInterval(double interval) {
    // Written as a negated test so that NaN is refused along with zero and negative values.
    if (!(interval > 0.0)) {
        log("Director::setAnimationInterval refuses an interval of %f", interval);
        return;
    }
    m_animationInterval = interval;
    m_animationFrequency = 1.0 / interval;
    if (ApplicationProtocol* app = getRunningApplication()) app->setAnimationInterval(static_cast<float>(interval));
    // The cast truncates: an interval of 0.03 s is a frequency of 33.33 and asks for 33 frames per
    // second.
    rt::SetTargetFrameRate(static_cast<int>(m_animationFrequency));
}

void Director::drawScene() {
    // Either pause freezes the engine time and frame value, though drawing goes on. They are
    // copied before anything else, so listeners and nodes see this frame's time.
    if (!m_paused && !m_renderPaused) {
        const rt::TimeManager& time = rt::GetTimeManager();
        m_engTime = time.GetCurTime();
        m_engFrame = time.GetFrameCount();
    }
    if (m_openGLView) m_openGLView->pollEvents();
    if (!m_paused) m_eventDispatcher->dispatchEvent(m_eventAfterUpdate);
    // The swap comes after the after-update event, so a scene queued by one of its listeners is
    // entered and drawn in this same frame.
    if (m_nextScene) setNextScene();

    pushMatrix(MatrixStack::MODELVIEW);
    if (m_renderer) {
        m_renderer->clean();
        const Mat4 identity;
        if (m_runningScene) m_runningScene->visit(m_renderer, identity, 0);
        // The scene has been visited by now, but the notification node has not, and the renderer's
        // own visit waits until both are done.
        m_eventDispatcher->dispatchEvent(m_eventAfterVisit);
        if (m_notificationNode) m_notificationNode->visit(m_renderer, identity, 0);
        m_renderer->visit();
    } else {
        // Listeners of the after-visit event are still called each frame when there is no
        // renderer.
        m_eventDispatcher->dispatchEvent(m_eventAfterVisit);
    }
    if (m_runningScene) m_runningScene->afterDraw();
    m_eventDispatcher->dispatchEvent(m_eventAfterDraw);
    popMatrix(MatrixStack::MODELVIEW);
    ++m_totalFrames;
}

void Director::mainLoop() {
    if (m_purgeDirectorInNextLoop) {
        m_purgeDirectorInNextLoop = false;
        purgeDirector();
        // purgeDirector has deleted this object, so no member may be touched after it; the mark is
        // therefore cleared before the call.
        return;
    }
    if (!m_animating) return;
    m_scheduler->update(rt::GetTimeManager().GetDeltaTime());
    drawScene();
    AutoreleasePool::getInstance()->clear();
}

void Director::end() {
    if (m_ending) return;
    m_purgeDirectorInNextLoop = true;
    // m_ending stays set after the mark is consumed, which is what makes repeated calls do
    // nothing.
    m_ending = true;
    rt::SetQuitFlag(true);
}

void Director::purgeDirector() {
    if (s_services) s_services->onPurge(*this);
    // The engine's teardown.
    m_scheduler->unscheduleAll();
    // The action manager's update goes back on after unscheduleAll, as init had it, before the
    // scene is told to exit.
    m_scheduler->scheduleUpdate(m_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    m_eventDispatcher->removeAllEventListeners();
    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
        m_runningScene = nullptr;
    }
    if (m_nextScene) m_nextScene->release();
    m_nextScene = nullptr;
    if (m_openGLView) {
        m_openGLView->end();
        m_openGLView->release();
        m_openGLView = nullptr;
    }
    // Deletes this object, so it has to stay the last statement. The destructor finds the scenes
    // and the view already null and skips them.
    destroyInstance();
}

void Director::purgeCachedData() {
    if (m_openGLView) {
        FontAtlasCache::removeUnusedFontAtlases();
        // Sprite frames are dropped before textures, so a texture whose last holder was an unused
        // frame can go in the same pass.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        TextureCache* cache = TextureCache::getInstance();
        cache->removeUnusedTextures();
        log("%s\n", cache->getCachedTextureInfo().c_str());
    }
    RecycleCache();
}

void Director::RecycleCache() {
    if (s_services) s_services->onRecycleCache(*this);
}

unsigned Director::getEngTimeI() const {
    // Converting a negative or NaN double to unsigned is undefined in C++, so those give 0. A time
    // of 12.3456 s gives 12345.
    if (!(m_engTime > 0.0)) return 0;
    return static_cast<unsigned>(m_engTime * 1000.0);
}

// The director's copy is the lasting one; the renderer's is refreshed here and again by
// setRenderer.
void Director::setUi2tbx(float first, float second, float third) {
    m_ui2tbx[0] = first;
    m_ui2tbx[1] = second;
    m_ui2tbx[2] = third;
    if (m_renderer) {
        float* f = m_renderer->cameraData().ui2tbx;
        f[0] = first;
        f[1] = second;
        f[2] = third;
    }
}

void Director::stepFrame(float dt) {
    // Time moves before the tick, so scheduled callbacks read the new time. The next unpaused
    // drawScene overwrites it with the runtime's clock.
    m_engTime += dt;
    m_scheduler->update(dt);
    AutoreleasePool::getInstance()->clear();
}

}  // namespace e2d
