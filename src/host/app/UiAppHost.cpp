/*
 * Runs the game's Lua side through the life of the 2D application. Launch applies the ini settings
 * to the director before any script starts, the background and foreground calls mirror each other,
 * and onEnd stops the scripts before it releases the registered singletons. The destructor does
 * none of onEnd's work, so onEnd has to be called before the host is deleted.
 */
#include "host/app/UiAppHost.h"

#include <vector>

#include "host/app/EngineIni.h"
#include "platform/crash/CrashReport.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/engine2d/script/ScriptEngineManager.h"
#include "storage/userdefault/UserDefaultStore.h"

namespace host {

namespace {

struct Release {
    const char* name;
    UiSingletonRelease release;
};

// Made on first use, so code that runs during static initialisation can register. It is never
// deleted, so no exit-time destructor can take it away early.
std::vector<Release>& releases() {
    static std::vector<Release>* list = new std::vector<Release>();
    return *list;
}

}  // namespace

void addUiSingletonRelease(const char* name, UiSingletonRelease release) {
    if (!release) return;
    // The function pointer is the identity, not the name: adding the same function under a second
    // name changes nothing, so each release runs once per end.
    for (const Release& r : releases())
        if (r.release == release) return;
    releases().push_back(Release{name ? name : "?", release});
}

}  // namespace host

UiAppHost::UiAppHost() {
    if (!e2d::AutoreleasePool::hasInstance()) e2d::AutoreleasePool::createInstance();
}

UiAppHost::~UiAppHost() { e2d::AutoreleasePool::destroyInstance(); }

bool UiAppHost::applicationDidFinishLaunching() {
    e2d::Director* director = e2d::Director::getInstance();

    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("engine.ini");
    const e2d::Data data = path.empty() ? e2d::Data() : files->getData(path, true);
    if (data.getBytes() && data.getSize() > 0) {
        UiStartupSettings settings;
        // Seeded with the director's current values, so a key the text lacks writes the old value
        // back, and format flags are added to those already set.
        settings.logLevel = director->getLogLevel();
        settings.textureFormatFlags = director->getTextureFormatFlags();
        parseEngineIni(reinterpret_cast<const char*>(data.getBytes()), &settings);
        director->setLogLevel(settings.logLevel);
        director->setTextureFormatFlags(settings.textureFormatFlags);
    }

    e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
    // The error handler is in place before main is loaded, so errors raised while it loads can
    // reach it.
    CrashLuaAgent::registerLuaExceptionHandler(engine);
    e2d::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    engine->executeString("require (\"main\") \n");
    return true;
}

void UiAppHost::applicationDidEnterBackground() {
    e2d::log("Deactive");
    // Saved first because Android may kill a background process without another call.
    UserDefaultStore::getInstance()->flush();
    e2d::Director* director = e2d::Director::getInstance();
    director->stopAnimation();
    e2d::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    e2d::ScriptEngine::getInstance()->executeGlobalFunction("Deactive");
    // The scripts' "Deactive" has run by now, so it still works with the caches as they were.
    director->RecycleCache();
    director->pausedRender(true);
}

void UiAppHost::applicationWillEnterForeground() {
    e2d::log("BeforeActive");
    e2d::Director* director = e2d::Director::getInstance();
    director->startAnimation();
    e2d::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    e2d::ScriptEngine::getInstance()->executeGlobalFunction("BeforeActive");
    director->pausedRender(false);
}

void UiAppHost::onEnd() {
    UserDefaultStore::getInstance()->flush();
    e2d::ScriptEngine::getInstance()->executeGlobalFunction("Stop");
    // Runs after "Stop", so the scripts can still use the singletons there. The pool is cleared
    // last, which also covers objects the releases put into it.
    for (const host::Release& r : host::releases()) r.release();
    e2d::AutoreleasePool::getInstance()->clear();
}

void UiAppHost::onSize(int, int) {}
