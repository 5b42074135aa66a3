// The 2D application, device and player-layer helpers on the player: the language table, the
// queries answered through the runtime's Java bridges, the one-application rule, the run.
#include "host/android/Application.h"

#include <gtest/gtest.h>

#include "host/android/Device.h"
#include "host/android/PlayerLayerHelpers.h"
#include "platform/android/AndroidLog.h"
#include "platform/android/PlayerJavaBridges.h"
#include "support/JavaWorldFixture.h"

namespace {

// Checks the application class, the path helpers and the device class by changing the Java answers
// the runtime hands out and watching what the getters return. A test edits those answers through
// setInfo, calls a getter, often edits them again and calls once more, so a kept value and one
// asked anew give different results. Bridge query counts back this up where the result alone would
// not show it. The answers, log and DPI are shared by the whole process, so SetUp resets them
// before each test. TestApp supplies the launch callback, with a result the test picks and a count
// of its calls.
class TestApp : public e2d::Application {
public:
    bool launchResult = true;
    int launches = 0;
    bool applicationDidFinishLaunching() override {
        ++launches;
        return launchResult;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class ApplicationTest : public ::testing::Test {
protected:
    // The DPI is read once and then kept, so without its reset a value from an earlier test would
    // answer here. The log is cleared last, which leaves only lines written by the test itself.
    void SetUp() override {
        android::setLogEcho(false);
        rt::ResetPlayerJavaInfo();
        ResetPlayerLayerHelpers();
        e2d::Device::resetDPI();
        android::clearLog();
    }
    void TearDown() override { rt::ResetPlayerJavaInfo(); }
    // Reads, changes and writes back the whole record, so fields set by an earlier call survive.
    // The bridge query counts survive too, and the tests count across several calls.
    void setInfo(const std::function<void(rt::PlayerJavaInfo&)>& change) {
        rt::PlayerJavaInfo info = rt::GetPlayerJavaInfo();
        change(info);
        rt::SetPlayerJavaInfo(info);
    }
};

TEST(LanguageTable, EveryCodeAndTheRest) {
    const char* codes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja", "hu", "pt", "ar", "nb", "pl"};
    // The position in the list is the expected enum value: "en" is 0, "it" is 3, "pt" is 11 and
    // "pl" is 14. Reordering the enum breaks this.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(i, static_cast<int>(e2d::languageFromCode(codes[i]))) << codes[i];
    // Matching is exact and case-sensitive on the whole code, so "EN", "pt_BR" and the lone "e"
    // fall to English like unknown ones.
    for (const char* other : {"sv", "", "EN", "pt_BR", "zz", "e"})
        EXPECT_EQ(e2d::LanguageType::ENGLISH, e2d::languageFromCode(other)) << other;
    EXPECT_EQ(e2d::LanguageType::ENGLISH, e2d::languageFromCode(nullptr));
}

TEST_F(ApplicationTest, LanguageFromTheSystemCodeCutToTwoCharacters) {
    TestApp app;
    // Unknown at first: English, and asked again later.
    EXPECT_STREQ("", app.getCurrentLanguageCode());
    EXPECT_EQ(e2d::LanguageType::ENGLISH, app.getCurrentLanguage());
    // The table has no entry for "pt_BR", so Portuguese comes out only because the code is cut to
    // "pt" before the lookup.
    setInfo([](rt::PlayerJavaInfo& i) { i.systemLanguageCode = "pt_BR"; });
    EXPECT_STREQ("pt", app.getCurrentLanguageCode());
    EXPECT_EQ(e2d::LanguageType::PORTUGUESE, app.getCurrentLanguage());
    EXPECT_EQ(11, static_cast<int>(app.getCurrentLanguage()));
    setInfo([](rt::PlayerJavaInfo& i) { i.systemLanguageCode = "sv"; });
    EXPECT_STREQ("pt", app.getCurrentLanguageCode()) << "kept once known";
    EXPECT_EQ(3, static_cast<int>(app.getTargetPlatform()));
}

TEST_F(ApplicationTest, SwedishIsEnglish) {
    setInfo([](rt::PlayerJavaInfo& i) { i.systemLanguageCode = "sv"; });
    TestApp app;
    EXPECT_EQ(0, static_cast<int>(app.getCurrentLanguage()));
}

TEST_F(ApplicationTest, QueriesThroughThePlayerLayer) {
    setInfo([](rt::PlayerJavaInfo& i) {
        i.versionCode = 12;
        i.versionName = "2.3.4";
        i.physicalMemoryMB = 3072;
        // 84 characters go in and 63 come out, so the end of the string, "tail" included, is
        // dropped.
        i.deviceUniqueIdentifier = std::string(80, 'd') + "tail";
    });
    TestApp app;
    EXPECT_EQ(12, app.getAppVersionCode());
    setInfo([](rt::PlayerJavaInfo& i) {
        i.versionCode = 13;
        i.versionName = "9.9";
    });
    EXPECT_EQ(13, app.getAppVersionCode()) << "asked anew each time";
    EXPECT_EQ(2, rt::JavaBridgeQueryCount("GetVersionCode"));
    // This is the first time the name is asked for, so "2.3.4" was never read and "9.9" is the
    // value that sticks.
    EXPECT_STREQ("9.9", app.GetAppVersionName());
    setInfo([](rt::PlayerJavaInfo& i) { i.versionName = "10.0"; });
    EXPECT_STREQ("9.9", app.GetAppVersionName()) << "kept once known";
    EXPECT_EQ(1, rt::JavaBridgeQueryCount("GetVersionName"));
    EXPECT_EQ(3072, app.getTotalMemory());
    // The device identifier is copied with its bound.
    EXPECT_EQ(std::string(63, 'd'), app.getDeviceID());
    // This fixture starts no Java world. The clipboard then answers null here, while the bare
    // interface below answers an empty string.
    EXPECT_EQ(nullptr, app.getClipboardText());
    app.setClipboardText("ignored");
}

TEST_F(ApplicationTest, TheInterfaceDefaults) {
    // Bare leaves the five queries checked below alone, so their results are the interface's own
    // defaults.
    struct Bare : e2d::ApplicationProtocol {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
        void setAnimationInterval(float) override {}
        e2d::LanguageType getCurrentLanguage() override { return e2d::LanguageType::ENGLISH; }
        const char* getCurrentLanguageCode() override { return "en"; }
        e2d::Platform getTargetPlatform() override { return e2d::Platform::OS_LINUX; }
        void jumpToURL(const char*) override {}
    } bare;
    EXPECT_EQ(nullptr, bare.GetAppVersionName());
    EXPECT_EQ(1, bare.getAppVersionCode());
    EXPECT_EQ(nullptr, bare.getDeviceID());
    EXPECT_EQ(1000, bare.getTotalMemory());
    EXPECT_STREQ("", bare.getClipboardText());
}

TEST_F(ApplicationTest, OneApplicationAndItsRun) {
    {
        TestApp first;
        EXPECT_EQ(&first, e2d::Application::getInstance());
        TestApp second;  // reported, and takes the place of the first
        EXPECT_TRUE(android::logContains("function:Application"));
        EXPECT_EQ(&second, e2d::Application::getInstance());
    }
    android::clearLog();
    // The call itself writes the log line checked next, so it must come after the clear. Null here
    // also shows that the destroyed applications are no longer registered.
    EXPECT_EQ(nullptr, e2d::Application::getInstance());
    EXPECT_TRUE(android::logContains("there is no application object"));

    setInfo([](rt::PlayerJavaInfo& i) { i.timeSinceStartup = 2.5; });
    TestApp app;
    // A launch that returns true makes run give -1, and one that returns false makes it give 0.
    // Both runs reach the callback, hence two launches.
    EXPECT_EQ(-1, app.run());
    EXPECT_EQ(2.5, app.getStartTime());
    app.launchResult = false;
    EXPECT_EQ(0, app.run());
    EXPECT_EQ(2, app.launches);
    app.setAnimationInterval(0.5f);
    EXPECT_EQ(0.5f, app.getAnimationInterval());
}

TEST_F(ApplicationTest, PlayerLayerPaths) {
    setInfo([](rt::PlayerJavaInfo& i) {
        i.contextIsActivity = false;
        i.filesDir = "/data/files";
        i.externalStorageDir = "/sdcard";
        i.packageName = "com.zorvane.game";
    });
    EXPECT_EQ("", GetWritablePath());
    setInfo([](rt::PlayerJavaInfo& i) { i.contextIsActivity = true; });
    // The empty answer from before was not kept. The helper also adds the closing slash to the
    // files folder.
    EXPECT_EQ("/data/files/", GetWritablePath());
    EXPECT_EQ("/sdcard/Android/data/com.zorvane.game/", GetCachesDir());
    setInfo([](rt::PlayerJavaInfo& i) { i.externalStorageDir.clear(); });
    // An empty storage folder gives an empty path and not "/Android/data/...". The earlier good
    // answer is not reused.
    EXPECT_EQ("", GetCachesDir());
}

TEST_F(ApplicationTest, DeviceDpiAndAccelerometer) {
    setInfo([](rt::PlayerJavaInfo& i) { i.defaultDisplayDensity = 320.9f; });
    // The density is cut to a whole number, not rounded: 320.9 gives 320.
    EXPECT_EQ(320, e2d::Device::getDPI());
    setInfo([](rt::PlayerJavaInfo& i) { i.defaultDisplayDensity = 480.0f; });
    EXPECT_EQ(320, e2d::Device::getDPI()) << "read once";
    EXPECT_EQ(1, rt::JavaBridgeQueryCount("GetDefaultDisplayDensity"));

    e2d::Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(rt::IsNativeSensorEnabled(rt::kSensorAccelerometer));
    e2d::Device::setAccelerometerInterval(1.0f / 50.0f);
    // The interval is in seconds and the sensor rate in microseconds: 1/50 s is 20000.
    EXPECT_EQ(20000, rt::GetNativeSensorEventRate(rt::kSensorAccelerometer));
    e2d::Device::setAccelerometerInterval(-1.0f);
    EXPECT_EQ(20000, rt::GetNativeSensorEventRate(rt::kSensorAccelerometer)) << "no meaning as a rate";
    e2d::Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(rt::IsNativeSensorEnabled(rt::kSensorAccelerometer));
}

// jumpToURL goes through the Java helper class, so this test needs the fixture with a Java world,
// which ApplicationTest does without.
class ApplicationJavaTest : public jnitest::JavaWorldTest {};

TEST_F(ApplicationJavaTest, JumpToUrlGoesToTheJavaHelper) {
    TestApp app;
    app.jumpToURL("https://example.org/");
    EXPECT_EQ(std::vector<std::string>{"jumpToURL(https://example.org/)"}, world->uiLayerHelper().calls());
}

}  // namespace
