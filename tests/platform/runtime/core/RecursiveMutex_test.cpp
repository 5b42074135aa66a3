// test-labels: tsan
#include "platform/runtime/core/RecursiveMutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/runtime/files/PersistentManagerMutex.h"

// Takes the mutex twice on one thread and has a second thread try it, first while it is held and
// again after the last unlock.
TEST(RecursiveMutex, HolderMayLockAgainAndOthersWait) {
    rt::RecursiveMutex m;
    EXPECT_FALSE(m.IsLockedByCurrentThread());
    m.Lock();
    {
        rt::RecursiveMutex::AutoLock again(m);
        EXPECT_EQ(2, m.LockDepth());
        // Both start at the failing value, so the checks pass only if the thread really wrote its
        // results.
        bool otherGotIt = true, otherSeesItHeld = true;
        std::thread other([&] {
            otherGotIt = m.TryLock();
            if (otherGotIt) m.Unlock();
            otherSeesItHeld = !m.IsLockedByCurrentThread();
        });
        // Joining before the reads makes the plain bools safe to share.
        other.join();
        EXPECT_FALSE(otherGotIt);
        EXPECT_TRUE(otherSeesItHeld);
    }
    // The inner AutoLock gave back one level only; the outer Lock still holds.
    EXPECT_TRUE(m.IsLockedByCurrentThread());
    m.Unlock();
    EXPECT_FALSE(m.IsLockedByCurrentThread());
    bool otherGotIt = false;
    std::thread other([&] {
        otherGotIt = m.TryLock();
        if (otherGotIt) m.Unlock();
    });
    other.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(RecursiveMutex, PersistentManagerMutexIsOneObject) {
    EXPECT_EQ(&rt::GetPersistentManagerMutex(), &rt::GetPersistentManagerMutex());
    rt::RecursiveMutex::AutoLock lock(rt::GetPersistentManagerMutex());
    EXPECT_TRUE(rt::GetPersistentManagerMutex().IsLockedByCurrentThread());
}
