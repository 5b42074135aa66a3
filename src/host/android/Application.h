#pragma once
// The 2D engine's application on the 3D runtime's Android player: the one application object
// (the game's host derives from it), answering the engine's queries through the player layer
// and the Java helper instead of a 2D activity of its own. Render thread only.
#include <string>

#include "platform/engine2d/app/ApplicationProtocol.h"

namespace e2d {

class Application : public ApplicationProtocol {
public:
    // Registers this object as the one application; a second one is reported by the
    // engine's assertion and takes the place of the first.
    Application();
    ~Application() override;
    // The one application (asserting when there is none).
    static Application* getInstance();

    // Stores the runtime's time since start-up, then runs the launch: -1 when the launch
    // returned true, else 0.
    int run();
    double getStartTime() const { return m_startTime; }

    void setAnimationInterval(float interval) override { m_animationInterval = interval; }
    float getAnimationInterval() const { return m_animationInterval; }

    // The table of languageFromCode over the system's language code.
    LanguageType getCurrentLanguage() override;
    // The system's language code cut to its first two characters ("" until the runtime
    // knows one).
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override { return Platform::OS_ANDROID; }

    const char* GetAppVersionName() override;
    int getAppVersionCode() override;
    // The runtime's device identifier, at most 63 characters, kept once known.
    const char* getDeviceID() override;
    int getTotalMemory() override;
    const char* getClipboardText() override { return nullptr; }
    void setClipboardText(const char*) override {}
    void jumpToURL(const char* url) override;
    void applicationScreenSizeChanged(int, int) override {}

    static constexpr std::size_t kMaxDeviceIdLength = 63;

private:
    double m_startTime = 0.0;
    float m_animationInterval = 1.0f / 60.0f;
    std::string m_languageCode;
    std::string m_deviceID;
};

// "en" 0, "zh" 1, "fr" 2, "it" 3, "de" 4, "es" 5, "nl" 6, "ru" 7, "ko" 8, "ja" 9, "hu" 10,
// "pt" 11, "ar" 12, "nb" 13, "pl" 14; anything else (null too) is English.
LanguageType languageFromCode(const char* code);

}  // namespace e2d
