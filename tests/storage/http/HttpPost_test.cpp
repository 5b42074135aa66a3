// test-labels: tsan
// Form posts through the resource service's task thread (HttpTask) and the synchronous
// upload (HttpUpLoad), against the Python form endpoint that reports the parts it got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "storage/http/HttpTask.h"
#include "storage/http/HttpUpLoad.h"
#include "storage/res/ResService.h"
#include "support/HttpTestServers.h"
#include "support/ResTestFiles.h"

namespace {

using zvtest::NginxTestServer;
using zvtest::PythonHttpTestServer;

// Stands in for the script side: records each handler call and release.
struct HandlerCall {
    int handler;
    bool success;
    std::string text;
    bool zeroAfter;
};
// Kept at file level because the handler functions get no user pointer; SetUp empties both lists
// before each test.
std::vector<HandlerCall> s_calls;
std::vector<int> s_released;

// The text is built from pointer and size, so zero bytes inside the answer survive. text[size] is
// read as well, which requires a readable byte after the answer, even after an empty one.
void callHandler(int handler, bool success, const char* text, std::size_t size) {
    s_calls.push_back(HandlerCall{handler, success, std::string(text, size), text[size] == 0});
}
void releaseHandler(int handler) { s_released.push_back(handler); }

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

class HttpPostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        nginx = new NginxTestServer();
        ASSERT_TRUE(nginx->start());
        python = new PythonHttpTestServer();
        ASSERT_TRUE(python->start(zvtest::httpTestServerScript()));
        nginx->serve("small.bin", "small body");
        HttpTask::SetLuaHandlerFuncs(&callHandler, &releaseHandler);
    }
    static void TearDownTestSuite() {
        HttpTask::SetLuaHandlerFuncs(nullptr, nullptr);
        delete python;
        delete nginx;
    }
    void SetUp() override {
        android::clearLog();
        s_calls.clear();
        s_released.clear();
        // The service is not started here: one test needs a post that is freed unrun, so the tests
        // that need the task thread call Start() themselves.
        service = ResService::getInstance();
    }
    void TearDown() override {
        ResService::destroyInstance();
        e2d::FileUtils::destroyInstance();
        e2d::Director::destroyInstance();
    }

    // Posts and steps frames until the handler was released (the task is gone then).
    void post(const std::string& url, const std::map<std::string, std::string>& fields,
              const std::map<int, std::string>& options, int handler) {
        // Taken before the post, since releases of earlier posts in the same test stay in the
        // list.
        std::size_t before = s_released.size();
        service->postHttpTask(url.c_str(), fields, options, handler, 2000, 10000);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s_released.size() == before && std::chrono::steady_clock::now() < end) {
            service->update(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // An ASSERT in this helper leaves only the helper, so callers check the size of s_calls
        // themselves before reading its first element.
        ASSERT_GT(s_released.size(), before) << url;
    }

    static NginxTestServer* nginx;
    static PythonHttpTestServer* python;
    restest::TempDir dir;
    ResService* service = nullptr;
};

NginxTestServer* HttpPostTest::nginx = nullptr;
PythonHttpTestServer* HttpPostTest::python = nullptr;

// The field name decides what a part becomes: file1, fileB and media carry a path and are sent as
// file contents, name and score go as plain text, and DNS_SERVERS is kept out of the form.
TEST_F(HttpPostTest, FieldsBecomeFormPartsAndFileFieldsSendTheirFiles) {
    service->Start();
    std::string a = dir.write("a.bin", zvtest::patternBytes(2000));
    std::string b = dir.write("b.txt", "bee");
    std::string m = dir.write("voice.amr", "#!AMR\n....");
    post(python->url("/form"),
         {{"name", "zorv"}, {"score", "42"}, {"file1", a}, {"fileB", b}, {"media", m}, {"DNS_SERVERS", "127.0.0.1"}},
         {}, 7);
    ASSERT_EQ(1u, s_calls.size());
    const HandlerCall& call = s_calls[0];
    EXPECT_EQ(7, call.handler);
    EXPECT_TRUE(call.success);
    EXPECT_TRUE(call.zeroAfter);
    const std::string& t = call.text;
    EXPECT_TRUE(has(t, "method POST\n")) << t;
    EXPECT_TRUE(has(t, "part name=file1 filename=a.bin type=application/octet-stream size=2000 md5=" +
                           zvtest::md5sumOf(a) + " text=-\n"))
        << t;
    EXPECT_TRUE(has(t, "part name=fileB filename=b.txt type=application/octet-stream size=3 md5=" +
                           zvtest::md5sumOf(b)))
        << t;
    EXPECT_TRUE(has(t, "part name=media filename=voice.amr type=application/octet-stream size=10 ")) << t;
    EXPECT_TRUE(has(t, "part name=name filename=- type=- size=4 ")) << t;
    EXPECT_TRUE(has(t, " text=zorv\n")) << t;
    EXPECT_TRUE(has(t, " text=42\n")) << t;
    EXPECT_FALSE(has(t, "DNS_SERVERS")) << t;
    EXPECT_FALSE(has(t, "header expect:")) << t;
    EXPECT_TRUE(android::logContains("Adding " + a + " to form upload."));
    EXPECT_EQ((std::vector<int>{7}), s_released);
}

TEST_F(HttpPostTest, OptionsReachTheRequestAndTlsVerificationCannotBeTurnedOff) {
    service->Start();
    // Options are keyed by libcurl's option number and their values are text. A value that begins
    // with a digit, "7 agent", must arrive whole and not as the number 7.
    post(python->url("/form"), {{"k", "v"}}, {{10018, "7 agent"}, {10023, "X-Zv: 2"}, {13, "5"}}, 1);
    ASSERT_EQ(1u, s_calls.size());
    EXPECT_TRUE(has(s_calls[0].text, "header user-agent: 7 agent\n")) << s_calls[0].text;
    EXPECT_TRUE(has(s_calls[0].text, "header x-zv: 2\n")) << s_calls[0].text;

    // Without fields the request is a plain GET, which the static server answers.
    struct Case {
        const char* what;
        std::map<int, std::string> options;
        bool success;
    } cases[] = {
        {"test CA", {{10065, nginx->caFile()}}, true},
        {"system CAs only", {}, false},
        {"verification off refused", {{64, "0"}, {81, "0"}}, false},
    };
    int handler = 10;
    for (const Case& c : cases) {
        s_calls.clear();
        post(nginx->httpsUrl("small.bin"), {}, c.options, handler++);
        ASSERT_EQ(1u, s_calls.size()) << c.what;
        // The third case must fail like the second: switching verification off through the options
        // has no effect. Of the three, only the one that names the test CA gets through.
        EXPECT_EQ(c.success, s_calls[0].success) << c.what;
        if (c.success) {
            EXPECT_EQ("small body", s_calls[0].text);
        }
    }
}

TEST_F(HttpPostTest, FailedPostsTellTheHandlerFalse) {
    service->Start();
    post(python->url("/no-form-here"), {{"k", "v"}}, {}, 3);
    ASSERT_EQ(1u, s_calls.size());
    EXPECT_FALSE(s_calls[0].success);
    EXPECT_EQ("no such path\n", s_calls[0].text);  // the server's answer still reaches the script

    s_calls.clear();
    // The field asks for a file that does not exist, so the post fails before there is an answer
    // and the handler gets empty text.
    post(python->url("/form"), {{"file1", dir.path() + "/missing.bin"}}, {}, 4);
    ASSERT_EQ(1u, s_calls.size());
    EXPECT_FALSE(s_calls[0].success);
    EXPECT_EQ("", s_calls[0].text);
    EXPECT_TRUE(android::logContains("error: a file part cannot be read"));

    // Handler 0: nobody to tell or release.
    s_calls.clear();
    // post() cannot be used here, as it waits for a release and handler 0 is not released. The
    // done count is awaited instead, and the one update() after it takes the finished task.
    service->postHttpTask(python->url("/form").c_str(), {{"k", "v"}}, {}, 0, 2000, 10000);
    restest::waitFor([&] { return service->GetDoneTaskCount() == 1; });
    service->update(0.f);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(HttpPostTest, StopReleasesThePostsHandlersWithoutCallingThem) {
    // Never started: the post is freed unrun.
    service->postHttpTask(python->url("/form").c_str(), {{"k", "v"}}, {}, 21, 2000, 10000);
    // A post holds its handler even when it is unrun or interrupted: stopping must release it, or
    // the script's reference would leak, but must not call it.
    ResService::destroyInstance();
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ((std::vector<int>{21}), s_released);

    // Running: a post that would wait 30 s for its answer ends at once.
    service = ResService::getInstance();
    service->Start();
    service->postHttpTask(python->url("/stall/10").c_str(), {}, {}, 22, 2000, 30000);
    // Gives the task thread time to take the post and open the request; without it the stop could
    // meet a task that has not begun, as in the first half.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto begin = std::chrono::steady_clock::now();
    ResService::destroyInstance();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 3.0);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ((std::vector<int>{21, 22}), s_released);
}

// Everything the process writes to stderr while `body` runs.
std::string captureStderr(const std::function<void()>& body, const std::string& folder) {
    std::string path = folder + "/stderr.txt";
    int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    // A duplicate of the old descriptor 2 is the way back to it, as dup2 closes what 2 referred
    // to.
    int saved = dup(2);
    // Redirecting the descriptor rather than a stream object catches writes from C libraries such
    // as libcurl too.
    dup2(file, 2);
    body();
    dup2(saved, 2);
    close(saved);
    close(file);
    return testfiles::readFileText(path);
}

// sendRequest runs the whole upload on the calling thread, so neither Start() nor update() is
// needed, and the flag and the list can be plain locals captured by reference.
TEST_F(HttpPostTest, AnUploadSendsTheFileAsPartImageAndReportsTheAnswerAsItGrows) {
    std::string image = dir.write("photo.png", zvtest::patternBytes(7000));
    std::vector<std::string> seen;
    bool ok = false;
    std::string errors = captureStderr(
        [&] {
            ok = HttpUpLoad::sendRequest(python->url("/form?pieces=3").c_str(), image.c_str(),
                                         [&](const std::string& text) { seen.push_back(text); });
        },
        dir.path());
    ASSERT_TRUE(ok);
    // The server is asked for three pieces, but the network may join some, so at least two calls
    // are expected and not exactly three.
    ASSERT_GE(seen.size(), 2u);
    // Each call gets the whole answer so far, not just the new piece: a text must start with the
    // one before it, which find() reports as position 0.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(0u, seen[i].find(seen[i - 1])) << i;
    const std::string& t = seen.back();
    EXPECT_TRUE(has(t, "part name=image filename=photo.png type=multipart/form-data size=7000 md5=" +
                           zvtest::md5sumOf(image) + " text=-\n"))
        << t;
    EXPECT_FALSE(has(t, "header expect:")) << t;
    // No verbose trace of the request (its headers could carry tokens).
    EXPECT_FALSE(has(errors, "POST /form")) << errors;

    // destory from inside the done function: later pieces reach nobody.
    seen.clear();
    // The upload still returns true after destory; just the callback is dropped, so one text is
    // recorded.
    EXPECT_TRUE(HttpUpLoad::sendRequest(python->url("/form?pieces=3").c_str(), image.c_str(), [&](const std::string& text) {
        seen.push_back(text);
        HttpUpLoad::destory();
    }));
    EXPECT_EQ(1u, seen.size());

    seen.clear();
    // A missing image fails without a callback, so a caller has to check the return value.
    EXPECT_FALSE(HttpUpLoad::sendRequest(python->url("/form").c_str(), (dir.path() + "/none.png").c_str(),
                                         [&](const std::string& text) { seen.push_back(text); }));
    EXPECT_TRUE(seen.empty());
}

}  // namespace
