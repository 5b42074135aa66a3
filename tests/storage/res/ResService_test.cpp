// test-labels: tsan
#include "storage/res/ResService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/ResTestFiles.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/base/Scheduler.h"
#include "base/FileNameHash.h"

namespace {

using restest::ListenerEvent;
using restest::RecordingListener;

// A task that counts what the service does with it.
struct TaskCounts {
    int done = 0;
    int finished = 0;
    int freed = 0;
};

// Counts live outside the task because Free deletes the object, so a test can still read what
// happened to a task that is gone. The TaskCounts must therefore outlive the task.
class CountingTask : public Task {
public:
    CountingTask(TaskCounts* counts, bool result = true) : m_counts(counts), m_result(result) {}
    bool Do() override {
        ++m_counts->done;
        return m_result;
    }
    void Finish() override { ++m_counts->finished; }
    // Counts first and deletes last, since no member may be touched once the object is gone. This
    // ties the class to tasks made with new: one on the stack must never reach the service.
    void Free() override {
        ++m_counts->freed;
        delete this;
    }

private:
    TaskCounts* m_counts;
    bool m_result;
};

// Fixture giving each test a fresh service that is not yet started. Tests usually queue their
// requests first and start the threads afterwards, so joins and ring order don't depend on how
// fast the loader runs. Results reach listeners only through update(), which the test calls on its
// own thread. TearDown runs after the test body's locals are gone, so a test should leave no
// listener waiting.
class ResServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        // Makes the temporary folder the only search path, so a relative name such as "a.txt"
        // finds the file that dir.write created.
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path()});
        // The read count outlives a single test, so it starts from zero here for the tests that
        // check how often a file was really read.
        e2d::FileUtils::resetReadCount();
        service = ResService::getInstance();
    }
    void TearDown() override {
        // The service goes first because its loads read through FileUtils, which must still exist
        // while a loader thread can be working.
        ResService::destroyInstance();
        e2d::FileUtils::destroyInstance();
        e2d::Director::destroyInstance();
    }

    // The hash of the path is the key under which the service joins, finds and aborts requests, so
    // callers pass hashFileName(path) to the other calls. The returned id names one listener
    // within the request; it is 0 when there is no listener or the service has stopped.
    unsigned load(const char* path, RecordingListener* listener, int priority = 0) {
        return service->RequestAsyncLoad(path, hashFileName(path), listener, priority, false, kResRequestFile, nullptr);
    }
    // Starts the threads and waits until `n` requests wait for delivery.
    void startAndWaitDone(std::size_t n) {
        service->Start();
        // Done requests stay counted until update() delivers them, so the count can't slip back
        // below n while this waits. The exact check after it catches extra requests. A failed
        // ASSERT leaves only this helper, and the test body still goes on.
        ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneRequestCount() >= n; }));
        EXPECT_EQ(n, service->GetDoneRequestCount());
    }
    // Flattens the events into one string, such as "1C 1F 2C 2F ", where C is a completion and F a
    // free. Each entry ends in a space, so expected strings need the trailing one too.
    std::string kinds() const {
        std::string s;
        for (const ListenerEvent& e : events) s += e.name + e.kind + " ";
        return s;
    }

    restest::TempDir dir;
    ResService* service = nullptr;
    // Shared by the listeners of a test, which is what makes the order between different listeners
    // visible.
    std::vector<ListenerEvent> events;
};

TEST_F(ResServiceTest, TwoLoadsOfOnePathReadOnceAndAnswerBothInOrder) {
    dir.write("a.txt", "alpha");
    RecordingListener first("1", &events), second("2", &events);
    unsigned id1 = load("a.txt", &first);
    unsigned id2 = load("a.txt", &second);
    EXPECT_NE(id1, id2);
    // The second load joined the first request, so one request carries two listeners. Their ids
    // still differ, which lets an abort pick one of them.
    EXPECT_EQ(1u, service->GetPendingRequestCount());

    startAndWaitDone(1);
    EXPECT_EQ(1u, e2d::FileUtils::getReadCount());
    service->update(0.f);

    EXPECT_EQ("1C 1F 2C 2F ", kinds());
    // Completions and frees alternate, so the completions sit at indexes 0 and 2.
    EXPECT_EQ(id1, events[0].id);
    EXPECT_EQ(id2, events[2].id);
    EXPECT_EQ("alpha", events[0].bytes);
    EXPECT_EQ("alpha", events[2].bytes);
    EXPECT_EQ(0, events[0].status);
    EXPECT_EQ(0u, service->GetPendingRequestCount());
}

// A single update() answers at most six requests and leaves the rest in the done ring for the next
// frame: of 7 loads, 6 are answered, 1 stays counted as done, and the second update brings the
// total to 7.
TEST_F(ResServiceTest, SevenCompletedLoadsAreDeliveredSixThenOne) {
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (int i = 0; i < 7; ++i) {
        std::string name = "f" + std::to_string(i);
        dir.write(name, name);
        // Held by pointer so that each listener keeps its address when the vector grows; the
        // service has already been given that address.
        listeners.emplace_back(new RecordingListener(name, &events));
        load(name.c_str(), listeners.back().get());
    }
    startAndWaitDone(7);
    service->update(0.f);
    int answered = 0;
    for (auto& l : listeners) answered += l->completed;
    EXPECT_EQ(6, answered);
    EXPECT_EQ(1u, service->GetDoneRequestCount());
    service->update(0.f);
    answered = 0;
    for (auto& l : listeners) answered += l->completed;
    EXPECT_EQ(7, answered);
}

TEST_F(ResServiceTest, LoadRingZeroIsServedFirst) {
    dir.write("low", "l");
    dir.write("mid", "m");
    dir.write("high", "h");
    RecordingListener low("low", &events), mid("mid", &events), high("high", &events);
    // Queued in the reverse of the expected order, so serving by arrival would give low, mid, high
    // and fail the test. All three are queued before the threads start, otherwise the first could
    // be read before the others exist.
    load("low", &low, 2);
    load("mid", &mid, 1);
    load("high", &high, 0);
    startAndWaitDone(3);
    service->update(0.f);
    EXPECT_EQ("highC highF midC midF lowC lowF ", kinds());
}

TEST_F(ResServiceTest, FailedReadAndUnservedTypeReportTheirStatus) {
    RecordingListener missing("missing", &events), other("other", &events);
    load("no-such-file", &missing);
    // Request type 1 is not served: it logs a message and reports status 1, while a file that
    // can't be read reports status 2.
    service->RequestAsyncLoad("x", hashFileName("x"), &other, 0, false, 1, nullptr);
    startAndWaitDone(2);
    service->update(0.f);
    // Stops the test before the indexes below could run past the end. The order is completion then
    // free for each listener, so 0 and 2 are the completions.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(2, events[0].status);
    EXPECT_EQ(nullptr, missing.lastData);
    EXPECT_EQ(1, events[2].status);
    EXPECT_TRUE(android::logContains("ResService::ExcuteResRequest(), http request is un implemented."));
}

TEST_F(ResServiceTest, EveryListenerGetsBytesOfItsOwn) {
    dir.write("shared", "same bytes");
    // The last argument makes a listener keep the bytes it is handed, in taken. One read serves
    // all three, so the service has to hand out separate copies.
    RecordingListener a("a", &events, true), b("b", &events, true), c("c", &events, true);
    load("shared", &a);
    load("shared", &b);
    load("shared", &c);
    startAndWaitDone(1);
    service->update(0.f);
    ASSERT_NE(nullptr, a.taken);
    ASSERT_NE(nullptr, b.taken);
    ASSERT_NE(nullptr, c.taken);
    EXPECT_NE(a.taken, b.taken);
    EXPECT_NE(b.taken, c.taken);
    // Ten is the length of the text without its terminating NUL, which the file doesn't contain.
    EXPECT_EQ(0, std::memcmp(a.taken, "same bytes", 10));
    EXPECT_EQ(0, std::memcmp(c.taken, "same bytes", 10));
    // Each frees its own buffer: the sanitizer build catches a double free or a leak here.
}

TEST_F(ResServiceTest, AbortingOneOfTwoListenersLeavesTheOtherDelivery) {
    dir.write("p", "payload");
    RecordingListener kept("kept", &events), aborted("aborted", &events);
    load("p", &kept);
    // Both loads share one request, so the hash alone would not say whom to drop; this id selects
    // the second listener.
    unsigned id = load("p", &aborted);
    service->AbortAsyncLoad(hashFileName("p"), id);
    EXPECT_EQ("abortedF ", kinds());  // freed at once, never completed

    startAndWaitDone(1);
    service->update(0.f);
    EXPECT_EQ("abortedF keptC keptF ", kinds());
    EXPECT_EQ(1, aborted.freed);
    EXPECT_EQ(0, aborted.completed);
}

TEST_F(ResServiceTest, AbortingTheOnlyListenerKeepsTheRequestForLaterJoiners) {
    dir.write("p", "payload");
    RecordingListener gone("gone", &events), late("late", &events);
    unsigned id = load("p", &gone);
    service->AbortAsyncLoad(hashFileName("p"), id);
    // Losing its last listener does not cancel a request. It stays pending, so a later load of the
    // same path can join it instead of queueing a second read.
    EXPECT_TRUE(service->HasPendingRequest(hashFileName("p")));

    load("p", &late);  // joins the pending request
    EXPECT_EQ(1u, service->GetPendingRequestCount());
    startAndWaitDone(1);
    EXPECT_EQ(1u, e2d::FileUtils::getReadCount());
    service->update(0.f);
    EXPECT_EQ("goneF lateC lateF ", kinds());
    // Index 0 is the free from the abort, so the late listener's completion is at index 1.
    EXPECT_EQ("payload", events[1].bytes);
}

TEST_F(ResServiceTest, AbortingAnAbandonedRequestCancelsIt) {
    dir.write("p", "payload");
    RecordingListener gone("gone", &events), fresh("fresh", &events);
    unsigned id = load("p", &gone);
    service->AbortAsyncLoad(hashFileName("p"), id);
    // Nobody waits any more: an abort that finds no live listener cancels the request.
    service->AbortAsyncLoad(hashFileName("p"), id);
    EXPECT_FALSE(service->HasPendingRequest(hashFileName("p")));
    EXPECT_EQ(1, gone.freed);  // not freed twice

    // A cancelled request still passes through the rings and is counted as done, which is why this
    // waits for 1 although no file is read. The update then drops it without calling a listener.
    startAndWaitDone(1);
    EXPECT_EQ(0u, e2d::FileUtils::getReadCount());  // a cancelled request is not executed
    service->update(0.f);
    EXPECT_EQ("goneF ", kinds());

    // The path is free for a new request.
    load("p", &fresh);
    // The threads are already running, so the test only waits here instead of starting them again.
    ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneRequestCount() == 1; }));
    service->update(0.f);
    EXPECT_EQ("goneF freshC freshF ", kinds());
}

TEST_F(ResServiceTest, AbortingARequestWithoutListenersCancelsIt) {
    dir.write("p", "payload");
    // A load without a listener is queued all the same, but there is nobody to identify, so the id
    // is 0.
    EXPECT_EQ(0u, load("p", nullptr));
    EXPECT_TRUE(service->HasPendingRequest(hashFileName("p")));
    // No listener of this request has the id, and none is waiting, so the abort cancels the whole
    // request.
    service->AbortAsyncLoad(hashFileName("p"), 12345);
    EXPECT_FALSE(service->HasPendingRequest(hashFileName("p")));
    service->AbortAsyncLoad(hashFileName("unknown"), 1);  // nothing to abort: nothing happens
    startAndWaitDone(1);
    service->update(0.f);
    EXPECT_EQ(0u, e2d::FileUtils::getReadCount());
}

TEST_F(ResServiceTest, AListenerAskingForTheSamePathAgainStartsANewRequest) {
    dir.write("again", "bytes");
    RecordingListener first("first", &events), second("second", &events);
    // Runs inside update(), while the first request is being answered. If that request could still
    // be joined, the second listener would attach to something already finished, and no second
    // read would happen.
    first.onCompleted = [&](unsigned, ResLoadInfo&) { load("again", &second); };
    load("again", &first);
    startAndWaitDone(1);
    service->update(0.f);
    // The new request is one of its own, not the finished one: it is read again and answered.
    // The loader may already have read it before this frame's delivery loop ends, so the
    // second answer may come in this frame or in a later one.
    EXPECT_EQ(0u, kinds().find("firstC firstF "));
    // The condition itself calls update(), because the second answer is delivered only by a frame.
    // Waiting on the done count alone would not be enough, as the answer may already have come.
    ASSERT_TRUE(restest::waitFor([&] {
        service->update(0.f);
        return kinds() == "firstC firstF secondC secondF ";
    })) << kinds();
    EXPECT_FALSE(service->HasPendingRequest(hashFileName("again")));
    EXPECT_EQ(2u, e2d::FileUtils::getReadCount());
}

TEST_F(ResServiceTest, AListenerMayStopTheServiceDuringDelivery) {
    dir.write("a", "1");
    dir.write("b", "2");
    RecordingListener a("a", &events), b("b", &events);
    // Stop runs in the middle of the delivery loop. It frees what still waits, here b, and then
    // returns into the delivery of a, which must still be freed once itself. That gives the order
    // aC, bF, aF.
    a.onCompleted = [&](unsigned, ResLoadInfo&) { service->Stop(); };
    load("a", &a);
    load("b", &b);
    startAndWaitDone(2);
    service->update(0.f);
    EXPECT_EQ("aC bF aF ", kinds());  // b, still waiting, is freed by the stop
    // A frame after the stop must neither deliver b nor free it a second time.
    service->update(0.f);
    EXPECT_EQ(1, b.freed);
}

TEST_F(ResServiceTest, PathsLongerThanTheRecordBufferAreReadWhole) {
    // Folders of 100 characters: the path passes 255 characters, and a cut path would name
    // another (missing) file.
    std::string rel = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c') + ".txt";
    std::string full = dir.write(rel, "deep");
    // The relative part alone has 100 + 1 + 100 + 1 + 100 + 4 = 306 characters. The length comes
    // from nested folders because file systems commonly limit a single name to 255.
    ASSERT_GT(full.size(), 300u);
    RecordingListener l("deep", &events);
    load(full.c_str(), &l);
    startAndWaitDone(1);
    service->update(0.f);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(0, events[0].status);
    EXPECT_EQ("deep", events[0].bytes);
}

// Task requests are joined by key like file loads, and the name and hash overloads lead to the
// same request. The first task does the work for both listeners, so the service frees the joining
// task at once without running it.
TEST_F(ResServiceTest, TaskRequestRunsOnTheLoaderAndAJoiningTaskIsFreedUnrun) {
    TaskCounts first, joined;
    RecordingListener a("a", &events), b("b", &events);
    Task* task = new CountingTask(&first);
    service->RequestAsyncTask("job", task, &a, 2);
    service->RequestAsyncTask(hashFileName("job"), new CountingTask(&joined), &b, 0);
    EXPECT_EQ(1, joined.freed);
    EXPECT_EQ(0, joined.done);

    startAndWaitDone(1);
    service->update(0.f);
    EXPECT_EQ("aC aF bC bF ", kinds());
    EXPECT_EQ(0, events[0].status);
    EXPECT_EQ(1, first.done);
    EXPECT_EQ(1, first.freed);
    EXPECT_EQ(0, first.finished);  // request tasks are answered through their listeners

    TaskCounts failing;
    RecordingListener c("c", &events);
    service->RequestAsyncTask("job2", new CountingTask(&failing, false), &c, 0);
    // The service is already running from the first half, so this waits without starting it. The
    // earlier request has been delivered, which is why the count of 1 can only mean this one.
    ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneRequestCount() == 1; }));
    service->update(0.f);
    ASSERT_EQ(1, c.completed);
    // The last two events are c's completion and its free, so size() - 2 is the completion. A
    // false result from Do becomes status 1.
    EXPECT_EQ(1, events[events.size() - 2].status);  // c's OperationCompleted: the task failed
    EXPECT_EQ(1, failing.freed);
}

// update() finishes and frees at most two plain tasks per frame, so five tasks take three frames:
// 2, then 4, then 5.
TEST_F(ResServiceTest, TasksFinishAndFreeTwoPerFrame) {
    TaskCounts counts;
    for (int i = 0; i < 5; ++i) service->DoAsyncTask(new CountingTask(&counts));
    service->Start();
    // The tasks count into plain ints away from this thread, so the test reads them only after the
    // done count shows that all five have run.
    ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneTaskCount() == 5; }));
    EXPECT_EQ(5, counts.done);
    service->update(0.f);
    EXPECT_EQ(2, counts.finished);
    EXPECT_EQ(2, counts.freed);
    service->update(0.f);
    service->update(0.f);
    EXPECT_EQ(5, counts.finished);
    EXPECT_EQ(5, counts.freed);
}

struct FuncTaskRecord {
    int worked = 0;
    int finished = 0;
    // Starts as false, so the test sees true only if the worker's result really reached the
    // completion.
    bool success = false;
};

// The work function and the completion share no captures; everything passes through the one user
// pointer. The record must therefore live until the update that calls the completion.
TEST_F(ResServiceTest, FunctionTasksHandTheirResultToTheCompletion) {
    FuncTaskRecord record;
    service->DoAsyncTask(
        [](void* user) {
            ++static_cast<FuncTaskRecord*>(user)->worked;
            return true;
        },
        [](bool success, void* user) {
            auto* r = static_cast<FuncTaskRecord*>(user);
            ++r->finished;
            r->success = success;
        },
        &record);
    service->Start();
    ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneTaskCount() == 1; }));
    service->update(0.f);
    EXPECT_EQ(1, record.worked);
    EXPECT_EQ(1, record.finished);
    EXPECT_TRUE(record.success);
}

TEST_F(ResServiceTest, ATaskQueuedAfterStopNeverRuns) {
    service->Start();
    service->Stop();
    TaskCounts counts;
    service->DoAsyncTask(new CountingTask(&counts));
    for (int i = 0; i < 3; ++i) service->update(0.f);
    EXPECT_EQ(0, counts.done);
    EXPECT_EQ(0, counts.finished);
    // The service takes ownership of a task even when it no longer accepts work, so the task is
    // freed once without Do or Finish and the caller must not delete it.
    EXPECT_EQ(1, counts.freed);

    RecordingListener late("late", &events);
    // A refused load returns id 0 and frees the listener before returning, with no completion, so
    // the caller gets its free without any further frame.
    EXPECT_EQ(0u, load("anything", &late));
    EXPECT_EQ("lateF ", kinds());
}

TEST_F(ResServiceTest, StopAnswersEverythingPendingWithFreeOnly) {
    dir.write("done", "d");
    RecordingListener finished("finished", &events), queued("queued", &events), joined("joined", &events);
    TaskCounts taskCounts, requestTask;
    load("done", &finished);
    startAndWaitDone(1);  // one result waits in the done ring
    service->Stop();
    // The bytes were already loaded, but no update has delivered them. Stop does not complete such
    // a request late; it only frees the listener.
    EXPECT_EQ("finishedF ", kinds());
    EXPECT_EQ(0, finished.completed);
    EXPECT_EQ(0u, service->GetPendingRequestCount());

    // A service stopped before it ever ran frees its queued work too.
    ResService::destroyInstance();
    // The fixture's pointer must be renewed, since load() goes through it and the old instance is
    // gone.
    service = ResService::getInstance();
    // Drops the events of the first half, so the string compared below holds only what the new
    // instance did.
    events.clear();
    load("done", &queued);
    load("done", &joined);
    service->RequestAsyncTask("t", new CountingTask(&requestTask), nullptr, 0);
    service->DoAsyncTask(new CountingTask(&taskCounts));
    service->Stop();
    EXPECT_EQ("queuedF joinedF ", kinds());
    EXPECT_EQ(0, requestTask.done);
    EXPECT_EQ(1, requestTask.freed);
    EXPECT_EQ(0, taskCounts.done);
    EXPECT_EQ(1, taskCounts.freed);
}

TEST_F(ResServiceTest, ProgressRecordsArriveThreePerFrameInOrderAndNoneIsDropped) {
    struct Seen {
        std::vector<std::pair<int64_t, int64_t>> records;
    } seen;
    service->AddUpdateProgressListner(
        [](int64_t done, int64_t total, void* user) { static_cast<Seen*>(user)->records.emplace_back(done, total); },
        &seen);
    // More records than the ring can hold, all posted before the first update, so none is consumed
    // in between and the last ones depend on the queue not dropping anything.
    const int n = ResService::kProgressRingSize + 50;  // past the ring's size
    for (int i = 0; i < n; ++i) service->NotifyUpdateProgressInfo(i, n);
    service->update(0.f);
    ASSERT_EQ(3u, seen.records.size());
    while (seen.records.size() < static_cast<std::size_t>(n)) {
        std::size_t before = seen.records.size();
        service->update(0.f);
        // Each frame must bring at least one more record; without this check a lost record would
        // keep the loop running forever. The last frame may bring fewer than three.
        ASSERT_GT(seen.records.size(), before);
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(i, seen.records[i].first);

    service->NotifyUpdateProgressInfo(1, 2);
    // The record just posted is still undelivered. If removing the listener kept it, the listener
    // added next would receive it and the count would pass n.
    service->RemoveUpdateProgressListner();  // also drops what was not delivered
    service->AddUpdateProgressListner(
        [](int64_t done, int64_t total, void* user) { static_cast<Seen*>(user)->records.emplace_back(done, total); },
        &seen);
    service->update(0.f);
    EXPECT_EQ(static_cast<std::size_t>(n), seen.records.size());
}

// An operation that ends removes the progress listener only while it is still its own: a
// later operation's listener, which replaced it, stays.
TEST_F(ResServiceTest, AnEndTakesOnlyItsOwnProgressListener) {
    int first = 0, second = 0;
    // Both listeners use this same function, so only the user pointer tells them apart, and that
    // is what the removal compares.
    auto count = [](int64_t, int64_t, void* user) { ++*static_cast<int*>(user); };
    service->AddUpdateProgressListner(count, &first);
    service->AddUpdateProgressListner(count, &second);  // a later operation's
    // A removal with a pointer that is no longer current returns false and leaves the newer
    // listener in place.
    EXPECT_FALSE(service->RemoveUpdateProgressListner(&first));
    EXPECT_EQ(&second, service->GetUpdateProgressUser());
    service->NotifyUpdateProgressInfo(1, 2);
    service->update(0.f);
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    EXPECT_TRUE(service->RemoveUpdateProgressListner(&second));
    EXPECT_EQ(nullptr, service->GetUpdateProgressUser());
    service->NotifyUpdateProgressInfo(1, 2);
    service->update(0.f);
    EXPECT_EQ(1, second);
}

struct DownloadSeen {
    int calls = 0;
    // Starts as true so that a failed download has to be reported by the callback to turn it
    // false; the initial value can't pass the test.
    bool success = true;
    int progressA = 0;
    int progressB = 0;
};

TEST_F(ResServiceTest, DownloadsGetIdsAnAnswerAndReplaceTheProgressListener) {
    DownloadSeen seen;
    auto done = [](bool success, unsigned char*, std::size_t, void* user, const char*) {
        auto* s = static_cast<DownloadSeen*>(user);
        ++s->calls;
        s->success = success;
    };
    int first = service->downHttpFile("http://127.0.0.1:9/a", done, "", [](int64_t, int64_t, void* u) {
        ++static_cast<DownloadSeen*>(u)->progressA;
    }, &seen, "", 0);
    int second = service->downHttpFile("http://127.0.0.1:9/b", done, "", [](int64_t, int64_t, void* u) {
        ++static_cast<DownloadSeen*>(u)->progressB;
    }, &seen, "", 0);
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    // Downloads count as running from the moment they are requested, before any thread has
    // started, until an update delivers their answer.
    EXPECT_EQ(2u, service->GetRunningDownloadCount());
    service->setSpeedLimit(first, 64);
    service->cancelDownload(77);  // unknown ids are ignored

    // Both progress functions receive the same record, so the two counters show which function was
    // called. Only the second is, as each download's progress listener replaces the one before.
    service->NotifyUpdateProgressInfo(1, 10);
    service->update(0.f);
    EXPECT_EQ(0, seen.progressA);
    EXPECT_EQ(1, seen.progressB);

    service->Start();
    ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneDownloadCount() == 2; }));
    service->update(0.f);
    EXPECT_EQ(2, seen.calls);
    EXPECT_FALSE(seen.success);  // nothing listens on port 9: each download fails
    EXPECT_EQ(0u, service->GetRunningDownloadCount());
}

TEST_F(ResServiceTest, DeliversFromTheSchedulerAtSystemPriority) {
    dir.write("s", "sched");
    std::vector<std::string> order;
    e2d::Scheduler* scheduler = e2d::Director::getInstance()->getScheduler();
    // The game callback is scheduled before the service, so the expected order can come only from
    // the priorities. The listener appears between the two because it is called from inside the
    // service's update.
    scheduler->schedulePerFrame([&](float) { order.push_back("game"); }, &order, 0);
    scheduler->schedulePerFrame(
        [&](float dt) {
            order.push_back("service");
            service->update(dt);
        },
        service, e2d::Scheduler::PRIORITY_SYSTEM);
    RecordingListener l("l", &events);
    l.onCompleted = [&](unsigned, ResLoadInfo&) { order.push_back("listener"); };
    load("s", &l);
    startAndWaitDone(1);
    e2d::Director::getInstance()->stepFrame(1.f / 30);
    EXPECT_EQ((std::vector<std::string>{"service", "listener", "game"}), order);
}

TEST_F(ResServiceTest, ASecondInstanceAssertsAndLeavesTheSharedOne) {
    ResService* second = new ResService();
    EXPECT_TRUE(android::logContains("ResService:Attempted to allocate a second instance of a singleton. function:"));
    EXPECT_EQ(service, ResService::getInstance());
    // Releasing the extra object must not clear the pointer to the shared instance, even though
    // both have the same type.
    second->release();
    EXPECT_EQ(service, ResService::peekInstance());
}

}  // namespace
