#include "support/UiFrameHarness.h"

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/RuntimeReset.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/RenderManager.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/layer/UiLayerUpdate.h"

namespace zvtest {

namespace {

// File-level because the set-up callback takes no argument to carry a harness; the constructor
// zeroes it.
int s_setups = 0;

e2d::Renderer* makeRenderer() { return new RecordingRenderer(); }
void releaseRenderer(e2d::Renderer* renderer) { delete renderer; }

void standInSetup() {
    ++s_setups;
    float width = 0.0f, height = 0.0f;
    // The render size is read when the callback runs, not when the harness is built.
    GetRenderRect(width, height);
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLView* view = e2d::GLView::create("game");
    view->setFrameSize(width, height);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(1024.0f, 640.0f, e2d::ResolutionPolicy::CONTENT_SCALE);
}

void resetRuntime() {
    rt::ResetRuntimeWorld();
    rt::SetSceneHasOcclusionData(false);
}

}  // namespace

UiFrameHarness::UiFrameHarness(RendererChoice renderer) {
    android::setLogEcho(false);
    android::clearLog();
    resetRuntime();
    UiLayerReset();
    s_setups = 0;
    if (renderer == kRecordingRenderer) {
        UiDirectorServices::setRendererMaker(makeRenderer, releaseRenderer);
    } else {
        UiDirectorServices::setRendererMaker(nullptr, nullptr);
    }
    SetUiLayerSetup(standInSetup);
    SetScreenSizeQuery(nullptr);
    rt::SetPlayerFrameHook(UiLayerUpdate);
}

UiFrameHarness::~UiFrameHarness() {
    // The hook goes first, so a player step can no longer enter the UI layer while its director is
    // torn down.
    rt::SetPlayerFrameHook(nullptr);
    e2d::Director::destroyInstance();
    UiDirectorServices::uninstall();
    UiDirectorServices::setRendererMaker(nullptr, nullptr);
    e2d::ScriptEngine::destroyInstance();
    // Cleared after the director and the script engine, so whatever their destruction put in the
    // pool goes too.
    e2d::AutoreleasePool::getInstance()->clear();
    SetUiLayerSetup(nullptr);
    SetScreenSizeQuery(nullptr);
    UiLayerReset();
    resetRuntime();
}

void UiFrameHarness::makeReady(int width, int height) {
    rt::SetGLESContextCreated(true);
    rt::GetScreenManager().SetReady(true);
    rt::GetScreenManager().SetSize(width, height);
}

void UiFrameHarness::step(float dt) {
    rt::PlayerLoopStep(dt);
    ++m_frames;
}

void UiFrameHarness::steps(int frames, float dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

int UiFrameHarness::setupCount() { return s_setups; }

RecordingRenderer* UiFrameHarness::renderer() {
    e2d::Director* director = e2d::Director::peekInstance();
    // Null as well when the director draws with the UiRenderer, because the cast then fails.
    return director ? dynamic_cast<RecordingRenderer*>(director->getRenderer()) : nullptr;
}

}  // namespace zvtest
