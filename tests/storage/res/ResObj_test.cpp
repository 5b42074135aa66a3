// test-labels: tsan
#include "storage/res/ResObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "storage/res/ResObjManager.h"
#include "storage/res/ResService.h"
#include "support/ResTestFiles.h"

namespace {

// Drives resource objects through loading, presenting, reference counting and delayed destruction,
// with the real service reading files from a temporary directory. A typical test writes a file,
// asks the manager for it and runs a frame: the service delivers finished reads to the objects,
// then the manager gives its deferred answers and works through its release queues. TestRes notes
// its hooks through g_calls, User logs the answers it gets, and g_destroyed counts destructors, so
// tests can compare exact sequences. Time is the Director's engine clock, which tests set by hand
// to make due times exact.
std::vector<std::string>* g_calls = nullptr;
int g_destroyed = 0;

// Hooks may run while no list is installed, hence the null check. TearDown clears g_calls only
// after the manager is released, so hooks run by that release still have a list to write to.
void note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// A kind that records its hooks; `asyncKind` makes its presentation complete later.
class TestRes : public ResObj {
public:
    TestRes(const char* name, ResObjManager* manager, bool asyncKind) : ResObj(name, manager) {
        SetAsyncPresent(asyncKind);
    }
    ~TestRes() override { ++g_destroyed; }

    // The bytes go into the note so a test can tell which data was presented, as when a reload
    // must show v2 and not v1.
    void PresentImpl() override {
        note("present " + bytes());
    }
    void DepresentImpl() override { note("depresent"); }
    void PresentImplAsync() override { note("presentAsync " + bytes()); }
    void AbortPresentImpl() override { note("abortPresent"); }
    // Without syncBytes the state stays as it was, so nothing counts as prepared. With them the
    // buffer is filled and the state moves to prepared, from where SyncLoad goes on to present.
    void PrepareResSync() override {
        note("prepareSync");
        if (syncBytes.empty()) return;
        GetData().append(syncBytes.data(), syncBytes.size());
        SetLoadState(kResStatePrepared);
    }

    // What the decoder thread's hand-back does for an asynchronous kind.
    void CompleteAsyncPresent() {
        SetAsyncPresent(false);
        // The state changes before the notification because User reads it inside setResource; in
        // the other order it would log the presenting state.
        SetLoadState(kResStateReady);
        NotifyLoadFinish();
    }
    std::string bytes() const {
        return std::string(reinterpret_cast<const char*>(GetData().data), static_cast<std::size_t>(GetData().size));
    }

    std::string syncBytes;
};

class TestManager : public ResObjManager {
public:
    // The object gets its handle before the manager registers it. Tests never delete what this
    // returns: the manager destroys it through Remove, DestroyAll or its release queues.
    ResObj* Create(const char* name, unsigned hash) override {
        TestRes* object = new TestRes(name, this, asyncKind);
        object->SetHandle(hash);
        AddResource(object);
        return object;
    }
    bool asyncKind = false;
};

// The state is copied at the moment of the call, since the object may have moved on when the test
// looks. withRecord tells the two ways of answering apart: with a listener record while a load
// finishes, without one when the manager answers from its update.
struct UserCall {
    std::string user;
    ResObj* object;
    int state;
    bool withRecord;
    unsigned requestId;  // from the record, when there is one
};

class User : public UiResourceProtocol {
public:
    // The log is not owned. Several users share one vector, so it also shows the order in which
    // different users were told.
    User(const std::string& name, std::vector<UserCall>* log) : m_name(name), m_log(log) {}
    void setResource(ResObj* resource, void* userData) override {
        // userData is null when the manager answers from its update; the id is then logged as 0.
        unsigned id = userData ? static_cast<ResLoadedListener*>(userData)->requestId : 0;
        m_log->push_back(UserCall{m_name, resource, resource->GetLoadState(), userData != nullptr, id});
        if (onSet) onSet(resource);
    }
    std::function<void(ResObj*)> onSet;

private:
    std::string m_name;
    std::vector<UserCall>* m_log;
};

class ResObjTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        g_calls = &calls;
        g_destroyed = 0;
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path()});
        // The read counter is static and would carry over from an earlier test, while tests here
        // compare it with exact values.
        e2d::FileUtils::resetReadCount();
        service = ResService::getInstance();
        service->Start();
        manager = new TestManager();
        // The clock starts at 1000 ms, so with the 200 ms delay a release is due at 1200 unless
        // the test moves the time.
        setNow(1000);
    }
    void TearDown() override {
        // The manager is released while the service still exists, because objects with a read on
        // its way withdraw it there.
        manager->release();
        ResService::destroyInstance();
        e2d::FileUtils::destroyInstance();
        e2d::Director::destroyInstance();
        g_calls = nullptr;
    }

    // The engine clock takes seconds as a double, so 1199 ms is passed as 1.199.
    static void setNow(unsigned ms) { e2d::Director::getInstance()->setEngTime(ms / 1000.0); }
    // Waits for the service's reads and delivers them, then runs the manager's frame.
    void frame(std::size_t reads = 0) {
        // Waiting only makes sure that many reads are finished on the service's side; no object
        // hears of them before update runs on this thread. Zero skips the wait.
        if (reads) {
            // A failed assertion returns from this helper only, so the calling test goes on
            // without either update having run.
            ASSERT_TRUE(restest::waitFor([&] { return service->GetDoneRequestCount() >= reads; }));
        }
        service->update(0.f);
        manager->update(0.f);
    }
    // The user is answered during this frame, so users has already grown by one entry on return.
    // The cast holds because TestManager creates nothing but TestRes.
    TestRes* loadReady(const char* name, const std::string& bytes, User* user) {
        dir.write(name, bytes);
        ResObj* out = nullptr;
        manager->AsyncLoad(name, user, &out, 2, 0, false);
        frame(1);
        return static_cast<TestRes*>(out);
    }

    restest::TempDir dir;
    ResService* service = nullptr;
    TestManager* manager = nullptr;
    std::vector<std::string> calls;
    std::vector<UserCall> users;
};

TEST_F(ResObjTest, LoadsThroughTheStatesAndTellsTheUserOnceReady) {
    dir.write("sheet", "bytes!");
    User user("u", &users);
    ResObj* out = nullptr;
    unsigned id = manager->AsyncLoad("sheet", &user, &out, 1, 7, true);
    ASSERT_NE(nullptr, out);
    // The first id is 1, so it cannot be mistaken for the 0 that UserCall stores when there is no
    // record.
    EXPECT_EQ(1u, id);
    EXPECT_EQ(hashFileName("sheet"), out->GetHandle());
    EXPECT_EQ(out, manager->GetByName("sheet"));
    // Even if the read is already done on its thread, the state cannot advance before the
    // service's update.
    EXPECT_EQ(kResStatePreparing, out->GetLoadState());
    EXPECT_EQ(1, out->GetPriority());
    EXPECT_EQ(7, out->GetUserValue());
    EXPECT_TRUE(out->GetUserFlag());
    EXPECT_TRUE(users.empty());

    frame(1);
    EXPECT_EQ(kResStateReady, out->GetLoadState());
    EXPECT_EQ((std::vector<std::string>{"present bytes!"}), calls);
    ASSERT_EQ(1u, users.size());
    EXPECT_TRUE(users[0].withRecord);
    EXPECT_EQ(id, users[0].requestId);
    EXPECT_EQ(kResStateReady, users[0].state);

    // Depresent gives up the presentation but keeps the bytes, so Present works again without
    // another read. Unload depresents as well and then drops the buffer, which gives two present
    // and two depresent notes.
    out->Depresent(false);
    EXPECT_EQ(kResStatePrepared, out->GetLoadState());
    out->Present();
    EXPECT_EQ(kResStateReady, out->GetLoadState());
    out->Unload();
    EXPECT_EQ(kResStateNone, out->GetLoadState());
    EXPECT_EQ(nullptr, out->GetData().data);
    EXPECT_EQ(0u, out->GetData().size);
    EXPECT_EQ((std::vector<std::string>{"present bytes!", "depresent", "present bytes!", "depresent"}), calls);
}

TEST_F(ResObjTest, AFailedReadEndsInTheFailedStateAndLaterUsersAreToldFromUpdate) {
    User first("first", &users), later("later", &users);
    ResObj* out = nullptr;
    manager->AsyncLoad("missing", &first, &out, 2, 0, false);
    frame(1);
    EXPECT_EQ(kResStateFailed, out->GetLoadState());
    ASSERT_EQ(1u, users.size());
    EXPECT_EQ(kResStateFailed, users[0].state);

    // The failed object stays registered, so the second request finds it and waits for the
    // manager's update instead of starting a read.
    manager->AsyncLoad("missing", &later, &out, 2, 0, false);
    EXPECT_EQ(1u, users.size());  // not from inside AsyncLoad
    manager->update(0.f);
    ASSERT_EQ(2u, users.size());
    EXPECT_EQ("later", users[1].user);
    EXPECT_FALSE(users[1].withRecord);
    EXPECT_EQ(0u, service->GetPendingRequestCount());  // not requested again
}

TEST_F(ResObjTest, AReadyObjectIsHandedOutOnTheNextUpdate) {
    User first("first", &users), second("second", &users), third("third", &users);
    ResObj* ready = loadReady("r", "data", &first);
    ASSERT_EQ(kResStateReady, ready->GetLoadState());
    ResObj* out = nullptr;
    // Both requests find the finished object, so no listener record is made; each becomes a
    // deferred entry that the manager answers in its next update.
    unsigned idSecond = manager->AsyncLoad("r", &second, &out, 2, 0, false);
    unsigned idThird = manager->AsyncLoad("r", &third, &out, 2, 0, false);
    EXPECT_EQ(ready, out);
    EXPECT_EQ(1u, users.size());
    EXPECT_EQ(2u, manager->GetDeferredCount());

    // Cancelling takes the object and the id together, so only the third user's entry goes and the
    // second is still answered.
    manager->CancelAsyncLoad(out, idThird);
    manager->update(0.f);
    ASSERT_EQ(2u, users.size());
    EXPECT_EQ("second", users[1].user);
    EXPECT_EQ(ready, users[1].object);
    EXPECT_FALSE(users[1].withRecord);
    EXPECT_LT(0u, idSecond);
    // Another update adds nothing: a deferred entry is used up when it is answered.
    manager->update(0.f);
    EXPECT_EQ(2u, users.size());
}

TEST_F(ResObjTest, TwoLoadsWhilePreparingShareOneReadAndAreToldInRequestOrder) {
    dir.write("shared", "x");
    User a("a", &users), b("b", &users), c("c", &users);
    ResObj* out = nullptr;
    // The first call starts the read; the other two find the object preparing and only add their
    // listeners. Cancelling b removes its listener and leaves the read running for a and c.
    unsigned idA = manager->AsyncLoad("shared", &a, &out, 2, 0, false);
    unsigned idB = manager->AsyncLoad("shared", &b, &out, 2, 0, false);
    unsigned idC = manager->AsyncLoad("shared", &c, &out, 2, 0, false);
    manager->CancelAsyncLoad(out, idB);
    EXPECT_EQ(1u, service->GetPendingRequestCount());
    frame(1);
    EXPECT_EQ(1u, e2d::FileUtils::getReadCount());
    ASSERT_EQ(2u, users.size());
    EXPECT_EQ(idA, users[0].requestId);
    EXPECT_EQ(idC, users[1].requestId);
}

TEST_F(ResObjTest, ReleasePastZeroOnlyLogs) {
    User user("u", &users);
    ResObj* object = loadReady("r", "data", &user);
    // A loaded object starts with a count of 0. This pair takes it to 1 and back, which queues it
    // but does not destroy it yet, so the extra release still has a live object to report on and
    // the count stays 0 instead of going negative.
    object->retain();
    object->release();
    object->release();
    EXPECT_EQ(0, object->getReferenceCount());
    EXPECT_TRUE(android::logContains("Error occur, a obj reference already zero try release!"));
}

TEST_F(ResObjTest, ReleaseTimesFollowTheDelayAndStayTenMillisecondsApart) {
    User user("u", &users);
    struct Step {
        unsigned now;
        unsigned expected;
    };
    // Released at 1000, referenced and released again at 1050, then twice at 1000 (a
    // fresh object): 1200, 1250, then 1200 and 1210.
    ResObj* a = loadReady("a", "1", &user);
    ASSERT_EQ(200u, a->GetDelayReleaseTime());
    for (const Step& s : {Step{1000, 1200}, Step{1050, 1250}}) {
        setNow(s.now);
        // Checks that the trip through seconds lost no millisecond, since every expected due time
        // below rests on it.
        ASSERT_EQ(s.now, e2d::Director::getInstance()->getEngTimeI());
        a->retain();
        a->release();
        EXPECT_EQ(s.expected, a->GetReleaseTime()) << "released at " << s.now;
    }
    ResObj* b = loadReady("b", "2", &user);
    setNow(1000);
    // Both releases happen at 1000 and would both be due at 1200. The second is moved to 1210, ten
    // past the object's previous due time; at 1050 above, 1250 was already far enough from 1200
    // and needed no shift.
    for (unsigned expected : {1200u, 1210u}) {
        b->retain();
        b->release();
        EXPECT_EQ(expected, b->GetReleaseTime());
    }
}

TEST_F(ResObjTest, TimedReleaseWaitsForTheLatestDueTime) {
    User user("u", &users);
    ResObj* object = loadReady("t", "bytes", &user);
    setNow(1000);
    object->retain();
    object->release();  // due 1200
    object->retain();
    object->release();  // due 1210: the 1200 entry is stale
    EXPECT_EQ(2u, manager->GetTimedQueueSize());

    // At 1199 neither entry is due. At 1205 the 1200 entry leaves the queue, but the object's
    // release time is now 1210, so the object stays. A due time is inclusive: at exactly 1210 the
    // second entry matches and the object is depresented and destroyed.
    setNow(1199);
    manager->update(0.f);
    EXPECT_EQ(2u, manager->GetTimedQueueSize());
    setNow(1205);
    manager->update(0.f);
    EXPECT_EQ(1u, manager->GetTimedQueueSize());
    EXPECT_EQ(object, manager->GetByName("t"));
    setNow(1210);
    manager->update(0.f);
    EXPECT_EQ(nullptr, manager->GetByName("t"));
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ("depresent", calls.back());
}

TEST_F(ResObjTest, AnObjectReferencedAgainBeforeItsTimeIsKept) {
    User user("u", &users);
    ResObj* object = loadReady("k", "bytes", &user);
    object->retain();
    object->release();
    object->retain();  // a new holder before the due time
    // The entry due at 1200 is taken off the queue, but the count is 1 again, so the entry is
    // dropped and the object lives on.
    setNow(2000);
    manager->update(0.f);
    EXPECT_EQ(0u, manager->GetTimedQueueSize());
    EXPECT_EQ(object, manager->GetByName("k"));
    object->release();
}

TEST_F(ResObjTest, ObjectsNotReadyOrNotDelayedGoThroughTheFastQueue) {
    User user("u", &users);
    ResObj* quick = loadReady("quick", "q", &user);
    quick->SetReleaseMode(0);  // ready, but not kept for a delay
    dir.write("slow", "s");
    ResObj* slow = nullptr;
    manager->AsyncLoad("slow", &user, &slow, 2, 0, false);
    ASSERT_EQ(kResStatePreparing, slow->GetLoadState());
    // Drops the answer logged for quick, so that the final check speaks only about slow.
    users.clear();

    // slow is still preparing and quick has release mode 0, so neither gets a due time. The next
    // update destroys both although the clock never leaves 1000.
    slow->retain();
    slow->release();
    quick->retain();
    quick->release();
    EXPECT_EQ(2u, manager->GetFastQueueSize());
    EXPECT_EQ(0u, manager->GetTimedQueueSize());
    manager->update(0.f);
    EXPECT_EQ(nullptr, manager->GetByName("quick"));
    EXPECT_EQ(nullptr, manager->GetByName("slow"));
    EXPECT_EQ(2, g_destroyed);
    frame(1);  // the withdrawn read of "slow" completes without calling anyone
    EXPECT_TRUE(users.empty());
}

TEST_F(ResObjTest, RecycleResReleasesEveryQueuedObjectWhateverItsTime) {
    User user("u", &users);
    ResObj* timed = loadReady("timed", "t", &user);
    ResObj* fast = loadReady("fast", "f", &user);
    ResObj* held = loadReady("held", "h", &user);
    fast->SetReleaseMode(0);
    timed->retain();
    timed->release();
    fast->retain();
    fast->release();
    // Never released, so held is in neither queue. RecycleRes empties both queues without looking
    // at the clock: timed goes at 1000 although it was due at 1200.
    held->retain();
    manager->RecycleRes();
    EXPECT_EQ(nullptr, manager->GetByName("timed"));
    EXPECT_EQ(nullptr, manager->GetByName("fast"));
    EXPECT_EQ(held, manager->GetByName("held"));
    EXPECT_EQ(0u, manager->GetTimedQueueSize());
    EXPECT_EQ(0u, manager->GetFastQueueSize());
    held->release();
}

TEST_F(ResObjTest, RemovingAnObjectWithAReadOnItsWayWithdrawsTheRead) {
    dir.write("gone", "bytes");
    User user("u", &users);
    ResObj* out = nullptr;
    manager->AsyncLoad("gone", &user, &out, 2, 0, false);
    // No file has this name, so one of the two reads fails. From here out points to the gone2
    // object, and it is this one that is put in the fast queue below.
    manager->AsyncLoad("gone2", &user, &out, 2, 0, false);
    out->retain();
    out->release();  // state 1: fast queue
    manager->Remove("gone");
    // Destroys gone2 while its fast queue entry is still waiting. The frame below also runs the
    // manager's update, which must not follow such an entry to the dead object.
    manager->DestroyAll();
    EXPECT_EQ(2, g_destroyed);
    // The reads still complete in the service; nobody is called (the sanitizer build would
    // catch a call into a destroyed object).
    frame(2);
    EXPECT_TRUE(users.empty());
    EXPECT_EQ(0u, manager->GetAllResourceCount());
}

TEST_F(ResObjTest, ATimedEntryOfARemovedObjectIsSkipped) {
    User user("u", &users);
    ResObj* object = loadReady("x", "bytes", &user);
    object->retain();
    object->release();
    manager->Remove("x");
    // A new object under the same name is not released by the old entry.
    ResObj* again = loadReady("x", "bytes", &user);
    // This object is retained and not yet released, so it has no queue entry of its own; the one
    // coming due by 5000 was left by its predecessor.
    again->retain();
    setNow(5000);
    manager->update(0.f);
    EXPECT_EQ(again, manager->GetByName("x"));
    again->release();
}

TEST_F(ResObjTest, AnAsynchronousKindPresentsLaterAndCanBeAborted) {
    // Create reads this flag, so it has to be set before the first load makes an object.
    manager->asyncKind = true;
    dir.write("tex", "pixels");
    dir.write("tex2", "pixels");
    User user("u", &users);
    ResObj* out = nullptr;
    manager->AsyncLoad("tex", &user, &out, 2, 0, false);
    frame(1);
    TestRes* tex = static_cast<TestRes*>(out);
    // The frame has started the presentation through PresentImplAsync, but the user hears nothing
    // until CompleteAsyncPresent notifies the listeners.
    EXPECT_EQ(kResStatePresenting, tex->GetLoadState());
    EXPECT_TRUE(users.empty());
    tex->CompleteAsyncPresent();
    EXPECT_EQ(kResStateReady, tex->GetLoadState());
    ASSERT_EQ(1u, users.size());

    manager->AsyncLoad("tex2", &user, &out, 2, 0, false);
    frame(1);
    EXPECT_EQ(kResStatePresenting, out->GetLoadState());
    // Unloading in the middle of presenting runs the abort hook, not depresent. The user waiting
    // for tex2 is never told, so the count of answers stays at 1.
    out->Unload();
    EXPECT_EQ(kResStateNone, out->GetLoadState());
    EXPECT_EQ("abortPresent", calls.back());
    EXPECT_EQ(1u, users.size());
}

TEST_F(ResObjTest, AsyncPresentPreparesFromTheGivenBytesAtOnce) {
    User user("u", &users);
    ResObj* out = nullptr;
    std::string bytes = "in memory";
    // The bytes come with the call, so no read is needed: the object is presented and the user
    // told before AsyncPresent returns, with no frame in between.
    manager->AsyncPresent(bytes.data(), bytes.size(), "mem", &user, &out, 2, 0, false);
    bytes.assign(bytes.size(), '#');  // the object keeps a copy
    EXPECT_EQ(kResStateReady, out->GetLoadState());
    EXPECT_EQ("in memory", static_cast<TestRes*>(out)->bytes());
    ASSERT_EQ(1u, users.size());
    EXPECT_EQ(0u, e2d::FileUtils::getReadCount());
}

TEST_F(ResObjTest, EmbeddedBytesGrowToAPowerOfTwoAndModeTwoRefusesReload) {
    // Lives on the stack and is not passed to AddResource, so the test and not the manager ends
    // its life.
    TestRes object("embedded", manager, false);
    // Has to be set before bytes are stored, as it decides the capacity: 5 bytes then take 8, the
    // next power of two.
    object.GetData().growPow2 = true;
    object.SetAsEmbeded("12345", 5);
    EXPECT_EQ(kResStatePrepared, object.GetLoadState());
    EXPECT_EQ(kResSourceEmbedded, object.GetSource());
    EXPECT_EQ(5u, object.GetData().size);
    EXPECT_EQ(8u, object.GetData().capacity);
    // In release mode 2 Reload answers false and leaves the object prepared with its bytes.
    object.SetReleaseMode(2);
    EXPECT_FALSE(object.Reload());
    EXPECT_EQ(kResStatePrepared, object.GetLoadState());
    object.Unload();
}

TEST_F(ResObjTest, ReloadReadsTheFileAgain) {
    User user("u", &users);
    ResObj* object = loadReady("re", "v1", &user);
    // The file changes before the reload is asked for, because the service's thread may read it at
    // once.
    dir.write("re", "v2");
    EXPECT_TRUE(manager->Reload("re"));
    EXPECT_FALSE(manager->Reload("absent"));
    EXPECT_EQ(kResStatePreparing, object->GetLoadState());
    frame(1);
    EXPECT_EQ("present v2", calls.back());
}

TEST_F(ResObjTest, SyncLoadAbortsThePendingReadAndPresentsWhatItPrepared) {
    dir.write("sync", "async bytes");
    User user("u", &users);
    ResObj* out = nullptr;
    manager->AsyncLoad("sync", &user, &out, 2, 0, false);
    TestRes* object = static_cast<TestRes*>(out);
    // Differs from the file's text, so the present note shows which path filled the buffer.
    object->syncBytes = "sync bytes";
    // Set so the test can see SyncLoad clear it: the note must read present and not presentAsync,
    // with the object ready on return.
    object->SetAsyncPresent(true);
    EXPECT_EQ(kResStateReady, object->SyncLoad());
    EXPECT_FALSE(object->IsAsyncPresent());
    EXPECT_EQ((std::vector<std::string>{"prepareSync", "present sync bytes"}), calls);
    frame(1);  // the withdrawn read completes without reaching the object
    EXPECT_EQ("present sync bytes", calls.back());
}

// Free deletes the task, so it must be created with new and not be touched afterwards. The counter
// lives outside it for that reason.
class NamedTask : public Task {
public:
    explicit NamedTask(int* freed) : m_freed(freed) {}
    bool Do() override { return true; }
    void Free() override {
        ++*m_freed;
        delete this;
    }

private:
    int* m_freed;
};

TEST_F(ResObjTest, AnObjectJoiningATaskOfTheSameNameFailsAndLeavesTheTaskAlone) {
    int freed = 0;
    dir.write("clash", "bytes");
    // The task takes the name first, so the object's load joins the task's request and no file is
    // read. What comes back is not file data: the object must fail without keeping a pointer, and
    // the task must be freed once only.
    service->RequestAsyncTask("clash", new NamedTask(&freed), nullptr, 0);
    User user("u", &users);
    ResObj* out = nullptr;
    manager->AsyncLoad("clash", &user, &out, 2, 0, false);
    frame(1);
    EXPECT_EQ(kResStateFailed, out->GetLoadState());
    EXPECT_EQ(nullptr, out->GetData().data);
    EXPECT_EQ(1, freed);  // freed once, by the service
    ASSERT_EQ(1u, users.size());
}

TEST_F(ResObjTest, ACompletionOutsideThePreparingStateIsIgnored) {
    TestRes object("stray", manager, false);
    ResLoadInfo info;
    info.status = 0;
    // The info reports success, yet the object never asked for a load. It must stay in the none
    // state and just log the call.
    object._OnAsyncPrepareFinish(1, info);
    EXPECT_EQ(kResStateNone, object.GetLoadState());
    EXPECT_TRUE(android::logContains("ResObj::_OnAsyncPrepareFinish 在错误的状态调用!"));
}

TEST_F(ResObjTest, LoadedListenersKeepRequestOrderAndInsertionOrderForEqualIds) {
    TestRes object("order", manager, false);
    User a("a", &users), b("b", &users), c("c", &users), d("d", &users);
    // Listeners are kept sorted by id, and equal ids keep their order of arrival: b(2), d(3),
    // a(5), c(5). Removing id 3 drops d, which leaves bac.
    object.AddLoadedListner(5, &a);
    object.AddLoadedListner(2, &b);
    object.AddLoadedListner(5, &c);
    object.AddLoadedListner(3, &d);
    object.RemoveLoadedListner(3);
    object.NotifyLoadFinish();
    std::string order;
    for (const UserCall& call : users) order += call.user;
    EXPECT_EQ("bac", order);
    // Notifying empties the list, so a later notification cannot tell the same user twice.
    EXPECT_EQ(0u, object.GetLoadedListnerCount());
}

TEST_F(ResObjTest, DumpResListsEveryObjectWithItsCount) {
    User user("u", &users);
    ResObj* object = loadReady("dumped", "d", &user);
    // Raises the count from 0 to 1, the number the dump prints after the name.
    object->retain();
    manager->dumpRes();
    EXPECT_TRUE(android::logContains("******************dump resource***************"));
    EXPECT_TRUE(android::logContains("dumped : 1 \n"));
    EXPECT_EQ(1u, manager->GetAllResourceCount());
    object->release();
}

}  // namespace
