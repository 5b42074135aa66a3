// Delayed calls: due times on the runtime clock, the run modes and where their passes sit in
// the frame, liveness by instance id, cancelling, and calls scheduled during a pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"

namespace {

// Callbacks and the target's Update write to one log, whose order shows in which pass a delayed
// call ran. Each test schedules calls on the target with a delay, a text as user data and a set of
// modes. It then runs either whole frames through PlayerLoopStep or single passes through the
// manager's Update. The manager, clock and log outlive a test, so TearDown resets them.
std::vector<std::string> s_log;

class Target : public rt::Behaviour {
public:
    Target() : rt::Behaviour(9004) {}
    rt::BehaviourListNode node{this};
    void AddToManager() override { rt::GetBehaviourManager().AddBehaviour(node, 0); }
    void RemoveFromManager() override { rt::GetBehaviourManager().RemoveBehaviour(node); }
    // Serves as a landmark in the log: entries before it ran ahead of the frame's update, entries
    // after it ran later.
    void Update() override { s_log.push_back("Update"); }
};

// The user data is kept as a bare pointer to the caller's text, so that text has to live until the
// call has run.
void logCall(rt::Object*, void* userData) { s_log.push_back(static_cast<const char*>(userData)); }
void otherCall(rt::Object*, void* userData) { s_log.push_back(std::string("other ") + static_cast<const char*>(userData)); }
int s_cleanups = 0;
void countCleanup(void*) { ++s_cleanups; }

class DelayedCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        go = rt::GameObject::Create("o");
        target = go->AddComponent<Target>();
    }
    void TearDown() override {
        rt::GetDelayedCallManager().Clear();
        rt::GameObject::DestroyAll();
        rt::GetTimeManager().Reset();
        s_log.clear();
        // Reset last, so that nothing counted during the teardown itself carries over into the
        // next test.
        s_cleanups = 0;
    }
    rt::DelayedCallManager& calls() { return rt::GetDelayedCallManager(); }
    rt::GameObject* go = nullptr;
    Target* target = nullptr;
};

TEST_F(DelayedCallsTest, ModesChooseThePassesOfTheFrame) {
    char one[] = "mode 1", two[] = "mode 2", four[] = "mode 4", all[] = "modes 7";
    // Scheduled in the reverse of the expected order, so the log can only match if the pass
    // decides. The call with all modes runs once, in the first pass that takes it, and its
    // negative delay does not put it ahead of "mode 1".
    calls().CallDelayed(logCall, target, 0.0, four, rt::kRunEndOfFrame);
    calls().CallDelayed(logCall, target, 0.0, two, rt::kRunAfterUpdate);
    calls().CallDelayed(logCall, target, 0.0, one, rt::kRunBeforeUpdate);
    calls().CallDelayed(logCall, target, -10.0, all, rt::kRunAllPasses);
    rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ((std::vector<std::string>{"mode 1", "modes 7", "Update", "mode 2", "mode 4"}), s_log);
    EXPECT_EQ(0, calls().GetPendingCount());
}

TEST_F(DelayedCallsTest, ACallRunsAtTheFirstPassAtOrAfterItsDueTime) {
    char due[] = "due";
    calls().CallDelayed(logCall, target, 1.0, due, rt::kRunBeforeUpdate);
    int frame = 0;
    // Frames one to three log only "Update", which is dropped; in the fourth the clock reaches 4 *
    // 0.25 = 1.0 and "due" comes first. The limit of 10 ends the loop if the call never runs.
    while (s_log.empty() && frame < 10) {
        rt::PlayerLoopStep(0.25f);
        ++frame;
        // Update of the same frame comes after the call.
        if (!s_log.empty() && s_log.front() != "due") s_log.clear();
    }
    EXPECT_EQ(4, frame);  // the clock reads 1.0 in the fourth frame
    EXPECT_DOUBLE_EQ(1.0, rt::GetTimeManager().GetCurTime());
}

TEST_F(DelayedCallsTest, AnObjectThatIsGoneGetsNoCallAndItsDataIsCleanedUp) {
    char text[] = "never";
    calls().CallDelayed(logCall, target, 0.0, text, rt::kRunAllPasses, countCleanup);
    rt::DestroyObjectHighLevel(target);
    calls().Update(rt::kRunAllPasses);
    EXPECT_TRUE(s_log.empty());
    EXPECT_EQ(1, s_cleanups);
    EXPECT_EQ(0, calls().GetPendingCount());
}

TEST_F(DelayedCallsTest, CancellingTakesOnlyTheSameObjectCallbackAndData) {
    Target* second = go->AddComponent<Target>();
    char a[] = "a", b[] = "b";
    // Each of the other three calls differs from this one in exactly one part: the data, the
    // callback or the object. All three must survive the cancel.
    calls().CallDelayed(logCall, target, 0.0, a, rt::kRunAllPasses, countCleanup);
    calls().CallDelayed(logCall, target, 0.0, b, rt::kRunAllPasses);
    calls().CallDelayed(otherCall, target, 0.0, a, rt::kRunAllPasses);
    calls().CallDelayed(logCall, second, 0.0, a, rt::kRunAllPasses);
    calls().CancelCallDelayed(target, logCall, a);
    // Checked before any pass runs, so the cleanup belongs to the cancel itself.
    EXPECT_EQ(1, s_cleanups);
    calls().Update(rt::kRunAllPasses);
    EXPECT_EQ((std::vector<std::string>{"b", "other a", "a"}), s_log);
}

void reschedule(rt::Object* object, void*) {
    // Static because the new call reads the text in a later pass, after this function has
    // returned.
    static char again[] = "again";
    s_log.push_back("first");
    rt::GetDelayedCallManager().CallDelayed(logCall, object, 0.0, again, rt::kRunAllPasses);
}

TEST_F(DelayedCallsTest, ACallScheduledDuringAPassWaitsForTheNextPass) {
    calls().CallDelayed(reschedule, target, 0.0, nullptr, rt::kRunAllPasses);
    // The new call is due at once and accepts every mode, so only the rule against running calls
    // added mid-pass keeps "again" out of this one.
    calls().Update(rt::kRunBeforeUpdate);
    EXPECT_EQ(std::vector<std::string>{"first"}, s_log);
    calls().Update(rt::kRunAfterUpdate);
    EXPECT_EQ((std::vector<std::string>{"first", "again"}), s_log);
}

}  // namespace
