// test-labels: tsan
// The system's part of the director: what its init makes and schedules (in order, at system
// priority, after the action manager), what its GL view starts, and what its end releases.
#include <gtest/gtest.h>

#include <vector>

#include "effects/EffectsServices.h"
#include "effects/entity/UiMeshManager.h"
#include "effects/entity/UiSkeleton3DManager.h"
#include "effects/particle/UiParticleDataManager.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "storage/res/ResService.h"
#include "support/RecordingRenderer.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/texture/TexDecoder.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace {

// Both counters go back to zero in SetUp, so an expected count of 1 means one call within the
// running test.
int s_made = 0;
int s_released = 0;
e2d::Renderer* makeRenderer() {
    ++s_made;
    return new zvtest::RecordingRenderer();
}
void releaseRenderer(e2d::Renderer* r) {
    ++s_released;
    delete r;
}

class UiDirectorServicesTest : public ::testing::Test {
protected:
    // The maker and the install calls come before any use of the director, because the first
    // getInstance in a test runs the init, and that is when the renderer and the services are
    // made.
    void SetUp() override {
        android::setLogEcho(false);
        s_made = s_released = 0;
        UiDirectorServices::setRendererMaker(makeRenderer, releaseRenderer);
        installEffectsServices();
        UiDirectorServices::install();
    }
    // The director goes first, while the install and the renderer pair are still in place, so its
    // end can still hand the renderer to releaseRenderer. Two tests have already ended the
    // director by then, so destroyInstance also runs here with no instance.
    void TearDown() override {
        e2d::Director::destroyInstance();
        UiDirectorServices::uninstall();
        UiDirectorServices::setRendererMaker(nullptr, nullptr);
        UiDirectorServices::setEntityServices(UiDirectorServices::EntityServices());
        UiParticleDataManager::PurgeParticleDataMgr();
    }
};

TEST_F(UiDirectorServicesTest, InitMakesTheServicesAndRunsThemFirstInOrder) {
    e2d::Director* director = e2d::Director::getInstance();
    ASSERT_NE(nullptr, director->getRenderer());
    EXPECT_EQ(1, s_made);
    ResService* service = ResService::peekInstance();
    ASSERT_NE(nullptr, service);
    ASSERT_NE(nullptr, UiSkeleton3DManager::getInstance());
    ASSERT_NE(nullptr, UiMeshManager::getInstance());
    EXPECT_EQ(service, director->getService(e2d::Director::Service::ResService));
    int game = 0;
    // The address of `game` is the key under which this callback shows up in the target list. A
    // negative priority runs ahead of ordinary callbacks at 0, yet the services still have to come
    // before it.
    director->getScheduler()->schedulePerFrame([](float) {}, &game, -100);
    ASSERT_NE(nullptr, director->getService(e2d::Director::Service::TexDecoder));
    ASSERT_NE(nullptr, UiResZspriteManager::getInstance());
    EXPECT_EQ(UiResZspriteManager::getInstance(), director->getService(e2d::Director::Service::ZspriteManager));
    const std::vector<void*> want = {director->getActionManager(), service, TexDecoder::sharedTexDecoder(),
                                     UiResZspriteManager::getInstance(), UiSkeleton3DManager::getInstance(),
                                     UiMeshManager::getInstance(), &game};
    // Comparing whole vectors checks the number of targets as well as their order, so one extra
    // scheduled service would fail here too.
    EXPECT_EQ(want, director->getScheduler()->getTargetsInOrder());
    // No GL view has been set in this test, and making the service does not start it.
    EXPECT_FALSE(service->IsStarted());
}

TEST_F(UiDirectorServicesTest, TheGlViewStartsTheThreadsAndTheEndReleasesEverything) {
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLView* view = e2d::GLView::create("game");
    view->setFrameSize(640, 480);
    director->setOpenGLView(view);
    ResService* service = ResService::peekInstance();
    ASSERT_NE(nullptr, service);
    EXPECT_TRUE(service->IsStarted());
    EXPECT_TRUE(TexDecoder::sharedTexDecoder()->isRunning());
    // The cast holds because makeRenderer makes no other kind of renderer.
    auto* renderer = static_cast<zvtest::RecordingRenderer*>(director->getRenderer());
    EXPECT_EQ(1, renderer->initCount);
    // Made here on purpose: without it, the exists() check after the end would pass even if
    // nothing had been released.
    UiParticleDataManager::SharedParticleDataMgr();
    director->RecycleCache();  // nothing held: nothing to drop, nothing breaks

    e2d::Director::destroyInstance();
    // From here `service` may dangle, so only the static accessors are asked. peekInstance does
    // not make a new service, which would hide the release.
    EXPECT_EQ(nullptr, ResService::peekInstance());
    EXPECT_EQ(nullptr, UiSkeleton3DManager::getInstance());
    EXPECT_EQ(nullptr, UiMeshManager::getInstance());
    EXPECT_EQ(nullptr, UiResZspriteManager::getInstance());
    EXPECT_FALSE(UiParticleDataManager::exists());
    EXPECT_EQ(1, s_released);
}

TEST_F(UiDirectorServicesTest, PurgeStopsTheThreadsFirst) {
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLView* view = e2d::GLView::create("game");
    view->setFrameSize(640, 480);
    director->setOpenGLView(view);
    // Without the extra references on the service and the decoder, the purge could delete both
    // before their state is read. Each retain is paired with one release below.
    ResService::getInstance()->retain();  // keep it to look at after the purge
    ResService* service = ResService::peekInstance();
    TexDecoder* decoder = TexDecoder::sharedTexDecoder();
    decoder->retain();
    director->purgeDirector();
    EXPECT_TRUE(service->IsStopped());
    EXPECT_FALSE(decoder->isRunning());
    decoder->release();
    EXPECT_EQ(nullptr, e2d::Director::peekInstance());
    service->release();
}

TEST_F(UiDirectorServicesTest, ASecondManagerAssertsAndTakesOver) {
    // The init makes the first manager of each kind, which is what turns the two made below into
    // second ones.
    e2d::Director::getInstance();
    android::clearLog();
    UiMeshManager* second = new UiMeshManager();
    EXPECT_TRUE(android::logContains("MeshManager:Attempted to allocate a second instance of a singleton."));
    EXPECT_EQ(second, UiMeshManager::getInstance());
    // This gives back the one reference that came with `new`; the test owns the second manager,
    // not the director.
    second->release();
    UiSkeleton3DManager* skeletons = new UiSkeleton3DManager();
    EXPECT_TRUE(android::logContains("Skeleton3DManager:Attempted to allocate a second instance of a singleton."));
    skeletons->release();
}

}  // namespace
