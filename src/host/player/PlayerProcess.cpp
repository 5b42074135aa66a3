/*
 * Takes the player's state apart by calling each module's own reset, one after another on the
 * calling thread. Nothing is kept here and no result is checked, so the order of the calls is the
 * whole logic: users go before what they use, starting with the host and ending with plain records
 * and counters.
 */
#include "host/player/PlayerProcess.h"

#include "host/android/ImagePicker.h"
#include "host/app/UiLayerMessages.h"
#include "host/player/PlayerHooks.h"
#include "platform/android/ActivityLoader.h"
#include "platform/android/ApkReader.h"
#include "platform/crash/CrashReport.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/network/HttpClient.h"
#include "platform/engine2d/script/LuaJavaBridge.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/engine2d/script/ScriptEngineManager.h"
#include "platform/engine2d/script/ScriptStack.h"
#include "platform/runtime/player/KeyboardOnScreen.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/player/RuntimeReset.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "storage/userdefault/UserDefaultStore.h"
#include "storage/vfs/Vfs.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/layer/UiLayerUpdate.h"

void ResetPlayerProcess() {
    // The host first: its end and deletion still reach the director and the Lua state.
    resetUiLayerMessages();
    // The player's state goes back before the director, the script engines and the runtime's world
    // are taken down.
    ResetPlayerHooks();
    ImagePicker::destoryInstance();
    e2d::network::HttpClient::destroyInstance();
    e2d::Scheduler::clearPendingFunctions();
    rt::KeyboardOnScreen::reset();
    g_inputCallback = nullptr;
    e2d::Director::destroyInstance();
    UiDirectorServices::uninstall();
    e2d::ScriptEngine::destroyInstance();
    e2d::ScriptEngineManager::destroyInstance();
    e2d::SimpleAudioEngine::end();
    // Comes after the director, the script engines and the audio engine, so objects they put in
    // the pool while going down are released too.
    e2d::AutoreleasePool::getInstance()->clear();
    UserDefaultStore::destroyInstance();
    e2d::FileUtils::destroyInstance();
    UiLayerReset();
    rt::ResetRuntimeWorld();
    rt::ResetPlayerShell();
    rt::ClearPlayerTrace();
    // The search table is initialised again before the package is unset, so no mount outlives the
    // zip it reads from.
    vfsInit(&vfsTable3D);
    apkSetPackagePath(nullptr);
    crash::reset();
    android::resetActivityLoader();
    e2d::ScriptStack::resetFailedCallCount();
    e2d::LuaJavaBridge::clearRecordedCalls();
}
