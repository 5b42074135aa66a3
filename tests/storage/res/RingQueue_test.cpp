// test-labels: tsan
#include "storage/res/RingQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "storage/res/OverflowRingQueue.h"

namespace {

// Each lap fills the ring, has a fifth push refused and drains it again. The refused -1 must never
// come out, or the running expected value would fail. Ten laps of 4 move 40 entries through, so
// indices that wrap at 8 go round five times.
TEST(RingQueueTest, HoldsExactlyItsCapacityAndNeverOverwrites) {
    RingQueue<int> ring(4);
    EXPECT_TRUE(ring.empty());
    // Many laps, so both indices wrap modulo twice the capacity.
    int next = 0, expected = 0;
    for (int lap = 0; lap < 10; ++lap) {
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(ring.push(next++));
        EXPECT_TRUE(ring.full());
        EXPECT_EQ(4u, ring.size());
        EXPECT_FALSE(ring.push(-1));
        int v = 0;
        ASSERT_TRUE(ring.peek(v));
        EXPECT_EQ(expected, v);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(ring.pop(v));
            EXPECT_EQ(expected++, v);
        }
        EXPECT_EQ(1u, ring.size());
        ASSERT_TRUE(ring.pop(v));
        EXPECT_EQ(expected++, v);
        EXPECT_FALSE(ring.pop(v));
    }
}

// 100 becomes 128, and a requested 0 still gives room for one entry.
TEST(RingQueueTest, CapacityRoundsUpToAPowerOfTwo) {
    EXPECT_EQ(512u, RingQueue<int>(512).capacity());
    EXPECT_EQ(128u, RingQueue<int>(100).capacity());
    EXPECT_EQ(1u, RingQueue<int>(0).capacity());
}

TEST(RingQueueTest, OneProducerAndOneConsumerNeedNoLock) {
    RingQueue<int> ring(64);
    const int n = 200000;
    // Wider than int, because the sum of 0 to 199999 is 19999900000. Only the consumer writes it,
    // and the main thread reads it after join().
    long long sum = 0;
    std::thread consumer([&] {
        int got = 0, v = 0, expected = 0;
        while (got < n) {
            if (!ring.pop(v)) {
                std::this_thread::yield();
                continue;
            }
            if (v != expected++) break;  // order broken: the sums below disagree
            sum += v;
            ++got;
        }
    });
    for (int i = 0; i < n; ++i)
        while (!ring.push(i)) std::this_thread::yield();
    consumer.join();
    EXPECT_EQ(static_cast<long long>(n) * (n - 1) / 2, sum);
}

// The first 8 of 30 entries fill the ring and 22 overflow. After ten pops, 30 to 34 must queue
// behind 10 to 29, even if the ring has room again; otherwise newer entries would overtake older
// ones.
TEST(OverflowRingQueueTest, KeepsEveryEntryInOrderPastTheRing) {
    OverflowRingQueue<int> queue(8);
    for (int i = 0; i < 30; ++i) queue.push(i);
    EXPECT_EQ(30u, queue.size());
    EXPECT_EQ(22u, queue.overflowSize());
    int v = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(queue.pop(v));
        EXPECT_EQ(i, v);
    }
    // Pushes while older entries wait in the overflow queue behind them.
    for (int i = 30; i < 35; ++i) queue.push(i);
    for (int i = 10; i < 35; ++i) {
        ASSERT_TRUE(queue.pop(v));
        EXPECT_EQ(i, v);
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop(v));
}

}  // namespace
