// test-labels: tsan
// The preload manager: work steps on its thread, the main-thread step and the completion on
// the caller's (main) thread, the completion's order of Lua handle, function object and
// runtime callback, priorities, and the operations' reference counts, with a stress run for
// the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/app/PreloadManager.h"
#include "platform/runtime/core/Object.h"

namespace {

std::vector<std::string> s_events;  // main thread only
std::vector<int> s_called, s_removed;

int fakeCall(int handle, int) {
    s_called.push_back(handle);
    s_events.push_back("lua " + std::to_string(handle));
    return 0;
}
int fakeRemove(int handle) {
    s_removed.push_back(handle);
    return 0;
}

// A gate the test opens to let a work step finish.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<bool> entered{false};
    void wait() {
        entered = true;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

class TestOperation : public rt::PreloadManagerOperation {
public:
    explicit TestOperation(std::string name, Gate* gate = nullptr, bool mustComplete = false)
        : m_Name(std::move(name)), m_Gate(gate), m_MustComplete(mustComplete) {}
    const char* GetDebugName() const override { return "Test"; }
    void Perform() override {
        if (m_Gate) m_Gate->wait();
        performThread = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(s_orderMutex);
        s_performOrder.push_back(m_Name);
    }
    void IntegrateMainThread() override {
        integrateThread = std::this_thread::get_id();
        s_events.push_back("integrate " + m_Name);
    }
    bool MustCompleteNextFrame() const override { return m_MustComplete; }

    std::thread::id performThread, integrateThread;
    static std::mutex s_orderMutex;
    static std::vector<std::string> s_performOrder;

private:
    std::string m_Name;
    Gate* m_Gate;
    bool m_MustComplete;
};
std::mutex TestOperation::s_orderMutex;
std::vector<std::string> TestOperation::s_performOrder;

class Marker : public rt::Object {
public:
    Marker() : rt::Object(0) {}
};

class PreloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_events.clear();
        s_called.clear();
        s_removed.clear();
        TestOperation::s_performOrder.clear();
        rt::SetAsyncOperationLuaHooks(fakeCall, fakeRemove);
    }
    void TearDown() override {
        rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_EQ(rt::AsyncOperation::GetLiveCount(), 0);
        rt::SetAsyncOperationLuaHooks(nullptr, nullptr);
    }
};

TEST_F(PreloadTest, WorkOnThePreloadThreadCompletionOnTheMainThread) {
    auto* op = new TestOperation("a");
    op->SetLuaHandle(7);
    rt::GetPreloadManager().AddToQueue(op);
    EXPECT_EQ(op->GetRefCount(), 2);  // the maker's and the queue's
    EXPECT_FALSE(op->IsDone());
    rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    EXPECT_NE(op->performThread, std::this_thread::get_id());
    EXPECT_EQ(op->integrateThread, std::this_thread::get_id());
    EXPECT_EQ(s_events, (std::vector<std::string>{"integrate a", "lua 7"}));
    EXPECT_EQ(s_removed, std::vector<int>{7});
    EXPECT_EQ(op->GetLuaHandle(), 0);
    EXPECT_EQ(op->GetRefCount(), 1);  // the queue let go
    op->InvokeCoroutine();            // a second completion calls nothing
    EXPECT_EQ(s_called.size(), 1u);
    op->Release();
}

TEST_F(PreloadTest, TheCompletionTakesTheFirstOfHandleFunctionAndCallback) {
    struct Probe {
        static void callback(rt::Object*, void* user) { s_events.push_back(std::string("callback ") + (char*)user); }
        static void cleanup(void* user) { s_events.push_back(std::string("cleanup ") + (char*)user); }
    };
    char tag[] = "x";
    Marker* live = new Marker();
    Marker* dead = new Marker();
    // Lua handle, then nothing else.
    auto* a = new TestOperation("a");
    a->SetLuaHandle(3);
    a->SetCompletionFunction([](void*) { s_events.push_back("function a"); }, nullptr);
    a->SetCoroutineCallback(Probe::callback, live, Probe::cleanup, tag);
    // A function object, then nothing else; the one swapped out is not called.
    auto* b = new TestOperation("b");
    b->SetCompletionFunction([](void*) { s_events.push_back("function old"); }, nullptr);
    b->SetCompletionFunction([](void* user) { s_events.push_back(std::string("function ") + (char*)user); }, tag);
    b->SetCoroutineCallback(Probe::callback, live, Probe::cleanup, tag);
    // The runtime callback with its clean-up; not called for an object that went.
    auto* c = new TestOperation("c");
    c->SetCoroutineCallback(Probe::callback, live, Probe::cleanup, tag);
    auto* d = new TestOperation("d");
    d->SetCoroutineCallback(Probe::callback, dead, Probe::cleanup, tag);
    delete dead;
    for (TestOperation* op : {a, b, c, d}) {
        rt::GetPreloadManager().AddToQueue(op);
        op->Release();
    }
    rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(s_events, (std::vector<std::string>{"integrate a", "lua 3", "integrate b", "function x", "integrate c",
                                                  "callback x", "cleanup x", "integrate d", "cleanup x"}));
    delete live;
}

TEST_F(PreloadTest, AHandleThatNeverCompletedIsReleasedWithItsOperation) {
    auto* op = new TestOperation("never");
    op->SetLuaHandle(11);
    op->Release();
    EXPECT_EQ(s_removed, std::vector<int>{11});
    EXPECT_TRUE(s_called.empty());
}

TEST_F(PreloadTest, TheHighestPriorityWaitingGoesFirst) {
    Gate gate;
    auto* blocker = new TestOperation("blocker", &gate);
    rt::GetPreloadManager().AddToQueue(blocker);
    // Wait until the thread is inside the blocker, so the rest waits in the queue.
    while (!gate.entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<TestOperation*> ops;
    const int priorities[] = {0, 5, 5, 2};
    for (int i = 0; i < 4; ++i) {
        auto* op = new TestOperation("p" + std::to_string(i));
        op->SetPriority(priorities[i]);
        rt::GetPreloadManager().AddToQueue(op);
        ops.push_back(op);
    }
    ops[0]->SetPriority(9);  // a priority changed while waiting counts
    gate.release();
    rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(TestOperation::s_performOrder, (std::vector<std::string>{"blocker", "p0", "p1", "p2", "p3"}));
    blocker->Release();
    for (TestOperation* op : ops) op->Release();
}

TEST_F(PreloadTest, AFrameWaitsForAnOperationThatMustCompleteNextFrame) {
    auto* lazy = new TestOperation("lazy");
    auto* urgent = new TestOperation("urgent", nullptr, true);
    rt::GetPreloadManager().AddToQueue(lazy);
    rt::GetPreloadManager().AddToQueue(urgent);
    rt::GetPreloadManager().UpdatePreloading();  // one frame
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_TRUE(lazy->IsDone());
    EXPECT_EQ(rt::GetPreloadManager().GetQueuedCount(), 0);
    lazy->Release();
    urgent->Release();
}

TEST_F(PreloadTest, ManyOperationsUnderReferencesFromBothSides) {
    // The main thread keeps queuing, re-prioritising, taking and dropping references while
    // the preload thread works through the queue; every operation completes exactly once.
    rt::SetAsyncOperationLuaHooks(nullptr, nullptr);
    constexpr int kCount = 2000;
    std::atomic<int> completions{0};
    std::vector<TestOperation*> held;
    for (int i = 0; i < kCount; ++i) {
        auto* op = new TestOperation("s");
        op->SetPriority(i % 7);
        op->SetCompletionFunction([&completions](void*) { completions.fetch_add(1); }, nullptr);
        rt::GetPreloadManager().AddToQueue(op);
        if (i % 3 == 0) {
            held.push_back(op);  // keep the maker's reference for a while
        } else {
            op->Release();
        }
        if (i % 5 == 0) {
            for (TestOperation* h : held) {
                h->Retain();
                h->SetPriority(h->GetPriority() + 1);
                h->Release();
            }
        }
        if (i % 50 == 0) rt::GetPreloadManager().UpdatePreloading();
    }
    rt::GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(completions.load(), kCount);
    for (TestOperation* h : held) {
        EXPECT_TRUE(h->IsDone());
        EXPECT_EQ(h->GetRefCount(), 1);
        h->Release();
    }
}

}  // namespace
