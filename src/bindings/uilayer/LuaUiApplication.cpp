// ui.Application and ui.SimpleAudioEngine.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/app/ApplicationProtocol.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"

namespace zvb {

namespace {

using e2d::ApplicationProtocol;

ApplicationProtocol* Application_getInstance() { return e2d::getRunningApplication(); }
int Application_getCurrentLanguage(ApplicationProtocol* a) { return static_cast<int>(a->getCurrentLanguage()); }
const char* Application_getCurrentLanguageCode(ApplicationProtocol* a) { return a->getCurrentLanguageCode(); }
int Application_getTargetPlatform(ApplicationProtocol* a) { return static_cast<int>(a->getTargetPlatform()); }
void Application_openURL(ApplicationProtocol* a, std::string url) { a->jumpToURL(url.c_str()); }
int Application_getTotalMemory(ApplicationProtocol* a) { return a->getTotalMemory(); }
int Application_getAppVersionCode(ApplicationProtocol* a) { return a->getAppVersionCode(); }
const char* Application_GetAppVersionName(ApplicationProtocol* a) { return a->GetAppVersionName(); }
const char* Application_getDeviceID(ApplicationProtocol* a) { return a->getDeviceID(); }
const char* Application_getClipboardText(ApplicationProtocol* a) { return a->getClipboardText(); }
void Application_setClipboardText(ApplicationProtocol* a, std::string text) { a->setClipboardText(text.c_str()); }

// Always 1. It was written from getDeviceID's binding and still names it in its texts.
int Application_getNetworkType(lua_State* L) {
    const BindingInfo* info = internBinding("getDeviceID", nullptr, "lua_uiLayer_Application_", "ui.Application");
    detail::checkSelf<ApplicationProtocol>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        logWrongArgs(info->method, argc, 0);
        return bindingFerror(L, info->binding);
    }
    lua_pushinteger(L, 1);
    return 1;
}

e2d::SimpleAudioEngine* Audio_getInstance() { return e2d::SimpleAudioEngine::getInstance(); }

}  // namespace

void registerUiLayerApplication(lua_State* L) {
    registerClass(L, {"Application", "ui.Application", "", "lua_uiLayer_Application_", nullptr, nullptr},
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
                      {"getNetworkType", Application_getNetworkType},
                  });

    registerClass(L, {"SimpleAudioEngine", "ui.SimpleAudioEngine", "", "lua_uiLayer_SimpleAudioEngine_", nullptr, nullptr},
                  {
                      {"getInstance", classFn<&Audio_getInstance>},
                      {"pauseBackgroundMusic", method<&e2d::SimpleAudioEngine::pauseBackgroundMusic>},
                      {"resumeBackgroundMusic", method<&e2d::SimpleAudioEngine::resumeBackgroundMusic>},
                  });
}

}  // namespace zvb
