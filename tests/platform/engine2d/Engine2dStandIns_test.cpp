// The 2D engine's stand-ins that the per-frame services rely on: the scheduler's order, the
// reference count and autorelease pool, the engine clock, the assertion line, file lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Scheduler.h"
#include "support/ResTestFiles.h"

namespace {

// Pins down what per-frame code leans on: the order of scheduler callbacks, what a callback may
// change during a tick, when autoreleased objects die, how engine time is counted and where files
// are found. The scheduler tests build a scheduler of their own, while the pool and clock tests go
// through the shared Director and step whole frames. Log, Director and file lookup are shared by
// the whole process, so the fixture empties the log before each test and destroys both singletons
// after it.
class Engine2dTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
    }
    void TearDown() override {
        e2d::Director::destroyInstance();
        e2d::FileUtils::destroyInstance();
    }
};

TEST_F(Engine2dTest, SystemPriorityCallbacksRunFirstInRegistrationOrder) {
    e2d::Scheduler scheduler;
    std::string order;
    // Only the addresses are used, as the keys that tell one target from another; the values are
    // not read.
    int a, b, c, d, e;
    scheduler.schedulePerFrame([&](float) { order += "game0 "; }, &a, 0);
    scheduler.schedulePerFrame([&](float) { order += "sysA "; }, &b, e2d::Scheduler::PRIORITY_SYSTEM);
    scheduler.schedulePerFrame([&](float) { order += "neg "; }, &c, -5);
    scheduler.schedulePerFrame([&](float) { order += "sysB "; }, &d, e2d::Scheduler::PRIORITY_SYSTEM);
    scheduler.schedulePerFrame([&](float) { order += "pos "; }, &e, 3);
    scheduler.update(0.f);
    // System callbacks come first in the order they were added, then the rest by rising priority:
    // -5, 0, 3.
    EXPECT_EQ("sysA sysB neg game0 pos ", order);
}

TEST_F(Engine2dTest, CallbacksMayUnscheduleAndScheduleDuringATick) {
    e2d::Scheduler scheduler;
    std::string order;
    int a, b, c;
    scheduler.schedulePerFrame(
        [&](float) {
            order += "a ";
            // `b` has priority 1 and is due after this callback, so its removal must take effect
            // within the running tick.
            scheduler.unscheduleUpdate(&b);  // a later one of this tick
            scheduler.unscheduleUpdate(&a);  // itself
            // Even at system priority, a callback added during a tick waits for the next one.
            scheduler.schedulePerFrame([&](float) { order += "c "; }, &c, e2d::Scheduler::PRIORITY_SYSTEM);
        },
        &a, 0);
    scheduler.schedulePerFrame([&](float) { order += "b "; }, &b, 1);
    scheduler.update(0.f);
    EXPECT_EQ("a ", order);
    scheduler.update(0.f);
    EXPECT_EQ("a c ", order);
    EXPECT_FALSE(scheduler.isScheduled(&a));
    EXPECT_TRUE(scheduler.isScheduled(&c));
}

TEST_F(Engine2dTest, PausedTargetsSkipTheirTicks) {
    e2d::Scheduler scheduler;
    int ticks = 0;
    // The last argument starts the target paused, so the first update passes it by and only the
    // one after the resume counts.
    scheduler.schedulePerFrame([&](float) { ++ticks; }, &ticks, 0, true);
    scheduler.update(0.f);
    scheduler.resumeTarget(&ticks);
    scheduler.update(0.f);
    EXPECT_EQ(1, ticks);
}

class Counted : public e2d::Ref {
public:
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }

private:
    // The counter belongs to the caller and must outlive the object, whose destructor writes to
    // it.
    int* m_deaths;
};

TEST_F(Engine2dTest, TheAutoreleasePoolReleasesOnceAFrame) {
    int deaths = 0;
    Counted* kept = new Counted(&deaths);
    Counted* dropped = new Counted(&deaths);
    kept->autorelease();
    dropped->autorelease();
    kept->retain();
    // One from new and one from retain; autorelease leaves the count as it is until the pool is
    // emptied.
    EXPECT_EQ(2u, kept->getReferenceCount());
    // The frame empties the pool: `kept` goes from 2 to 1, `dropped` from 1 to 0 and dies.
    e2d::Director::getInstance()->stepFrame(0.016f);
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(1u, kept->getReferenceCount());
    kept->release();
    EXPECT_EQ(2, deaths);
}

TEST_F(Engine2dTest, EngineTimeInMillisecondsIsTruncated) {
    e2d::Director* director = e2d::Director::getInstance();
    director->setEngTime(1.2345);
    // 1.2345 s is 1234.5 ms, cut to 1234.
    EXPECT_EQ(1234u, director->getEngTimeI());
    EXPECT_DOUBLE_EQ(1.2345, director->getEngTime());
    director->setEngTime(0.0);
    director->stepFrame(0.5f);
    director->stepFrame(0.25f);
    EXPECT_EQ(750u, director->getEngTimeI());
}

TEST_F(Engine2dTest, AFailedAssertionLogsAnErrorAndGoesOn) {
    bool after = false;
    E2D_ASSERT(1 == 2, "Thing:went wrong");
    after = true;
    EXPECT_TRUE(after);
    auto entries = android::logEntries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(android::LOG_ERROR, entries[0].priority);
    // Position 0 means the text starts with this; the line number after it is left open.
    EXPECT_EQ(0u, entries[0].text.find("Thing:went wrong function:TestBody line:"));
    e2d::log("plain %d", 5);
    EXPECT_EQ(android::LOG_DEBUG, android::logEntries().back().priority);
}

TEST_F(Engine2dTest, FileLookupWalksTheSearchPathsInOrder) {
    restest::TempDir first, second;
    second.write("both.txt", "second");
    first.write("both.txt", "first");
    second.write("only/second.txt", "2");
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    files->addSearchPath(second.path());
    // The flag puts this path in front, so `first` is searched before `second` although it was
    // added later.
    files->addSearchPath(first.path(), true);
    EXPECT_EQ(first.path() + "/both.txt", files->fullPathForFilename("both.txt"));
    EXPECT_EQ(second.path() + "/only/second.txt", files->fullPathForFilename("only/second.txt"));
    EXPECT_EQ("", files->fullPathForFilename("only"));  // a folder is not a file
    EXPECT_EQ("", files->fullPathForFilename("absent"));
    std::string absolute = second.path() + "/both.txt";
    EXPECT_EQ(absolute, files->fullPathForFilename(absolute));

    std::size_t size = 99;
    unsigned char* bytes = e2d::FileUtils::readFileBytes(files->fullPathForFilename("both.txt"), &size);
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(5u, size);
    EXPECT_STREQ("first", reinterpret_cast<char*>(bytes));  // terminated after the data
    free(bytes);
    // A failed read must also reset the size, which still holds 5 from the read before.
    EXPECT_EQ(nullptr, e2d::FileUtils::readFileBytes(first.path() + "/absent", &size));
    EXPECT_EQ(0u, size);
}

}  // namespace
