// The image picker: the Java side's photo and camera calls, the saved-image notice from
// another Java thread handed to the render thread, downloads and uploads against local
// servers on 127.0.0.1 (TLS with a CA made for the run), local saves, the picture names it
// refuses, and a Lua listener's handle.
// test-labels: tsan
#include "host/android/ImagePicker.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/network/HttpClient.h"
#include "platform/engine2d/network/HttpRequest.h"
#include "script/registry/ToluaFix.h"
#include "support/HttpTestServers.h"
#include "support/JavaWorldFixture.h"
#include "support/LuaStackFixture.h"
#include "support/TestFiles.h"

namespace {

// Drives the picker against real local servers and a fake Java world, and compares what it tells
// its listener, kept as (kind, text) pairs. The servers start once and are shared, while the
// folder, the picker and the reports are new for each test. Downloads and saved-image notices come
// back through the director's frames, so those tests step frames before they look; an upload or a
// save is finished when its call returns. The kinds are 1 for a saved image, 2 for an upload's
// answer, 3 for a picture download and 4 for a file download. A second fixture uses a Lua state to
// follow the listener's handle.
typedef std::vector<std::pair<int, std::string>> Reports;

// The director with its view: the event dispatcher works from then on.
void makeDirectorWithView() {
    e2d::GLView* view = e2d::GLView::create("game");
    view->setFrameSize(800, 480);
    e2d::Director::getInstance()->setOpenGLView(view);
}

// The picker goes first, while the client and the director it works with still exist. The pending
// functions are cleared after the client is gone, so nothing queued up to then runs in the next
// test's frames.
void tearDownPickerWorld() {
    ImagePicker::destoryInstance();
    e2d::network::HttpClient::destroyInstance();
    e2d::Scheduler::clearPendingFunctions();
    e2d::Director::destroyInstance();
    e2d::FileUtils::destroyInstance();
}

// The listener set in SetUp captures this fixture, so the picker must be destroyed before the
// fixture is; TearDown sees to that even when a test has already destroyed it.
class ImagePickerTest : public jnitest::JavaWorldTest {
protected:
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        python = new zvtest::PythonHttpTestServer();
        ASSERT_TRUE(python->start(zvtest::httpTestServerScript()));
        nginx = new zvtest::NginxTestServer();
        ASSERT_TRUE(nginx->start());
        // These 4000 bytes are what the TLS test expects both in the saved picture and in the
        // server's access log.
        nginx->serve("face.png", zvtest::patternBytes(4000));
    }
    // Also runs when a server failed to start; a pointer that was never set is still null, and
    // deleting null does nothing.
    static void TearDownTestSuite() {
        delete nginx;
        delete python;
    }
    void SetUp() override {
        jnitest::JavaWorldTest::SetUp();
        // Set before the picker is made. The trailing slash makes the path a plain prefix, so
        // pictures land in the head folder directly under the test's own directory.
        e2d::FileUtils::getInstance()->setWritablePath(dir.path() + "/");
        makeDirectorWithView();
        picker = ImagePicker::getInstance();
        picker->setListener([this](int kind, const std::string& text) { reports.emplace_back(kind, text); });
    }
    void TearDown() override {
        // Runs before the base class takes the Java world down, so the picker never outlives it.
        tearDownPickerWorld();
        jnitest::JavaWorldTest::TearDown();
    }

    // Render frames until `count` reports arrived (or 5 s went by); then one more frame, so a
    // second report would show.
    void framesUntilReports(std::size_t count) {
        // The count is the total since the test began, not the number of new reports: after one
        // report, waiting for the next means passing 2. Running out of time is not an error here;
        // the caller's own check of the reports then fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (reports.size() < count && std::chrono::steady_clock::now() < end) {
            e2d::Director::getInstance()->stepFrame(0.016f);
            // The pause keeps the wait from spinning: at most about 200 frames a second, or 1000
            // in the 5 seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        e2d::Director::getInstance()->stepFrame(0.016f);
    }
    // Frames until every answer the client owed has come back (or 5 s): a request queued
    // behind them is answered after them.
    void framesUntilAnswered() {
        // For tests that expect no report, where there is no count to wait for. It relies on the
        // client answering requests in the order they were sent.
        bool answered = false;
        e2d::network::HttpRequest* last = new e2d::network::HttpRequest();
        last->setUrl(python->url("/norange/1"));
        last->setRequestType(e2d::network::HttpRequest::Type::GET);
        last->setResponseCallback([&answered](e2d::network::HttpClient*, e2d::network::HttpResponse*) {
            answered = true;
        });
        e2d::network::HttpClient::getInstance()->send(last);
        // Gives up only the reference that new made; the answer comes later, so the client has to
        // hold its own until then.
        last->release();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!answered && std::chrono::steady_clock::now() < end) {
            e2d::Director::getInstance()->stepFrame(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(answered);
    }
    std::string picture(const std::string& name) const { return dir.path() + "/head/" + name; }

    static zvtest::PythonHttpTestServer* python;
    static zvtest::NginxTestServer* nginx;
    // Each test runs on a new fixture object, so each one gets an empty folder and files from one
    // test cannot satisfy another.
    testfiles::TempDir dir;
    ImagePicker* picker = nullptr;
    Reports reports;
};

zvtest::PythonHttpTestServer* ImagePickerTest::python = nullptr;
zvtest::NginxTestServer* ImagePickerTest::nginx = nullptr;

TEST_F(ImagePickerTest, PhotoAndCameraCallTheJavaClass) {
    picker->openPhoto();
    picker->openCamera();
    EXPECT_EQ((std::vector<std::string>{"openPhoto()", "openCamera()"}), world->imagePicker().log().calls());
    // With openPhoto taken off the fake class the method lookup fails: the call count stays at 1
    // and the failure shows up in the log, while the test carries on.
    ASSERT_TRUE(world->imagePicker().remove("openPhoto"));
    picker->openPhoto();
    EXPECT_EQ(1, world->imagePicker().log().count("openPhoto"));
    EXPECT_TRUE(android::logContains("Failed to find static method id of com/brookfen/wqm/ImagePicker.openPhoto()V"));
}

TEST_F(ImagePickerTest, ASavedImageFromAnotherThreadReachesTheListenerOnTheNextFrame) {
    e2d::Director::getInstance()->stepFrame(0.016f);
    auto notify = [this](const std::string& path) {
        std::thread javaThread([this, path] {
            // A JNIEnv belongs to one thread, so this thread has to attach and use its own instead
            // of the fixture's.
            JNIEnv* threadEnv = nullptr;
            ASSERT_EQ(JNI_OK, world->javaVM()->AttachCurrentThread(&threadEnv, nullptr));
            {
                // The inner block ends the frame before the detach, because threadEnv is no longer
                // valid after it.
                fakejvm::JavaFrame frame(threadEnv);
                jclass cls = threadEnv->FindClass(javaside::ImagePickerFake::kClassName);
                jstring p = threadEnv->NewStringUTF(path.c_str());
                Java_com_brookfen_wqm_ImagePicker_onImageSaved(threadEnv, cls, p);
            }
            world->javaVM()->DetachCurrentThread();
        });
        // Once joined, the native call has returned. An empty report list straight after notify
        // therefore proves that the listener was not called on the Java thread, and not merely
        // that it was slow.
        javaThread.join();
    };
    notify("/sdcard/DCIM/p.png");
    EXPECT_TRUE(reports.empty()) << "nothing runs on the Java thread";
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_EQ((Reports{{1, "/sdcard/DCIM/p.png"}}), reports);
    // A further frame shows that the notice was taken off the queue and is not delivered twice.
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_EQ(1u, reports.size());

    // Without a listener the notice is dropped; a listener set later hears only what follows.
    picker->removeListener();
    notify("/sdcard/DCIM/q.png");
    // This frame has to pass while no listener is set; otherwise the notice for q.png could still
    // be waiting when the next listener arrives.
    e2d::Director::getInstance()->stepFrame(0.016f);
    picker->setListener([this](int kind, const std::string& text) { reports.emplace_back(kind, text); });
    notify("/sdcard/DCIM/r.png");
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_EQ((Reports{{1, "/sdcard/DCIM/p.png"}, {1, "/sdcard/DCIM/r.png"}}), reports);
}

TEST_F(ImagePickerTest, ADownloadWritesThePictureAndReportsItsPath) {
    // True means only that the request was accepted; success shows later as the file and the
    // report.
    ASSERT_TRUE(picker->download(python->url("/norange/3000"), "face.png"));
    EXPECT_TRUE(testfiles::fileExists(dir.path() + "/head")) << "the folder is made before the request";
    framesUntilReports(1);
    EXPECT_EQ((Reports{{3, picture("face.png")}}), reports);
    EXPECT_EQ(zvtest::patternBytes(3000), testfiles::readFileText(picture("face.png")));

    // A second one replaces the file.
    ASSERT_TRUE(picker->download(python->url("/norange/10"), "face.png"));
    framesUntilReports(2);
    EXPECT_EQ(2u, reports.size());
    // Ten bytes over the earlier 3000: comparing the whole file would show any old tail left
    // behind.
    EXPECT_EQ(zvtest::patternBytes(10), testfiles::readFileText(picture("face.png")));
}

TEST_F(ImagePickerTest, PictureNamesAreOnePathComponent) {
    // The source exists, so a failing save below is due to the name and not to a missing file.
    testfiles::writeFileText(dir.path() + "/source.png", "png bytes");
    for (const char* name : {"", "/", "\\", ".", "..", "../evil.png", "a/b.png", "a\\b.png", "/etc/passwd"}) {
        // Cleared for each name, so that the messages found below belong to this name and not to
        // an earlier one.
        android::clearLog();
        EXPECT_FALSE(picker->download(python->url("/norange/10"), name)) << name;
        EXPECT_TRUE(android::logContains("ImagePicker download: refused the picture name")) << name;
        EXPECT_FALSE(picker->save(dir.path() + "/source.png", name)) << name;
        EXPECT_TRUE(android::logContains("ImagePicker save: refused the picture name")) << name;
    }
    EXPECT_FALSE(testfiles::fileExists(dir.path() + "/head")) << "nothing was made for a refused name";
    EXPECT_FALSE(testfiles::fileExists(dir.path() + "/evil.png"));
    // Dots are refused only when they are the whole name, as in "." and "..". Three dots, leading
    // or trailing dots beside a letter, and a single space are ordinary file names.
    for (const char* name : {"a.png", "..a", "a..", "...", " "}) EXPECT_TRUE(ImagePickerProtocol::isPictureName(name)) << name;
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_EQ(0u, e2d::Scheduler::pendingFunctionCount());
    // Peeking does not create the client, so null here means the refusal came before the client
    // was even needed.
    EXPECT_EQ(nullptr, e2d::network::HttpClient::peekInstance()) << "no request went out";
    EXPECT_TRUE(reports.empty());
}

TEST_F(ImagePickerTest, AFailedDownloadWritesNothingAndReportsNothing) {
    ASSERT_TRUE(picker->download(python->url("/status/404"), "missing.png"));
    framesUntilAnswered();
    EXPECT_TRUE(android::logContains("error HTTP status 404"));
    // Nothing is expected to listen on this port, so the connection itself fails, unlike the 404
    // above, where a server did answer.
    ASSERT_TRUE(picker->download("http://127.0.0.1:" + std::to_string(zvtest::kernelChosenPort()) + "/x", "x.png"));
    framesUntilAnswered();
    EXPECT_TRUE(android::logContains("error Failed to connect"));
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(testfiles::fileExists(picture("missing.png")));
    EXPECT_FALSE(testfiles::fileExists(picture("x.png")));
}

TEST_F(ImagePickerTest, ADownloadFinishingAfterTheListenerWentCallsNothing) {
    ASSERT_TRUE(picker->download(python->url("/norange/100"), "late.png"));
    picker->removeListener();
    framesUntilAnswered();
    // Without a listener the picture is still written; only the report is lost. With the picker
    // gone, further down, the file is not written either.
    EXPECT_TRUE(testfiles::fileExists(picture("late.png")));
    EXPECT_TRUE(reports.empty());

    // The picker itself gone before the answer: the answer finds nobody (and touches nothing).
    picker->setListener([this](int kind, const std::string& text) { reports.emplace_back(kind, text); });
    ASSERT_TRUE(picker->download(python->url("/norange/100"), "orphan.png"));
    // The fixture's picker pointer is dead from here on and must not be used again in this test.
    ImagePicker::destoryInstance();
    framesUntilAnswered();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(testfiles::fileExists(picture("orphan.png")));
}

TEST_F(ImagePickerTest, DownloadFileMakesTheFoldersAndReportsKindFour) {
    const std::string target = dir.path() + "/cache/deep/file.bin";
    ASSERT_TRUE(picker->downloadFile(python->url("/norange/500"), target));
    framesUntilReports(1);
    EXPECT_EQ((Reports{{4, target}}), reports);
    EXPECT_EQ(zvtest::patternBytes(500), testfiles::readFileText(target));

    // A failure leaves no trace.
    const std::string other = dir.path() + "/other/file.bin";
    // Here the folder is made only once the answer is good, so a 500 leaves no "other" folder. The
    // picture download differs: its folder exists before the request goes out.
    ASSERT_TRUE(picker->downloadFile(python->url("/status/500"), other));
    framesUntilAnswered();
    EXPECT_FALSE(testfiles::fileExists(dir.path() + "/other"));
    EXPECT_EQ(1u, reports.size());
    // An empty target and one ending in a slash name no file, so both are refused at the call.
    EXPECT_FALSE(picker->downloadFile(python->url("/norange/1"), ""));
    EXPECT_FALSE(picker->downloadFile(python->url("/norange/1"), dir.path() + "/folder/"));
}

TEST_F(ImagePickerTest, AnUploadReportsTheWholeAnswerOnce) {
    const std::string photo = dir.write("photo.png", zvtest::patternBytes(7000));
    ASSERT_TRUE(picker->upload(python->url("/form?pieces=3"), photo));
    // No frame is stepped before this check: the upload blocks until the answer is complete and
    // reports from within the call.
    ASSERT_EQ(1u, reports.size()) << "the answer came in three pieces, the report once";
    EXPECT_EQ(2, reports[0].first);
    const std::string& answer = reports[0].second;
    // Position 0 means the report starts with the answer's first line; together with the check of
    // the tail below, this shows that neither the first nor the last piece was lost.
    EXPECT_EQ(0u, answer.find("method POST\n")) << answer;
    const std::string part = "part name=image filename=photo.png type=multipart/form-data size=7000 md5=" +
                             zvtest::md5sumOf(photo) + " text=-\n";
    ASSERT_GE(answer.size(), part.size());
    EXPECT_EQ(part, answer.substr(answer.size() - part.size())) << "the answer's end is there";

    // A missing file and a folder both fail at the call, and neither adds a report.
    EXPECT_FALSE(picker->upload(python->url("/form"), dir.path() + "/none.png"));
    EXPECT_FALSE(picker->upload(python->url("/form"), dir.path()));
    // A transfer that fails is not reported either.
    EXPECT_FALSE(picker->upload("http://127.0.0.1:" + std::to_string(zvtest::kernelChosenPort()) + "/form", photo));
    EXPECT_EQ(1u, reports.size());
}

TEST_F(ImagePickerTest, TlsVerifiesAgainstTheRunsCa) {
    // Without the CA the server's certificate is not trusted: nothing is written.
    ASSERT_TRUE(picker->download(nginx->httpsUrl("face.png"), "untrusted.png"));
    framesUntilAnswered();
    EXPECT_TRUE(android::logContains("error SSL certificate problem")) << "the TLS failure is logged";
    EXPECT_FALSE(testfiles::fileExists(picture("untrusted.png")));
    const std::string photo = dir.write("photo.png", "abc");
    EXPECT_FALSE(picker->upload(nginx->httpsUrl("upload"), photo));
    EXPECT_TRUE(reports.empty());

    // The CA is set on the client that has just failed, and it counts from the next request on.
    // The same picture then arrives with all its 4000 bytes.
    e2d::network::HttpClient::getInstance()->setSSLVerification(nginx->caFile());
    ASSERT_TRUE(picker->download(nginx->httpsUrl("face.png"), "trusted.png"));
    framesUntilReports(1);
    EXPECT_EQ((Reports{{3, picture("trusted.png")}}), reports);
    EXPECT_EQ(zvtest::patternBytes(4000), testfiles::readFileText(picture("trusted.png")));
    // Waited for rather than read once, since the server may write its log line after the client
    // already has the body.
    EXPECT_TRUE(nginx->waitForAccessLine("GET /face.png 200 range=- bytes=4000"));
}

TEST_F(ImagePickerTest, SaveCopiesTheSourceIntoThePictureFolder) {
    const std::string source = dir.write("camera/shot.jpg", "jpeg bytes \x01\x02");
    EXPECT_TRUE(picker->save(source, "shot.jpg"));
    EXPECT_EQ("jpeg bytes \x01\x02", testfiles::readFileText(picture("shot.jpg")));
    // A missing source fails the save and must not leave an empty picture behind.
    EXPECT_FALSE(picker->save(dir.path() + "/camera/none.jpg", "none.jpg"));
    EXPECT_FALSE(testfiles::fileExists(picture("none.jpg")));
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_TRUE(reports.empty()) << "a save reports nothing";
}

// The Lua listener: (kind, text) in a real main state, and the handle let go with the
// listener.
class ImagePickerLuaTest : public zvtest::LuaStackTest {
protected:
    void SetUp() override {
        zvtest::LuaStackTest::SetUp();
        makeDirectorWithView();
    }
    void TearDown() override {
        // The picker goes while the Lua state is still open, because letting go of its listener
        // releases a handle in that state.
        tearDownPickerWorld();
        zvtest::LuaStackTest::TearDown();
    }
    // Each call makes a new handle, even for the same function, so first, second and third can be
    // released one by one.
    int handle() {
        lua_getglobal(L, "onPick");
        int h = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_pop(L, 1);
        return h;
    }
    bool lives(int h) {
        // Pushes one value, the function or something else for a released handle, so a single pop
        // balances the stack in both cases.
        toluafix_get_function_by_refid(L, h);
        bool alive = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return alive;
    }
    void notice(const char* path) {
        // Raises the event directly on the dispatcher, without the thread hand-over. The cast is
        // needed because the event's data pointer is not const.
        e2d::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ImagePickerProtocol::kEventName,
                                                                                const_cast<char*>(path));
    }
};

TEST_F(ImagePickerLuaTest, TheListenersHandleGoesWhenReplacedOrRemoved) {
    ASSERT_EQ("", run("picks = {}\n"
                      "function onPick(kind, path) picks[#picks + 1] = type(kind) .. ' ' .. kind .. ' ' .. path end"));
    ImagePicker* picker = ImagePicker::getInstance();
    const int first = handle(), second = handle(), third = handle();
    picker->setLuaListener(first);
    // The listener writes down the type too, so the kind must reach Lua as a number: "number 1
    // /a.png".
    notice("/a.png");
    EXPECT_EQ("number 1 /a.png", eval("table.concat(picks, ',')"));
    EXPECT_EQ(0, lua_gettop(L)) << "the stack is left empty";
    picker->setLuaListener(second);
    EXPECT_FALSE(lives(first));
    EXPECT_TRUE(lives(second));
    notice("/b.png");
    picker->removeListener();
    EXPECT_FALSE(lives(second));
    // Sent with no listener set, so the final list holds /a.png and /b.png but not /c.png.
    notice("/c.png");
    picker->setLuaListener(third);
    ImagePicker::destoryInstance();
    EXPECT_FALSE(lives(third));
    EXPECT_EQ("number 1 /a.png,number 1 /b.png", eval("table.concat(picks, ',')"));
}

}  // namespace
