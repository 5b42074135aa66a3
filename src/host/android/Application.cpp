/*
 * Answers the 2D engine's questions about language, version, device and memory from the runtime's
 * bridges and the player layer, and sends links to the Java helper. The constructor registers the
 * object both here and with the engine; run() then notes the start time and launches. Language
 * code and device identifier are asked for until non-empty, then kept.
 */
#include "host/android/Application.h"

#include <cstring>

#include "host/android/PlayerLayerHelpers.h"
#include "host/android/UiLayerHelperJni.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/engine2d/base/DebugLog.h"

namespace e2d {
namespace {

Application* s_application = nullptr;

}  // namespace

Application::Application() {
    E2D_ASSERT(!s_application, "Application: a second application object");
    s_application = this;
    setRunningApplication(this);
}

Application::~Application() {
    // Each registration is withdrawn only while it still points here, so destroying an older
    // object leaves a newer one registered.
    if (s_application == this) s_application = nullptr;
    if (getRunningApplication() == this) setRunningApplication(nullptr);
}

Application* Application::getInstance() {
    E2D_ASSERT(s_application, "Application: there is no application object");
    return s_application;
}

int Application::run() {
    m_startTime = rt::GetTimeSinceStartup();
    return applicationDidFinishLaunching() ? -1 : 0;
}

LanguageType languageFromCode(const char* code) {
    static const char* const kCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru",
                                         "ko", "ja", "hu", "pt", "ar", "nb", "pl"};
    if (!code) return LanguageType::ENGLISH;
    // The index is cast to the enum value, so the table's order must follow LanguageType: "ko" at
    // index 8 gives value 8.
    for (std::size_t i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i)
        if (std::strcmp(code, kCodes[i]) == 0) return static_cast<LanguageType>(i);
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() { return languageFromCode(getCurrentLanguageCode()); }

const char* Application::getCurrentLanguageCode() {
    // A longer code such as "zh-CN" becomes "zh", which the table can match.
    if (m_languageCode.empty()) m_languageCode = rt::GetSystemLanguageCode().substr(0, 2);
    return m_languageCode.c_str();
}

const char* Application::GetAppVersionName() { return GetPackageVersionName(); }

int Application::getAppVersionCode() { return GetPackageVersionCode(); }

const char* Application::getDeviceID() {
    if (m_deviceID.empty()) m_deviceID = rt::GetDeviceUniqueIdentifier().substr(0, kMaxDeviceIdLength);
    return m_deviceID.c_str();
}

int Application::getTotalMemory() { return rt::GetPhysicalMemoryMB(); }

void Application::jumpToURL(const char* url) { jumpToURLJNI(url); }

}  // namespace e2d
