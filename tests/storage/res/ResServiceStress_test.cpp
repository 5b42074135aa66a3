// test-labels: tsan
// test-timeout: 240
// Thousands of requests, tasks and progress records through the service's three threads,
// far past each ring's 512 entries and past 255 listeners on one request, some aborted and
// some left to Stop. Every listener and task must be answered exactly once (counted), and
// the sanitizer builds check that nothing is touched after it was freed and nothing leaks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "storage/res/ResService.h"
#include "support/ResTestFiles.h"

namespace {

struct Tally {
    std::vector<int> completed;
    std::vector<int> freed;
    std::vector<int> wrongBytes;
    explicit Tally(std::size_t n) : completed(n), freed(n), wrongBytes(n) {}
};

// Deletes itself on Free, as the script listener does, so a second call after Free is a
// use after free that the address sanitizer reports.
class CountedListener : public IResourceLoadListner {
public:
    CountedListener(Tally* tally, std::size_t index, std::string expected, bool take)
        : m_tally(tally), m_index(index), m_expected(std::move(expected)), m_take(take) {}
    void OperationCompleted(unsigned, ResLoadInfo& info) override {
        ++m_tally->completed[m_index];
        std::string got;
        if (info.status == 0 && info.type == kResRequestFile && info.data)
            got.assign(static_cast<const char*>(info.data), info.size);
        if (got != m_expected) ++m_tally->wrongBytes[m_index];
        if (m_take && info.data && info.type == kResRequestFile) {
            std::free(info.data);
            info.data = nullptr;
        }
    }
    void Free() override {
        ++m_tally->freed[m_index];
        delete this;
    }

private:
    Tally* m_tally;
    std::size_t m_index;
    std::string m_expected;
    bool m_take;
};

struct TaskTally {
    std::atomic<int> done{0};
    int finished = 0;
    int freed = 0;
};

class StressTask : public Task {
public:
    StressTask(TaskTally* tally, ResService* service, int n) : m_tally(tally), m_service(service), m_n(n) {}
    bool Do() override {
        m_tally->done.fetch_add(1);
        m_service->NotifyUpdateProgressInfo(m_n, 1);  // from the task thread
        return (m_n & 3) != 0;
    }
    void Finish() override { ++m_tally->finished; }
    void Free() override {
        ++m_tally->freed;
        delete this;
    }

private:
    TaskTally* m_tally;
    ResService* m_service;
    int m_n;
};

class ResServiceStressTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path()});
        service = ResService::getInstance();
    }
    void TearDown() override {
        ResService::destroyInstance();
        e2d::FileUtils::destroyInstance();
        e2d::Director::destroyInstance();
    }

    restest::TempDir dir;
    ResService* service = nullptr;
};

TEST_F(ResServiceStressTest, EveryRequestTaskAndListenerIsAnsweredExactlyOnce) {
    const int kFiles = 150;           // real files, read successfully
    const int kMissing = 1400;        // distinct missing paths: a full ring and more, failed reads
    const int kHotListeners = 700;    // listeners joined on one request
    const int kTaskRequests = 600;    // task requests, all on load ring 0
    const int kTasks = 1300;          // task-thread tasks, past the task ring
    for (int i = 0; i < kFiles; ++i) dir.write("f" + std::to_string(i), "bytes of " + std::to_string(i));
    dir.write("hot", "hot bytes");

    struct Planned {
        bool aborted;
    };
    std::vector<Planned> plan;
    Tally tally(kFiles * 3 + kMissing + kHotListeners + kTaskRequests + 600 + 900);
    TaskTally requestTasks, tasks;
    std::size_t next = 0;

    struct ProgressCount {
        int calls = 0;
    } progress;
    service->AddUpdateProgressListner([](int64_t, int64_t, void* u) { ++static_cast<ProgressCount*>(u)->calls; },
                                      &progress);

    auto request = [&](const std::string& path, const std::string& expected, int priority, bool take) {
        std::size_t index = next++;
        plan.push_back(Planned{false});
        unsigned id = service->RequestAsyncLoad(path.c_str(), hashFileName(path.c_str()),
                                                new CountedListener(&tally, index, expected, take), priority, false,
                                                kResRequestFile, nullptr);
        return std::make_pair(index, id);
    };
    auto abort = [&](const std::string& path, std::pair<std::size_t, unsigned> r) {
        service->AbortAsyncLoad(hashFileName(path.c_str()), r.second);
        plan[r.first].aborted = true;
    };

    // Phase 1: everything queued before the threads start, so every ring overflows.
    for (int i = 0; i < kMissing; ++i) {
        std::string path = "missing/" + std::to_string(i);
        auto r = request(path, "", i % 3, false);
        if (i % 11 == 0) abort(path, r);
        if (i % 22 == 0) service->AbortAsyncLoad(hashFileName(path.c_str()), r.second);  // cancels it
    }
    for (int i = 0; i < kHotListeners; ++i) {
        auto r = request("hot", "hot bytes", 1, i % 2 == 0);
        if (i % 9 == 0) abort("hot", r);
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            std::string path = "f" + std::to_string(i);
            auto r = request(path, "bytes of " + std::to_string(i), 2, round == 1);
            if ((i + round) % 13 == 0) abort(path, r);
        }
    }
    for (int i = 0; i < kTaskRequests; ++i) {
        std::size_t index = next++;
        plan.push_back(Planned{false});
        service->RequestAsyncTask(("task/" + std::to_string(i)).c_str(), new StressTask(&requestTasks, service, i),
                                  new CountedListener(&tally, index, "", false), 2);
    }
    for (int i = 0; i < kTasks; ++i) service->DoAsyncTask(new StressTask(&tasks, service, i));

    // Phase 2: frames while the threads work, with more requests arriving meanwhile.
    service->Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    int frames = 0;
    int extra = 0;
    for (;;) {
        service->update(1.f / 60);
        ++frames;
        if (extra < 600 && frames % 2 == 0) {
            for (int k = 0; k < 3; ++k, ++extra) {
                std::string path = "f" + std::to_string(extra % kFiles);
                auto r = request(path, "bytes of " + std::to_string(extra % kFiles), extra % 3, extra % 4 == 0);
                if (extra % 17 == 0) abort(path, r);
            }
        }
        bool allAnswered = extra >= 600 && service->GetPendingRequestCount() == 0 && tasks.freed == kTasks && requestTasks.freed == kTaskRequests;
        for (std::size_t i = 0; allAnswered && i < next; ++i) allAnswered = tally.freed[i] == 1;
        if (allAnswered) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "still unanswered after " << frames << " frames";
        std::this_thread::yield();
    }
    // Progress records arrive from the task thread; drain what is still queued.
    for (int i = 0; i < 2000 && progress.calls < kTasks + kTaskRequests; ++i) service->update(0.f);

    for (std::size_t i = 0; i < next; ++i) {
        ASSERT_EQ(1, tally.freed[i]) << "listener " << i;
        ASSERT_EQ(plan[i].aborted ? 0 : 1, tally.completed[i]) << "listener " << i;
        ASSERT_EQ(0, tally.wrongBytes[i]) << "listener " << i;
    }
    EXPECT_EQ(kTasks, tasks.done.load());
    EXPECT_EQ(kTasks, tasks.finished);
    EXPECT_EQ(kTaskRequests, requestTasks.done.load());
    EXPECT_EQ(kTaskRequests, requestTasks.freed);
    EXPECT_EQ(kTasks + kTaskRequests, progress.calls);  // past the progress ring, none dropped
    EXPECT_EQ(0u, service->GetPendingRequestCount());

    // Phase 3: a burst left pending when the service stops; each piece gets exactly Free.
    const std::size_t before = next;
    TaskTally lateTasks;
    for (int i = 0; i < 900; ++i) {
        std::string path = i % 2 ? "hot" : "f" + std::to_string(i % kFiles);
        request(path, i % 2 ? "hot bytes" : "bytes of " + std::to_string(i % kFiles), i % 3, false);
        if (i % 3 == 0) service->DoAsyncTask(new StressTask(&lateTasks, service, i));
    }
    for (int i = 0; i < 5; ++i) service->update(0.f);
    service->Stop();
    for (int i = 0; i < 400; ++i) service->update(0.f);  // finishes tasks that ran before the stop
    ResService::destroyInstance();
    service = nullptr;
    for (std::size_t i = before; i < next; ++i) {
        ASSERT_EQ(1, tally.freed[i]) << "listener " << i;
        ASSERT_LE(tally.completed[i], 1) << "listener " << i;
    }
    EXPECT_EQ(300, lateTasks.freed);
    EXPECT_EQ(lateTasks.done.load(), lateTasks.finished);  // what ran was finished; the rest never ran
}

}  // namespace
