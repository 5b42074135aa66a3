// test-labels: slow
// test-timeout: 60
// The stall guard waits more than 5 s by design, so this test stays out of the sanitizer runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "storage/res/ResService.h"
#include "support/HttpTestServers.h"

namespace {

// Runs a single memory download against a server that stops sending, and measures how long it
// takes to fail. The service's thread does the transfer while the test's thread keeps calling
// update(), from which the lambda fills this struct through the user pointer; the struct must
// therefore live until the done call or the end of the service.
struct Outcome {
    int calls = 0;
    // Starts as true, so the expected false can only come from the done call.
    bool success = true;
};

TEST(HttpStall, ADownloadThatReceivesNothingForMoreThanFiveSecondsFails) {
    android::setLogEcho(false);
    zvtest::PythonHttpTestServer python;
    ASSERT_TRUE(python.start(zvtest::httpTestServerScript()));
    ResService* service = ResService::getInstance();
    service->Start();

    Outcome outcome;
    auto begin = std::chrono::steady_clock::now();
    service->downHttpFile(
        python.url("/stall/1000").c_str(),
        [](bool success, unsigned char*, std::size_t, void* user, const char*) {
            auto* o = static_cast<Outcome*>(user);
            ++o->calls;
            o->success = success;
        },
        nullptr, nullptr, &outcome, "", 0);
    auto end = begin + std::chrono::seconds(20);
    // The 20 s cap ends the loop if the guard does not fire; the check for one call then fails the
    // test.
    while (outcome.calls == 0 && std::chrono::steady_clock::now() < end) {
        service->update(1.f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(1, outcome.calls);
    EXPECT_FALSE(outcome.success);
    EXPECT_GT(seconds, 5.0);
    EXPECT_LT(seconds, 9.0);
    EXPECT_TRUE(android::logContains("error: nothing received for more than 5 seconds"));

    ResService::destroyInstance();
    e2d::FileUtils::destroyInstance();
    e2d::Director::destroyInstance();
}

}  // namespace
