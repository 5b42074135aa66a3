// Functions handed to the scheduler from other threads run on the main thread at its next
// tick, each thread's in the order it handed them over, none lost and none run twice.
// test-labels: tsan
#include "platform/engine2d/base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SchedulerHandOff, ManyThreadsHandOverWhileTheMainThreadTicks) {
    // The queue of handed-over functions is static and outlives any one scheduler, so leftovers of
    // an earlier test are dropped first.
    e2d::Scheduler::clearPendingFunctions();
    constexpr int kThreads = 6, kEach = 2000;
    e2d::Scheduler* scheduler = new e2d::Scheduler();
    const std::thread::id mainThread = std::this_thread::get_id();
    // Neither this nor offMain is locked: the handed-over functions are what writes them, and
    // those are expected to run on the main thread.
    std::vector<std::vector<int>> seen(kThreads);  // main thread only
    int offMain = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                e2d::Scheduler::performFunctionInRenderThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[t].push_back(i);
                });
            // Counted after the thread's last hand-over, so once all six are counted every
            // function is already queued or run.
            ++finished;
        });
    }
    while (finished.load() < kThreads) scheduler->update(0.016f);
    for (std::thread& th : threads) th.join();
    // Functions queued after the loop's last tick had taken its batch are still waiting; this tick
    // runs them.
    scheduler->update(0.016f);
    EXPECT_EQ(0u, e2d::Scheduler::pendingFunctionCount());
    EXPECT_EQ(0, offMain);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(static_cast<std::size_t>(kEach), seen[t].size()) << t;
        // With exactly 2000 entries, each equal to its index, nothing can be lost, doubled or out
        // of order.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(i, seen[t][i]) << t;
    }
    scheduler->release();
}

TEST(SchedulerHandOff, AFunctionHandedOverWhileTheFunctionsRunWaitsForTheNextTick) {
    e2d::Scheduler::clearPendingFunctions();
    e2d::Scheduler* scheduler = new e2d::Scheduler();
    std::vector<std::string> order;
    int callback = 0;
    scheduler->schedulePerFrame([&](float) { order.push_back("callback"); }, &callback, 0);
    e2d::Scheduler::performFunctionInRenderThread([&] {
        order.push_back("first");
        e2d::Scheduler::performFunctionInRenderThread([&] { order.push_back("second"); });
    });
    scheduler->update(0.0f);
    EXPECT_EQ((std::vector<std::string>{"first", "callback"}), order);
    scheduler->update(0.0f);
    EXPECT_EQ((std::vector<std::string>{"first", "callback", "second", "callback"}), order);
    // Dropped functions never run.
    e2d::Scheduler::performFunctionInRenderThread([&] { order.push_back("dropped"); });
    e2d::Scheduler::clearPendingFunctions();
    scheduler->update(0.0f);
    // Four entries from before plus this tick's "callback".
    EXPECT_EQ(5u, order.size());
    scheduler->release();
}

}  // namespace
