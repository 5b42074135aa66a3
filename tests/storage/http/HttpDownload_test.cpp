// test-labels: tsan
// Downloads through the resource service: the download thread runs DownloadTask, the test's
// thread plays the main thread and steps the service's update.
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/runtime/files/FileLayer.h"
#include "storage/http/DownloadTask.h"
#include "storage/res/ResService.h"
#include "support/HttpTestServers.h"
#include "support/ResTestFiles.h"

namespace {

using zvtest::NginxTestServer;
using zvtest::PythonHttpTestServer;

// What one download reported, on the main thread.
struct Outcome {
    int calls = 0;
    bool success = false;
    bool hadData = false;
    // Tells whether the byte just past the reported size was zero; it stays false when no data
    // pointer came.
    bool zeroAfter = false;
    std::string bytes;
    std::string md5;
    std::vector<std::pair<int64_t, int64_t>> progress;
};

// The user pointer is the Outcome given to start(), which must outlive the call. The bytes are
// copied here, so no test depends on how long the service keeps its buffer.
void onDone(bool success, unsigned char* data, std::size_t size, void* user, const char* md5) {
    Outcome* outcome = static_cast<Outcome*>(user);
    ++outcome->calls;
    outcome->success = success;
    outcome->hadData = data != nullptr;
    if (data) {
        outcome->bytes.assign(reinterpret_cast<const char*>(data), size);
        // Reads one byte beyond size, so the service's buffer must hold at least size + 1 bytes;
        // for the 5000-byte small.bin this is data[5000].
        outcome->zeroAfter = data[size] == 0;
    }
    // A null md5 is stored as empty text, because building a std::string from null is undefined.
    // Tests thus see null and "" as the same.
    outcome->md5 = md5 ? md5 : "";
}

void onProgress(int64_t done, int64_t total, void* user) {
    static_cast<Outcome*>(user)->progress.emplace_back(done, total);
}

double secondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Compares digests without regard to the case of their hex digits. The sizes must match first:
// strncasecmp looks at a.size() characters only, so "ab" would otherwise match "abcd".
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Both servers and the two served bodies are shared by the whole suite, while gtest builds a new
// fixture object, and with it a new directory, for each test. Tests therefore must not change the
// shared bodies, and serve their special files under names of their own.
class HttpDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        nginx = new NginxTestServer();
        ASSERT_TRUE(nginx->start());
        python = new PythonHttpTestServer();
        ASSERT_TRUE(python->start(zvtest::httpTestServerScript()));
        small = zvtest::patternBytes(5000);
        mib = zvtest::patternBytes(1024 * 1024);
        nginx->serve("small.bin", small);
        nginx->serve("empty.bin", "");
        nginx->serve("mib.bin", mib);
    }
    static void TearDownTestSuite() {
        delete python;
        delete nginx;
    }
    void SetUp() override {
        android::clearLog();
        service = ResService::getInstance();
        service->Start();
    }
    void TearDown() override {
        // The service goes first, as its download thread may still be at work with a transfer. The
        // call must also tolerate an instance that is already gone, since one test destroys it
        // itself.
        ResService::destroyInstance();
        e2d::FileUtils::destroyInstance();
        e2d::Director::destroyInstance();
    }

    // An empty target becomes a null path, which asks for a memory download. The outcome is passed
    // as a raw pointer and must live until the done call or the end of the service. The returned
    // id is what cancelDownload and setSpeedLimit take.
    int start(const std::string& url, const std::string& target, Outcome* outcome, int speedLimit = 0,
              const char* dns = "") {
        return service->downHttpFile(url.c_str(), &onDone, target.empty() ? nullptr : target.c_str(), &onProgress,
                                     outcome, dns, speedLimit);
    }
    // Steps frames until `until` holds (by default: the done function was called).
    bool pump(Outcome* outcome, int timeoutMs = 15000, std::function<bool()> until = nullptr) {
        if (!until) until = [outcome] { return outcome->calls > 0; };
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!until()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Done and progress calls are handed out from here on the test's thread, so Outcome
            // needs no lock.
            service->update(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    Outcome download(const std::string& url, const std::string& target, int speedLimit = 0, const char* dns = "") {
        Outcome outcome;
        start(url, target, &outcome, speedLimit, dns);
        EXPECT_TRUE(pump(&outcome)) << url;
        return outcome;
    }
    bool requested(const std::string& uri) const {
        // The spaces on both sides make the whole URI match: "/a.bin" is not found in a line for
        // "/a.bin.old".
        for (const std::string& line : nginx->accessLog())
            if (line.find(" " + uri + " ") != std::string::npos) return true;
        return false;
    }

    static NginxTestServer* nginx;
    static PythonHttpTestServer* python;
    static std::string small;
    static std::string mib;
    restest::TempDir dir;
    ResService* service = nullptr;
};

NginxTestServer* HttpDownloadTest::nginx = nullptr;
PythonHttpTestServer* HttpDownloadTest::python = nullptr;
std::string HttpDownloadTest::small;
std::string HttpDownloadTest::mib;

TEST_F(HttpDownloadTest, AMemoryDownloadHandsOverTheBytesFollowedByAZeroByte) {
    // The DNS servers text is not usable by this libcurl: the download goes on without it.
    Outcome outcome = download(nginx->httpUrl("small.bin"), "", 0, "127.0.0.1");
    EXPECT_EQ(1, outcome.calls);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.bytes == small);
    EXPECT_TRUE(outcome.zeroAfter);
    EXPECT_EQ("", outcome.md5);
    EXPECT_TRUE(outcome.progress.empty());  // only file downloads report progress
    EXPECT_EQ(0u, service->GetRunningDownloadCount());

    // An empty body succeeds with a null data pointer, so a done function must judge by the
    // success flag and not by the pointer.
    Outcome empty = download(nginx->httpUrl("empty.bin"), "");
    EXPECT_TRUE(empty.success);
    EXPECT_FALSE(empty.hadData);
    EXPECT_EQ("", empty.bytes);
}

TEST_F(HttpDownloadTest, AFileDownloadEndsWithTheMd5OfTheWholeFileAndReportsOnlyChangedCounts) {
    const std::size_t size = 12 * 1024 * 1024;
    std::string source = nginx->serve("twelve.bin", zvtest::patternBytes(size));
    std::string target = dir.path() + "/twelve.bin";
    Outcome outcome = download(nginx->httpUrl("twelve.bin"), target);
    ASSERT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.hadData);
    EXPECT_TRUE(testfiles::readFileText(target) == testfiles::readFileText(source));
    std::string expected = zvtest::md5sumOf(target);
    // An empty digest on both sides would compare equal, so the reference must first prove to have
    // its full 32 hex digits.
    ASSERT_EQ(32u, expected.size());
    EXPECT_TRUE(sameText(expected, outcome.md5)) << expected << " " << outcome.md5;
    EXPECT_TRUE(sameText(zvtest::md5sumOf(source), outcome.md5));

    // Every record moved the count on; the last one is the whole body.
    ASSERT_TRUE(pump(&outcome, 5000, [&] { return outcome.progress.size() > 0 && outcome.progress.back().first ==
                                                                                    static_cast<int64_t>(size); }));
    for (std::size_t i = 0; i < outcome.progress.size(); ++i) {
        EXPECT_GT(outcome.progress[i].first, i ? outcome.progress[i - 1].first : 0) << i;
        EXPECT_EQ(static_cast<int64_t>(size), outcome.progress[i].second) << i;
    }
}

// The existing file is taken as the start of the body: the request asks for bytes from 1000 on,
// and the 206 answer carries 1048576 - 1000 = 1047576 bytes. The digest still covers the whole
// file, including the part that was on disk before.
TEST_F(HttpDownloadTest, AFileOf1000BytesResumesFromByte1000) {
    std::string source = nginx->serve("resume.bin", mib);
    std::string target = dir.write("resume.bin", mib.substr(0, 1000));
    Outcome outcome = download(nginx->httpUrl("resume.bin"), target);
    ASSERT_TRUE(outcome.success);
    EXPECT_TRUE(testfiles::readFileText(target) == mib);
    EXPECT_TRUE(sameText(zvtest::md5sumOf(source), outcome.md5));
    EXPECT_TRUE(
        nginx->waitForAccessLine("GET /resume.bin 206 range=bytes=1000- bytes=" + std::to_string(mib.size() - 1000)));
    // Progress counts this response's bytes.
    ASSERT_FALSE(outcome.progress.empty());
}

TEST_F(HttpDownloadTest, AServerThatIgnoresTheRangeGetsTheFileRewrittenFromTheStart) {
    // The old content is not the start of the served body. Appending to it would give 1000 + 5000
    // = 6000 bytes, so only a rewrite from offset 0 passes the comparison below.
    std::string target = dir.write("norange.bin", std::string(1000, 'x'));
    Outcome outcome = download(python->url("/norange/5000"), target);
    ASSERT_TRUE(outcome.success);
    EXPECT_TRUE(testfiles::readFileText(target) == zvtest::patternBytes(5000));
    EXPECT_TRUE(sameText(zvtest::md5sumOf(target), outcome.md5));
    EXPECT_TRUE(android::logContains("ignored the range from 1000"));
}

TEST_F(HttpDownloadTest, FailedDownloadsLeaveTheFileAsItWas) {
    const std::string prefix = mib.substr(0, 1000);
    struct Case {
        const char* what;
        std::string url;
        std::string target;
        // When set, the target is filled with the first 1000 bytes of mib beforehand and must hold
        // just those afterwards.
        bool withPrefix;
    } cases[] = {
        {"404 into a file", nginx->httpUrl("missing-a.bin"), dir.path() + "/a.bin", true},
        {"416 past the end", nginx->httpUrl("small.bin"), dir.path() + "/b.bin", false},
        {"500 into memory", python->url("/status/500"), "", false},
        // An error page longer than one piece must not reach the file either.
        {"500 with 9 MiB into a file", python->url("/status/500?size=9437184"), dir.path() + "/e.bin", true},
        {"HTTPS with the system CAs only", nginx->httpsUrl("small.bin"), dir.path() + "/c.bin", true},
        {"target that cannot be opened", nginx->httpUrl("missing-d.bin"), dir.path() + "/no/such/dir/d.bin", false},
    };
    std::string past = std::string(small) + "more";  // longer than the served file
    // The file has 5000 + 4 = 5004 bytes, so a resume would start at offset 5004, beyond the last
    // served byte at 4999, and the server has no such range to send.
    dir.write("b.bin", past);
    for (Case& c : cases) {
        // dir.write takes a name relative to the directory, so the path and its slash are cut off
        // and just "a.bin" remains.
        if (c.withPrefix) dir.write(c.target.substr(dir.path().size() + 1), prefix);
        Outcome outcome = download(c.url, c.target);
        EXPECT_EQ(1, outcome.calls) << c.what;
        EXPECT_FALSE(outcome.success) << c.what;
        if (c.withPrefix) {
            EXPECT_TRUE(testfiles::readFileText(c.target) == prefix) << c.what;
        }
    }
    EXPECT_TRUE(testfiles::readFileText(dir.path() + "/b.bin") == past);
    EXPECT_FALSE(requested("/missing-d.bin"));  // no transfer without a file to write
    EXPECT_TRUE(android::logContains("Failed to send http request to " + nginx->httpUrl("missing-a.bin") +
                                     ", error: HTTP response code 404"));
}

TEST_F(HttpDownloadTest, AWriteErrorOnTheTargetFailsTheDownload) {
    // Files may grow to 64 KiB only, for this process and this test.
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    struct rlimit limited = saved;
    // Only the soft limit is lowered. Raising it again up to an unchanged hard limit needs no
    // privilege, which makes the restore below possible.
    limited.rlim_cur = 64 * 1024;
    // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() fails with EFBIG instead and the download sees an ordinary write error.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    std::string target = dir.path() + "/full.bin";
    Outcome outcome = download(nginx->httpUrl("mib.bin"), target);
    // The limit is restored first and the handler second, so the signal is ignored for as long as
    // the low limit holds. Later tests write files above 64 KiB and need the old limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(android::logContains("DownloadTask: writing " + target + " failed"));
}

TEST_F(HttpDownloadTest, CancelFromTheMainThreadEndsARunningDownload) {
    std::string target = dir.path() + "/cancel.bin";
    Outcome outcome;
    auto begin = std::chrono::steady_clock::now();
    int id = start(nginx->httpUrl("mib.bin"), target, &outcome, 32);  // half a minute unless stopped
    // Waits for the first record so that the cancel meets a transfer in progress and not one still
    // queued.
    ASSERT_TRUE(pump(&outcome, 5000, [&] { return !outcome.progress.empty(); }));
    service->cancelDownload(id);
    ASSERT_TRUE(pump(&outcome, 5000));
    EXPECT_FALSE(outcome.success);
    EXPECT_LT(secondsSince(begin), 5.0);
    EXPECT_LT(rt::GetFileLength(target), static_cast<int64_t>(mib.size()));
    EXPECT_TRUE(android::logContains("error: the transfer was cancelled"));
    EXPECT_EQ(0u, service->GetRunningDownloadCount());
}

TEST_F(HttpDownloadTest, ProgressIsReportedAtMostTenTimesASecondEndingWithTheLastCount) {
    // libcurl reports many times a second; the game is told at most ten times a second (and
    // once at each end), so the three records a frame it takes never fall behind.
    const std::size_t size = 12 * 1024 * 1024;
    nginx->serve("progress.bin", zvtest::patternBytes(size));
    std::string target = dir.path() + "/progress.bin";
    auto begin = std::chrono::steady_clock::now();
    Outcome outcome = download(nginx->httpUrl("progress.bin"), target);
    double seconds = secondsSince(begin);
    ASSERT_TRUE(outcome.success);
    ASSERT_FALSE(outcome.progress.empty());
    // For a run of 0.5 s this allows 5 + 3 = 8 records; the extra 3 cover the ones at each end and
    // the fraction cut off by the cast.
    EXPECT_LE(outcome.progress.size(), static_cast<std::size_t>(seconds * 10) + 3) << seconds << " s";
    EXPECT_EQ(static_cast<int64_t>(size), outcome.progress.back().first);
    for (std::size_t i = 1; i < outcome.progress.size(); ++i)
        EXPECT_GT(outcome.progress[i].first, outcome.progress[i - 1].first) << i;
}

TEST_F(HttpDownloadTest, ASpeedLimitSlowsTheTransferAndCanBeLiftedWhileItRuns) {
    auto begin = std::chrono::steady_clock::now();
    Outcome unlimited = download(nginx->httpUrl("mib.bin"), "");
    double fast = secondsSince(begin);
    ASSERT_TRUE(unlimited.success);

    begin = std::chrono::steady_clock::now();
    Outcome limited = download(nginx->httpUrl("mib.bin"), "", 512);  // about 2 s
    double slow = secondsSince(begin);
    ASSERT_TRUE(limited.success);
    EXPECT_TRUE(limited.bytes == mib);
    // The bound is looser than the nominal 1024 / 512 = 2 s to leave room for bursts and an uneven
    // rate.
    EXPECT_GT(slow, 1.2);
    EXPECT_GT(slow, 3 * fast) << "unlimited " << fast << " s, limited " << slow << " s";

    // 32 KiB/s would take half a minute; lifting the limit lets it finish at once.
    std::string target = dir.path() + "/lifted.bin";
    Outcome lifted;
    begin = std::chrono::steady_clock::now();
    int id = start(nginx->httpUrl("mib.bin"), target, &lifted, 32);
    ASSERT_TRUE(pump(&lifted, 5000, [&] { return !lifted.progress.empty(); }));
    // A limit of 0 means none, as in the default of start(), and it must take effect on the
    // transfer already running.
    service->setSpeedLimit(id, 0);
    ASSERT_TRUE(pump(&lifted, 10000));
    EXPECT_TRUE(lifted.success);
    EXPECT_LT(secondsSince(begin), 6.0);
    EXPECT_TRUE(testfiles::readFileText(target) == mib);
}

TEST_F(HttpDownloadTest, StopEndsAStalledDownloadWithoutWaitingForIt) {
    std::string target = dir.path() + "/stalled.bin";
    Outcome outcome;
    start(python->url("/stall/1000"), target, &outcome);
    ASSERT_TRUE(pump(&outcome, 5000, [&] { return !outcome.progress.empty(); }));
    auto begin = std::chrono::steady_clock::now();
    ResService::destroyInstance();
    service = nullptr;
    // The bound lies below the five seconds after which a stalled transfer fails by itself, so
    // only the stop can have ended it.
    EXPECT_LT(secondsSince(begin), 3.0);
    EXPECT_EQ(0, outcome.calls);  // the service is gone: nobody is told any more
}

}  // namespace
