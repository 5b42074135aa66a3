#pragma once
// The 2D engine's application interface: what the engine asks of the one application object
// of a platform (launch, background, foreground, language, platform, device queries). A
// platform's application derives from it and registers itself as the one instance; the game's
// host derives from that.
namespace e2d {

// Values of the current-language query.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
};

// Values of the target-platform query.
enum class Platform {
    OS_WINDOWS = 0,
    OS_LINUX = 1,
    OS_MAC = 2,
    OS_ANDROID = 3,
    OS_IPHONE = 4,
    OS_IPAD = 5,
};

class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol() {}

    // The game's set-up once the engine runs; true when it went well.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    virtual void setAnimationInterval(float interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual void onEnd() {}

    // Version, device and clipboard queries; a platform answers what it can.
    virtual const char* GetAppVersionName() { return nullptr; }
    virtual int getAppVersionCode() { return 1; }
    virtual const char* getDeviceID() { return nullptr; }
    virtual int getTotalMemory() { return 1000; }
    virtual const char* getClipboardText() { return ""; }
    virtual void setClipboardText(const char* /*text*/) {}

    virtual void applicationScreenSizeChanged(int /*width*/, int /*height*/) {}
    virtual void jumpToURL(const char* url) = 0;
};

// The one application object as the engine's own classes reach it (the director hands it the
// animation interval): the platform's application registers itself here while it lives.
ApplicationProtocol* getRunningApplication();
void setRunningApplication(ApplicationProtocol* application);

}  // namespace e2d
