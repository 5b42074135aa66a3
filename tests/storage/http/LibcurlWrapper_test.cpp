// test-labels: tsan
#include "storage/http/LibcurlWrapper.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "support/HttpTestServers.h"

namespace {

using zvtest::NginxTestServer;
using zvtest::PythonHttpTestServer;

// Runs LibcurlWrapper against two local HTTP servers, one nginx and one Python, which the suite
// starts once and shares through static pointers. A test builds its own wrapper, calls Init, sets
// options or callbacks, calls SendRequest and then checks the return value, the response code, the
// error text and the received bytes. Those bytes arrive in a text, in a byte vector or through a
// write function, which needs a closing Flush. The log is cleared before each test, so a check for
// a log line sees only what that test caused.
class LibcurlWrapperTest : public ::testing::Test {
protected:
    // A failing ASSERT returns from here at once. If nginx does not start, python is still null,
    // which the delete in TearDownTestSuite accepts.
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        LibcurlWrapper::globalInit();
        nginx = new NginxTestServer();
        ASSERT_TRUE(nginx->start());
        python = new PythonHttpTestServer();
        ASSERT_TRUE(python->start(zvtest::httpTestServerScript()));
        small = zvtest::patternBytes(5000);
        // The same 5000 bytes stay in memory and on the server. Tests compare downloads with
        // `small`, and the resume test counts on its length.
        nginx->serve("small.bin", small);
    }
    // The libcurl cleanup comes last. Wrappers are locals of the tests, so they are gone by then.
    static void TearDownTestSuite() {
        delete python;
        delete nginx;
        LibcurlWrapper::globalCleanup();
    }
    void SetUp() override { android::clearLog(); }

    // A GET into a text; true when the wrapper reports success.
    static bool getText(const std::string& url, const std::map<int, std::string>& options, std::string* text,
                        std::string* error = nullptr) {
        // The wrapper lives for this one call, so its error text is copied out before it is
        // destroyed. If Init fails, neither `text` nor `error` is written. The answer of setOPTs
        // is dropped: a refused option does not stop the request, and the caller sees the result
        // of the transfer alone.
        LibcurlWrapper wrapper;
        if (!wrapper.Init(2000, 5000)) return false;
        wrapper.setOPTs(options);
        bool ok = wrapper.SendRequest(url.c_str(), {}, text, nullptr);
        if (error) *error = wrapper.GetErrorText();
        return ok;
    }

    // Static because gtest builds a new fixture object for each test, while the servers have to
    // outlive them all.
    static NginxTestServer* nginx;
    static PythonHttpTestServer* python;
    static std::string small;
};

NginxTestServer* LibcurlWrapperTest::nginx = nullptr;
PythonHttpTestServer* LibcurlWrapperTest::python = nullptr;
std::string LibcurlWrapperTest::small;

// SendRequest takes two possible targets, a text and a byte vector. The unused one is passed as
// null, and both have to receive the same body.
TEST_F(LibcurlWrapperTest, GetsABodyIntoTextOrBytes) {
    std::string text;
    ASSERT_TRUE(getText(nginx->httpUrl("small.bin"), {}, &text));
    EXPECT_EQ(small, text);

    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(0, 0));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(wrapper.SendRequest(nginx->httpUrl("small.bin").c_str(), {}, nullptr, &bytes));
    EXPECT_EQ(small, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(200, wrapper.GetResponseCode());
    EXPECT_EQ("No Error", wrapper.GetErrorText());
}

// The transfer itself succeeds in these cases, so the failure comes from the wrapper's own look at
// the status. Even 204, a success in HTTP, counts as a failure, since only 200 and 206 pass.
TEST_F(LibcurlWrapperTest, StatusesOtherThan200Or206FailWithTheirCode) {
    struct Case {
        std::string url;
        std::string error;
    } cases[] = {
        {nginx->httpUrl("missing.bin"), "HTTP response code 404"},
        {python->url("/status/500"), "HTTP response code 500"},
        {python->url("/status/204"), "HTTP response code 204"},
        {python->url("/redirect"), "HTTP response code 302"},  // redirects are not followed unless asked
    };
    for (const Case& c : cases) {
        std::string text;
        std::string error;
        EXPECT_FALSE(getText(c.url, {}, &text, &error)) << c.url;
        EXPECT_EQ(c.error, error) << c.url;
    }
    // A libcurl error keeps libcurl's own text.
    std::string text;
    std::string error;
    // The case relies on nothing listening on this port, so that the connection is refused before
    // any HTTP status exists.
    int closedPort = zvtest::kernelChosenPort();
    EXPECT_FALSE(getText("http://127.0.0.1:" + std::to_string(closedPort) + "/x", {}, &text, &error));
    // Leaving out the first letter matches both "Connect" and "connect", so the check does not
    // hang on how libcurl begins its message.
    EXPECT_NE(std::string::npos, error.find("onnect")) << error;
}

// Records the calls of a write function. `sizes` and `duringTransfer` grow together, one element
// for each call. A test sets `sending` to false between SendRequest and Flush, which is how an
// element tells which of the two made the call.
struct Pieces {
    std::vector<std::size_t> sizes;
    std::vector<bool> duringTransfer;
    bool sending = true;
    std::string bytes;
};

// `user` has to be the Pieces given to setWriteFunc, and it must still exist when Flush runs.
// Pieces are appended in call order, so `bytes` can be compared with the whole body. Returning
// true lets the transfer go on.
bool recordPiece(const unsigned char* data, std::size_t size, void* user) {
    Pieces* pieces = static_cast<Pieces*>(user);
    pieces->sizes.push_back(size);
    pieces->duringTransfer.push_back(pieces->sending);
    pieces->bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
}

// The first call comes once the buffer passes the threshold, after a little more than 8 MiB. That
// leaves between 3 and 4 MiB, too little for a second call, so the rest waits in the buffer until
// Flush.
TEST_F(LibcurlWrapperTest, TwelveMiBGoToTheWriteFunctionInAnEightMiBPieceAndTheRestAtFlush) {
    const std::size_t total = 12 * 1024 * 1024;
    std::string body = zvtest::patternBytes(total);
    nginx->serve("twelve.bin", body);

    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(0, 0));
    Pieces pieces;
    wrapper.setWriteFunc(&recordPiece, 0, &pieces);
    std::vector<unsigned char> buffer;
    ASSERT_TRUE(wrapper.SendRequest(nginx->httpUrl("twelve.bin").c_str(), {}, nullptr, &buffer));
    // From here on a recorded piece can only come from Flush.
    pieces.sending = false;
    ASSERT_TRUE(wrapper.Flush());

    ASSERT_EQ(2u, pieces.sizes.size());
    EXPECT_TRUE(pieces.duringTransfer[0]);
    EXPECT_FALSE(pieces.duringTransfer[1]);
    // The exact size is not fixed, since libcurl delivers a body in chunks of its own choosing and
    // the last one may overshoot the threshold. The test allows less than 1 MiB of overshoot.
    EXPECT_GT(pieces.sizes[0], LibcurlWrapper::kWriteThreshold);
    EXPECT_LT(pieces.sizes[0], LibcurlWrapper::kWriteThreshold + 1024 * 1024);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of body.
    EXPECT_TRUE(pieces.bytes == body);
    // The caller's vector is the buffer itself, so it has to be empty once everything was handed
    // on.
    EXPECT_TRUE(buffer.empty());
}

// Pins the comparison to "more than". With 0x7FFFFF (8,388,607) bytes the buffer only reaches the
// threshold and waits for Flush. With 0x800000 the last chunk crosses it and the whole body goes
// out in one call. The single expected size also shows that Flush makes no call for an empty
// buffer.
TEST_F(LibcurlWrapperTest, TheBufferGoesToTheWriteFunctionOnlyOnceItHoldsMoreThanTheThreshold) {
    struct Case {
        std::size_t body;
        std::vector<std::size_t> sizes;
        std::vector<bool> duringTransfer;
    } cases[] = {
        {0x7FFFFF, {0x7FFFFF}, {false}},  // never more than the threshold: all of it at Flush
        {0x800000, {0x800000}, {true}},   // one byte more: all of it during the transfer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string body = zvtest::patternBytes(c.body);
        nginx->serve("edge.bin", body);
        LibcurlWrapper wrapper;
        ASSERT_TRUE(wrapper.Init(0, 0));
        Pieces pieces;
        wrapper.setWriteFunc(&recordPiece, 0, &pieces);
        std::vector<unsigned char> buffer;
        ASSERT_TRUE(wrapper.SendRequest(nginx->httpUrl("edge.bin").c_str(), {}, nullptr, &buffer));
        pieces.sending = false;
        ASSERT_TRUE(wrapper.Flush());
        EXPECT_EQ(c.sizes, pieces.sizes);
        EXPECT_EQ(c.duringTransfer, pieces.duringTransfer);
        EXPECT_TRUE(pieces.bytes == body);
    }
}

bool failWrite(const unsigned char*, std::size_t, void*) { return false; }

// 9 MiB is above the threshold, so the function is called while the transfer runs. A body below it
// would not reach the function before Flush, and SendRequest would have nothing to fail on.
TEST_F(LibcurlWrapperTest, AFailingWriteFunctionFailsTheTransfer) {
    nginx->serve("nine.bin", zvtest::patternBytes(9 * 1024 * 1024));
    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(0, 0));
    wrapper.setWriteFunc(&failWrite, 0, nullptr);
    std::vector<unsigned char> buffer;
    EXPECT_FALSE(wrapper.SendRequest(nginx->httpUrl("nine.bin").c_str(), {}, nullptr, &buffer));
    EXPECT_EQ("the received data could not be written", wrapper.GetErrorText());
}

// The second argument of setWriteFunc is the offset to start from. With 1000 the request carries
// "bytes=1000-", the server answers 206, and 5000 - 1000 = 4000 bytes arrive. The write function
// sees just this tail, not the part before it.
TEST_F(LibcurlWrapperTest, AResumeOffsetAsksForTheRangeFromThere) {
    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(0, 0));
    Pieces pieces;
    wrapper.setWriteFunc(&recordPiece, 1000, &pieces);
    std::vector<unsigned char> buffer;
    ASSERT_TRUE(wrapper.SendRequest(nginx->httpUrl("small.bin?resume").c_str(), {}, nullptr, &buffer));
    ASSERT_TRUE(wrapper.Flush());
    EXPECT_EQ(206, wrapper.GetResponseCode());
    EXPECT_TRUE(pieces.bytes == small.substr(1000));
    // nginx writes its access line after the answer has gone out, so the test waits for the line
    // instead of reading the log once.
    EXPECT_TRUE(nginx->waitForAccessLine("GET /small.bin 206 range=bytes=1000- bytes=4000"));
}

// The server's certificate comes from a test CA that the system does not know, so a transfer
// passes only if option 10065 names that CA. Cases three and four would pass if 64 or 81 could
// switch checking off. The last case shows that a refusal does not keep the other options in the
// map from being set.
TEST_F(LibcurlWrapperTest, HttpsVerifiesThePeerAgainstTheGivenCa) {
    const std::string ca = nginx->caFile();
    struct Case {
        const char* what;
        std::map<int, std::string> options;
        bool ok;
    } cases[] = {
        {"system CAs only", {}, false},
        {"test CA file", {{10065, ca}}, true},
        {"peer verification off is refused", {{64, "0"}}, false},
        {"host verification off is refused", {{81, "0"}}, false},
        {"both off with the CA still verifies", {{64, "0"}, {81, "0"}, {10065, ca}}, true},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(c.ok, getText(nginx->httpsUrl("small.bin"), c.options, &text)) << c.what;
        if (c.ok) {
            EXPECT_EQ(small, text) << c.what;
        }
    }
    // The log is not cleared between the cases, so these lines may come from any of them.
    EXPECT_TRUE(android::logContains("option 64 would turn TLS verification off; refused"));
    EXPECT_TRUE(android::logContains("option 81 would turn TLS verification off; refused"));
}

// libcurl numbers its options by type: plain numbers below 10000, pointers from 10000, functions
// from 20000, 64-bit numbers from 30000 and blobs from 40000. setOPTs receives texts only, so it
// has to choose the type from the number; a wrong type would make libcurl read an argument that
// was not passed.
TEST_F(LibcurlWrapperTest, OptionsTakeNumbersOrTextsByTheirNumberRange) {
    // `applied` and `ok` are independent. Refusing 10001 leaves a normal GET that succeeds, while
    // refusing "1x" for option 52 leaves the redirect unfollowed, so its 302 fails the transfer.
    struct Case {
        const char* what;
        std::map<int, std::string> options;
        std::string path;
        bool applied;   // setOPTs' answer
        bool ok;        // the transfer's
        std::string seen;  // a line the answer holds ("" for none)
    } cases[] = {
        // Texts stay texts even when they begin with a digit.
        {"user agent beginning with a digit", {{10018, "5.0 zv-agent"}}, "/headers", true, true,
         "header user-agent: 5.0 zv-agent"},
        {"extra header line", {{10023, "X-Zv-Test: one"}}, "/headers", true, true, "header x-zv-test: one"},
        // Whole-text numbers below 10000: "0" is off, "9" and "1" are on.
        {"follow redirects 1", {{52, "1"}}, "/redirect", true, true, "method GET"},
        {"follow redirects 9", {{52, "9"}}, "/redirect", true, true, "method GET"},
        {"follow redirects 0", {{52, "0"}}, "/redirect", true, false, ""},
        {"number with trailing text refused", {{52, "1x"}}, "/redirect", false, false, ""},
        {"text for a number refused", {{52, "yes"}}, "/redirect", false, false, ""},
        // 64-bit numbers from 30000: a maximum file size below the body's.
        {"max file size", {{30117, "100"}}, "/norange/1000", true, false, ""},
        {"max file size above", {{30117, "100000"}}, "/norange/1000", true, true, ""},
        // Pointers other than texts are never made from a script's text.
        {"write data pointer refused", {{10001, "x"}}, "/headers", false, true, "method GET"},
        {"callback refused", {{20011, "1"}}, "/headers", false, true, "method GET"},
        {"blob refused", {{40291, "x"}}, "/headers", false, true, "method GET"},
        {"unknown option refused", {{9999, "1"}}, "/headers", false, true, "method GET"},
    };
    for (const Case& c : cases) {
        // A new wrapper for each case keeps an option from carrying over into the next one.
        LibcurlWrapper wrapper;
        ASSERT_TRUE(wrapper.Init(2000, 5000));
        EXPECT_EQ(c.applied, wrapper.setOPTs(c.options)) << c.what;
        std::string text;
        EXPECT_EQ(c.ok, wrapper.SendRequest(python->url(c.path).c_str(), {}, &text, nullptr))
            << c.what << ": " << wrapper.GetErrorText();
        if (!c.seen.empty()) {
            // The added line end makes `seen` match up to the end of its line, so a longer value
            // does not pass.
            EXPECT_NE(std::string::npos, text.find(c.seen + "\n")) << c.what << "\n" << text;
        }
    }
    // The wrapper's own "Expect:" stays in the header list beside appended lines.
    std::string text;
    ASSERT_TRUE(getText(python->url("/headers"), {{10023, "X-Zv-Test: one"}}, &text));
    // For libcurl, a header line with a name and no value means that this header is not sent, so
    // the server must not report one.
    EXPECT_EQ(std::string::npos, text.find("header expect:"));
}

// Returning 0 lets the transfer continue; another value ends it. The counter is a plain int, so
// the calls have to come on the thread that reads it afterwards.
int countProgress(void* user, int64_t, int64_t) {
    ++*static_cast<int*>(user);
    return 0;
}

TEST_F(LibcurlWrapperTest, CancelFromAnotherThreadEndsARunningTransfer) {
    nginx->serve("mib.bin", zvtest::patternBytes(1024 * 1024));
    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(0, 0));
    // 1 MiB is 1024 KiB, which takes 32 seconds at 32 KiB a second. When Cancel comes after 300
    // ms, most of the file is still to come.
    wrapper.setSpeedLimit(32);  // half a minute for the whole file
    int reports = 0;
    wrapper.setProgressFunc(&countProgress, &reports);
    std::vector<unsigned char> bytes;
    // The delay lets SendRequest get under way, so that a running transfer is cancelled and not
    // one yet to begin.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        wrapper.Cancel();
    });
    auto begin = std::chrono::steady_clock::now();
    bool ok = wrapper.SendRequest(nginx->httpUrl("mib.bin").c_str(), {}, nullptr, &bytes);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Joined before any check, because destroying a std::thread that is still joinable ends the
    // program.
    canceller.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ("the transfer was cancelled", wrapper.GetErrorText());
    // Far above the 300 ms delay and far below the 32 seconds of an uncancelled run, so a slow
    // machine does not fail the test and a Cancel without effect does.
    EXPECT_LT(seconds, 3.0);
    EXPECT_LT(bytes.size(), 1024u * 1024u);
    EXPECT_GT(reports, 0);
}

// The flag is already true when the request starts, so no second thread is needed. It ends with
// the same text as Cancel, whereas a progress function that returns non-zero gets a text of its
// own, which lets a caller tell the two apart.
TEST_F(LibcurlWrapperTest, AnOutsideAbortFlagAndAProgressFunctionCanEndTheTransfer) {
    std::atomic<bool> flag{true};
    LibcurlWrapper first;
    ASSERT_TRUE(first.Init(0, 0));
    first.setAbortFlag(&flag);
    std::string text;
    EXPECT_FALSE(first.SendRequest(nginx->httpUrl("small.bin").c_str(), {}, &text, nullptr));
    EXPECT_EQ("the transfer was cancelled", first.GetErrorText());

    LibcurlWrapper second;
    ASSERT_TRUE(second.Init(0, 0));
    second.setProgressFunc([](void*, int64_t, int64_t) { return 1; }, nullptr);
    EXPECT_FALSE(second.SendRequest(nginx->httpUrl("small.bin").c_str(), {}, &text, nullptr));
    EXPECT_EQ("the transfer was aborted by its progress function", second.GetErrorText());
}

// AddFile turns the request into a form POST, and the map given to SendRequest becomes its text
// fields. The server's answer describes each part it received, so the checks cover what was really
// sent.
TEST_F(LibcurlWrapperTest, FormPostsCarryFieldsAndFiles) {
    // serve also returns the path of the file it wrote, which is used here as the source of the
    // upload.
    std::string file = nginx->serve("upload.bin", zvtest::patternBytes(3000));
    std::string expectedMd5 = zvtest::md5sumOf(file);
    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(2000, 5000));
    EXPECT_TRUE(wrapper.AddFile(file.c_str(), "file1"));
    EXPECT_TRUE(android::logContains("Adding " + file + " to form upload."));
    std::string text;
    ASSERT_TRUE(wrapper.SendRequest(python->url("/form").c_str(), {{"name", "zorv"}, {"level", "12"}}, &text, nullptr));
    EXPECT_NE(std::string::npos, text.find("method POST\n"));
    EXPECT_NE(std::string::npos,
              text.find("part name=file1 filename=upload.bin type=application/octet-stream size=3000 md5=" +
                        expectedMd5))
        << text;
    // The blank after "size=4" ends the number, so a size such as 40 would not match. The four
    // bytes are "zorv".
    EXPECT_NE(std::string::npos, text.find("part name=name filename=- type=- size=4 "));
    EXPECT_NE(std::string::npos, text.find("text=zorv\n"));
    EXPECT_NE(std::string::npos, text.find("text=12\n"));
    EXPECT_EQ(std::string::npos, text.find("header expect:"));

    LibcurlWrapper missing;
    ASSERT_TRUE(missing.Init(2000, 5000));
    EXPECT_FALSE(missing.AddFile("/nonexistent/zv-file", "file1"));
    // The failed AddFile is remembered: a caller that ignores its answer still cannot send a form
    // that lacks the file.
    EXPECT_FALSE(missing.SendRequest(python->url("/form").c_str(), {}, &text, nullptr));
    EXPECT_EQ("a file part of the form cannot be read", missing.GetErrorText());

    LibcurlWrapper uninitialised;
    // The file is the readable one from above, so the missing Init is the only reason left for the
    // refusal.
    EXPECT_FALSE(uninitialised.AddFile(file.c_str(), "file1"));
}

// A DNS list that cannot be used must not cost the transfer: the request still has to succeed and
// bring the whole body.
TEST_F(LibcurlWrapperTest, DnsServersThisLibcurlCannotUseAreLoggedAndIgnored) {
    LibcurlWrapper wrapper;
    ASSERT_TRUE(wrapper.Init(0, 0));
    wrapper.setDNSServers("127.0.0.1");
    std::string text;
    EXPECT_TRUE(wrapper.SendRequest(nginx->httpUrl("small.bin").c_str(), {}, &text, nullptr));
    EXPECT_EQ(small, text);
    // Only a libcurl with its own resolver takes the list; this one must have said so.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // `ares` is null when libcurl was built without the c-ares resolver. With c-ares the list may
    // be taken, so no log line is expected and only the transfer counts.
    if (!info->ares) {
        EXPECT_TRUE(android::logContains("DNS servers \"127.0.0.1\" not used"));
    }
}

}  // namespace
