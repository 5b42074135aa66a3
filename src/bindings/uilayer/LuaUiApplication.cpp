// ui.Application and ui.SimpleAudioEngine.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/app/ApplicationProtocol.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"

namespace zvb {

namespace {

using e2d::ApplicationProtocol;

// Creates nothing: the script gets whatever application the engine reports as running.
ApplicationProtocol* Application_getInstance() { return e2d::getRunningApplication(); }
// The enumeration is turned into a plain integer, so scripts compare the language by number;
// getTargetPlatform below does the same.
int Application_getCurrentLanguage(ApplicationProtocol* a) { return static_cast<int>(a->getCurrentLanguage()); }
const char* Application_getCurrentLanguageCode(ApplicationProtocol* a) { return a->getCurrentLanguageCode(); }
int Application_getTargetPlatform(ApplicationProtocol* a) { return static_cast<int>(a->getTargetPlatform()); }
// Scripts know this as openURL while the engine's method is jumpToURL. The string parameter is a
// local copy, so the pointer from c_str() holds only for the length of the call.
void Application_openURL(ApplicationProtocol* a, std::string url) { a->jumpToURL(url.c_str()); }
int Application_getTotalMemory(ApplicationProtocol* a) { return a->getTotalMemory(); }
int Application_getAppVersionCode(ApplicationProtocol* a) { return a->getAppVersionCode(); }
const char* Application_GetAppVersionName(ApplicationProtocol* a) { return a->GetAppVersionName(); }
const char* Application_getDeviceID(ApplicationProtocol* a) { return a->getDeviceID(); }
const char* Application_getClipboardText(ApplicationProtocol* a) { return a->getClipboardText(); }
// The text goes on as a C string, so whatever follows an embedded zero byte is not seen by the
// engine.
void Application_setClipboardText(ApplicationProtocol* a, std::string text) { a->setClipboardText(text.c_str()); }

// Always 1. It was written from getDeviceID's binding and still names it in its texts.
int Application_getNetworkType(lua_State* L) {
    // The record is built from fixed names where other hand-written functions ask
    // currentBinding(L), so the self check, the count message and the error below all share those
    // names.
    const BindingInfo* info = internBinding("getDeviceID", nullptr, "lua_uiLayer_Application_", "ui.Application");
    detail::checkSelf<ApplicationProtocol>(L, info);
    const int argc = lua_gettop(L) - 1;
    // Self is not counted: app:getNetworkType() has a top of 1 and an argc of 0.
    if (argc != 0) {
        logWrongArgs(info->method, argc, 0);
        return bindingFerror(L, info->binding);
    }
    // The object is checked above but not asked, so the result says nothing about the actual
    // connection.
    lua_pushinteger(L, 1);
    return 1;
}

using e2d::SimpleAudioEngine;

SimpleAudioEngine* Audio_getInstance() { return SimpleAudioEngine::getInstance(); }
// The shorter forms leave the missing arguments to the engine's own defaults: stop0 leaves out
// both release and fade, stop1 only fade.
void Audio_stop0(SimpleAudioEngine* a) { a->stopBackgroundMusic(); }
void Audio_stop1(SimpleAudioEngine* a, bool release) { a->stopBackgroundMusic(release); }
void Audio_stop2(SimpleAudioEngine* a, bool release, bool fade) { a->stopBackgroundMusic(release, fade); }
// Here the missing arguments are spelled out as false, unlike in the stop functions: play("a.mp3")
// neither loops nor fades, and play("a.mp3", true) loops without a fade.
void Audio_play1(SimpleAudioEngine* a, std::string name) { a->playBackgroundMusic(name.c_str(), false, false); }
void Audio_play2(SimpleAudioEngine* a, std::string name, bool loop) { a->playBackgroundMusic(name.c_str(), loop, false); }
void Audio_play3(SimpleAudioEngine* a, std::string name, bool loop, bool fade) {
    a->playBackgroundMusic(name.c_str(), loop, fade);
}

}  // namespace

// Registers two independent classes; neither names a base, so the members listed are the ones they
// bring.
void registerUiLayerApplication(lua_State* L) {
    // Instances come from getInstance, as there is no create. The entries are wrappers, which turn
    // enumerations into integers and strings into C strings, except for getNetworkType, which
    // works on the Lua stack itself.
    registerClass(L, classSpec<e2d::ApplicationProtocol>("Application", "lua_uiLayer_Application_", nullptr, false),
                  {
                      {"getInstance", classFn<&Application_getInstance>},
                      {"getCurrentLanguage", method<&Application_getCurrentLanguage>},
                      {"getCurrentLanguageCode", method<&Application_getCurrentLanguageCode>},
                      {"getTargetPlatform", method<&Application_getTargetPlatform>},
                      {"openURL", method<&Application_openURL>},
                      // The system's additions.
                      {"getTotalMemory", method<&Application_getTotalMemory>},
                      {"getAppVersionCode", method<&Application_getAppVersionCode>},
                      {"GetAppVersionName", method<&Application_GetAppVersionName>},
                      {"getDeviceID", method<&Application_getDeviceID>},
                      {"getClipboardText", method<&Application_getClipboardText>},
                      {"setClipboardText", method<&Application_setClipboardText>},
                      {"getNetworkType", Application_getNetworkType, nullptr, "method () -> integer; ui"},
                  });

    // The arity lists start at different counts, self not included: stopBackgroundMusic at 0 and
    // playBackgroundMusic at 1, because a name is required. So stopBackgroundMusic(true) reaches
    // Audio_stop1, and playBackgroundMusic(name, true) reaches Audio_play2. Reordering a list
    // would send calls to the wrong form.
    registerClass(L,
                  classSpec<e2d::SimpleAudioEngine>("SimpleAudioEngine", "lua_uiLayer_SimpleAudioEngine_", nullptr, false),
                  {
                      {"getInstance", classFn<&Audio_getInstance>},
                      {"pauseBackgroundMusic", method<&SimpleAudioEngine::pauseBackgroundMusic>},
                      {"resumeBackgroundMusic", method<&SimpleAudioEngine::resumeBackgroundMusic>},
                      {"stopBackgroundMusic", methodByArity<0, &Audio_stop0, &Audio_stop1, &Audio_stop2>},
                      {"getBackgroundMusicVolume", method<&SimpleAudioEngine::getBackgroundMusicVolume>},
                      {"setBackgroundMusicVolume", method<&SimpleAudioEngine::setBackgroundMusicVolume>},
                      // The system's additions: the music fade.
                      {"playBackgroundMusic", methodByArity<1, &Audio_play1, &Audio_play2, &Audio_play3>},
                      {"setFadeInterval", method<&SimpleAudioEngine::setFadeInterval>},
                      {"getFadeInterval", method<&SimpleAudioEngine::getFadeInterval>},
                      {"update", method<&SimpleAudioEngine::update>},
                      {"updateFade", method<&SimpleAudioEngine::updateFade>},
                  });
}

}  // namespace zvb
