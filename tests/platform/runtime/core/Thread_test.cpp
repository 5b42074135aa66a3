// test-labels: tsan
// The runtime's thread, mutex and condition stand-ins: a worker waits on the condition under
// the mutex, the producer pushes and signals under the same mutex, and no wake-up is lost.
#include "platform/runtime/core/Thread.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/runtime/core/ConditionVariable.h"
#include "platform/runtime/core/Mutex.h"

namespace {

// A producer and one worker share this channel, with every field guarded by the mutex while the
// worker runs. The worker sleeps on the condition when the queue is empty and leaves once stop is
// set; the totals are read after it has been waited for.
struct Channel {
    rt::Mutex mutex;
    rt::ConditionVariable condition;
    std::deque<int> items;
    bool stop = false;
    long sum = 0;
    int received = 0;
};

void* consume(void* user) {
    Channel* c = static_cast<Channel*>(user);
    c->mutex.Lock();
    for (;;) {
        // Items are tested before stop, so everything queued ahead of the stop is still received.
        if (!c->items.empty()) {
            c->sum += c->items.front();
            c->items.pop_front();
            ++c->received;
            continue;
        }
        if (c->stop) break;
        // Waiting releases the mutex, and the loop tests the queue again after waking, so a
        // wake-up without an item does no harm.
        c->condition.WaitForSignal(c->mutex);
    }
    c->mutex.Unlock();
    return nullptr;
}

TEST(ThreadTest, AWorkerWokenByItsConditionReceivesEveryItem) {
    Channel channel;
    rt::Thread worker;
    worker.SetName("a-rather-long-thread-name");
    // The name is cut to its first 15 characters.
    EXPECT_STREQ("a-rather-long-t", worker.GetName());
    ASSERT_TRUE(worker.Run(&consume, &channel, rt::kBelowNormalPriority));
    // Certain to hold, because the worker cannot leave before stop is set.
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(rt::kBelowNormalPriority, worker.GetPriority());
    EXPECT_FALSE(worker.Run(&consume, &channel));  // one thread per object

    const int n = 20000;
    for (int i = 1; i <= n; ++i) {
        rt::Mutex::AutoLock lock(channel.mutex);
        channel.items.push_back(i);
        channel.condition.Signal();
    }
    {
        rt::Mutex::AutoLock lock(channel.mutex);
        channel.stop = true;
        channel.condition.Broadcast();
    }
    worker.WaitForExit();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(n, channel.received);
    EXPECT_EQ(static_cast<long>(n) * (n + 1) / 2, channel.sum);
}

TEST(ThreadTest, DestroyingARunningThreadObjectWaitsForIt) {
    Channel channel;
    {
        rt::Thread worker;
        ASSERT_TRUE(worker.Run(&consume, &channel, rt::kLowPriority));
        // Declared after the worker, so it is released first; otherwise the worker's destructor
        // would wait for a thread blocked on this mutex.
        rt::Mutex::AutoLock lock(channel.mutex);
        channel.items.push_back(7);
        channel.stop = true;
        channel.condition.Signal();
    }
    EXPECT_EQ(7, channel.sum);
}

}  // namespace
