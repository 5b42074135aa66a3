/*
 * Translates the player's numbered messages into calls on the one host held in g_app. The first
 * frames set the layer up through UiLayerUpdate, and later messages act on the host that set-up
 * left behind. An orderly end takes two messages, first the one that runs onEnd and then the one
 * that deletes the host, since deleting alone calls no script.
 */
#include "host/app/UiLayerMessages.h"

#include "host/app/UiAppHost.h"
#include "host/player/PermissionState.h"
#include "platform/crash/CrashReport.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "ui2d/layer/UiLayerUpdate.h"

#ifndef ZV_CRASH_APP_ID
#define ZV_CRASH_APP_ID "5c0f1d9e32"
#endif

bool permissionOK = false;
UiAppHost* g_app = nullptr;

const char* const kCrashAppId = ZV_CRASH_APP_ID;

namespace {

// Set-up and resize share this design size, so scripts keep the same coordinate space whatever the
// surface measures.
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 640.0f;

}  // namespace

void onPalyerMessage(int type, int a, int b) {
    // The Java side is asked once per message until it says yes, and not again after that until a
    // reset. A resize that arrives meanwhile is lost, but set-up reads the render size itself.
    if (!permissionOK) {
        permissionOK = getPermissionState();
        return;
    }
    switch (type) {
        case 0:
            if (a == 1) {
                uiLayerPause();
            } else {
                uiLayerResume();
            }
            break;
        case 1:
            if (a != 0) {
                uiLayerCleanup();
            } else {
                uiLayerPreCleanup();
            }
            break;
        case 2:
            uiLayerResize(a, b);
            break;
        case 3:
            UiLayerUpdate();
            break;
        default:
            break;
    }
}

void uiLayerPause() {
    if (!g_app) return;
    g_app->applicationDidEnterBackground();
}

void uiLayerResume() {
    if (!g_app) return;
    g_app->applicationWillEnterForeground();
}

void uiLayerPreCleanup() {
    if (!g_app) return;
    g_app->onEnd();
}

void uiLayerCleanup() {
    if (!g_app) return;
    UiAppHost* app = g_app;
    // Cleared before the delete, so code reached from the destructor finds no host instead of a
    // half-destroyed one.
    g_app = nullptr;
    delete app;
}

void uiLayerResize(int width, int height) {
    if (!g_app) return;
    e2d::log("uiResize width-height %d, %d", width, height);
    e2d::Director* director = e2d::Director::getInstance();
    if (e2d::GLView* view = director->getOpenGLView()) {
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, e2d::ResolutionPolicy::CONTENT_SCALE);
    }
    // Follows the new frame and design sizes, from which the viewport is to be worked out.
    director->setViewport();
    // A resize can come when no script engine or Lua stack exists, and then the scripts are not
    // called.
    e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance();
    if (engine && engine->getLuaStack()) engine->executeGlobalFunction("onResize");
}

void UiLayerSetup() {
    float width = 0.0f, height = 0.0f;
    GetRenderRect(width, height);
    e2d::log("UiLayerSetup width-height %d, %d", static_cast<int>(width), static_cast<int>(height));
    // Stored before run(), so a pause, resume or resize call made during the launch already finds
    // the host.
    g_app = new UiAppHost();
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLView* view = e2d::GLView::create("game");
    view->setEmulator(e2d::isEmulator());
    view->setFrameSize(width, height);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, e2d::ResolutionPolicy::CONTENT_SCALE);
    g_app->run();
}

void initCrashReport() { CrashReport::initCrashReport(kCrashAppId, false); }

void resetUiLayerMessages() {
    permissionOK = false;
    uiLayerCleanup();
}
