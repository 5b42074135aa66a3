// The three behaviour managers: keyed circular lists walked key by key and head to tail, a
// node's links, and walks whose calls unlink, destroy and add components (run this one under
// the address sanitizer: a freed node touched by the walk shows there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"

namespace {

std::vector<std::string> s_calls;

// Joins the manager `manager` under `key` while it runs; its update may act on others.
class Member : public rt::Behaviour {
public:
    Member() : rt::Behaviour(9003) {}
    std::string name;
    int key = 0;
    rt::BaseBehaviourManager* manager = &rt::GetBehaviourManager();
    void (*onCall)(Member&) = nullptr;
    Member* other = nullptr;
    rt::BehaviourListNode node{this};

    void AddToManager() override { manager->AddBehaviour(node, key); }
    void RemoveFromManager() override { manager->RemoveBehaviour(node); }
    void Update() override { called("Update"); }
    void FixedUpdate() override { called("FixedUpdate"); }
    void LateUpdate() override { called("LateUpdate"); }

private:
    void called(const char* pass) {
        s_calls.push_back(name + " " + pass);
        if (onCall) onCall(*this);
    }
};

Member* member(rt::GameObject* go, const std::string& name, int key = 0,
               rt::BaseBehaviourManager* manager = &rt::GetBehaviourManager()) {
    // Made disabled, so it joins once its settings are in.
    Member* m = new Member();
    m->name = name;
    m->key = key;
    m->manager = manager;
    m->SetEnabled(false);
    go->AddComponentInternal(m);
    m->AwakeFromLoad(rt::kAwakeAfterAddComponent);
    m->SetEnabled(true);
    return m;
}

std::vector<std::string> names(const rt::BaseBehaviourManager& manager) {
    std::vector<std::string> out;
    for (rt::Behaviour* b : manager.GetMembers()) out.push_back(static_cast<Member*>(b)->name);
    return out;
}

class BehaviourManagersTest : public ::testing::Test {
protected:
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::GetTimeManager().Reset();
        s_calls.clear();
    }
};

TEST_F(BehaviourManagersTest, KeysRunAscendingAndEachListInJoinOrder) {
    rt::GameObject* go = rt::GameObject::Create("o");
    member(go, "b0", 0);
    member(go, "late", 5);
    member(go, "early", -3);
    member(go, "c0", 0);
    EXPECT_EQ((std::vector<std::string>{"early", "b0", "c0", "late"}), names(rt::GetBehaviourManager()));
    for (int frame = 0; frame < 2; ++frame) {
        s_calls.clear();
        rt::GetBehaviourManager().Update();
        EXPECT_EQ((std::vector<std::string>{"early Update", "b0 Update", "c0 Update", "late Update"}), s_calls);
    }
}

TEST_F(BehaviourManagersTest, NodesJoinAtTheTailLeaveCleanlyAndLeaveWhenDestroyed) {
    rt::GameObject* go = rt::GameObject::Create("o");
    Member* a = member(go, "a");
    Member* b = member(go, "b");
    rt::BaseBehaviourManager& manager = rt::GetBehaviourManager();
    // Joining again moves the node to the tail.
    manager.AddBehaviour(a->node, 0);
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), names(manager));
    manager.RemoveBehaviour(a->node);
    EXPECT_FALSE(a->node.IsInList());
    EXPECT_EQ(nullptr, a->node.GetPrev());
    EXPECT_EQ(nullptr, a->node.GetNext());
    manager.RemoveBehaviour(a->node);  // unlinked already: nothing
    rt::GetLateBehaviourManager().RemoveBehaviour(b->node);  // not its manager: nothing
    EXPECT_EQ(std::vector<std::string>{"b"}, names(manager));
    // A component deleted by hand, without its life cycle, still leaves its list.
    Member* loose = new Member();
    loose->name = "loose";
    manager.AddBehaviour(loose->node, 0);
    EXPECT_EQ((std::vector<std::string>{"b", "loose"}), names(manager));
    delete loose;
    EXPECT_EQ(std::vector<std::string>{"b"}, names(manager));
}

TEST_F(BehaviourManagersTest, EachManagerRunsAtItsPlaceInTheFrame) {
    rt::GameObject* go = rt::GameObject::Create("o");
    member(go, "late", 0, &rt::GetLateBehaviourManager());
    member(go, "fixed", 0, &rt::GetFixedBehaviourManager());
    member(go, "update", 0, &rt::GetBehaviourManager());
    // 0.05 s: two fixed steps of 0.02 in this frame.
    rt::PlayerLoopStep(0.05f);
    EXPECT_EQ((std::vector<std::string>{"fixed FixedUpdate", "fixed FixedUpdate", "update Update", "late LateUpdate"}),
              s_calls);
}

// A walk over a, b, c, d, e where a destroys b (the next node), c disables itself, d
// destroys its whole game object (with e, the node after it) and adds nothing, and a adds f.
Member* s_b = nullptr;
rt::GameObject* s_second = nullptr;
Member* s_f = nullptr;

TEST_F(BehaviourManagersTest, AWalkSurvivesCallsThatUnlinkDestroyAndAdd) {
    rt::GameObject* first = rt::GameObject::Create("first");
    s_second = rt::GameObject::Create("second");
    Member* a = member(first, "a");
    s_b = member(first, "b");
    Member* c = member(first, "c");
    Member* d = member(s_second, "d");
    member(s_second, "e");
    Member* g = member(first, "g");
    a->onCall = [](Member& self) {
        rt::DestroyObjectHighLevel(s_b);
        s_f = member(self.GetGameObject(), "f");
        self.onCall = nullptr;
    };
    c->onCall = [](Member& self) { self.SetEnabled(false); };
    d->onCall = [](Member&) { rt::GameObject::Destroy(s_second); };
    (void)g;
    rt::GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"a Update", "c Update", "d Update", "g Update"}), s_calls);
    EXPECT_EQ((std::vector<std::string>{"a", "g", "f"}), names(rt::GetBehaviourManager()));
    // The one added during the walk runs from the next one on.
    s_calls.clear();
    rt::GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"a Update", "g Update", "f Update"}), s_calls);
}

TEST_F(BehaviourManagersTest, AComponentThatLeavesAndJoinsInItsCallRunsOncePerWalk) {
    rt::GameObject* go = rt::GameObject::Create("o");
    Member* a = member(go, "a");
    member(go, "b");
    a->onCall = [](Member& self) {
        self.SetEnabled(false);
        self.SetEnabled(true);  // joins the tail again
    };
    rt::GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"a Update", "b Update"}), s_calls);
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), names(rt::GetBehaviourManager()));
}

TEST_F(BehaviourManagersTest, AComponentMayDestroyItselfAndTheWalkGoesOn) {
    rt::GameObject* go = rt::GameObject::Create("o");
    Member* a = member(go, "a");
    member(go, "b");
    a->onCall = [](Member& self) { rt::DestroyObjectHighLevel(&self); };
    rt::GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"a Update", "b Update"}), s_calls);
    EXPECT_EQ(std::vector<std::string>{"b"}, names(rt::GetBehaviourManager()));
}

}  // namespace
