// Actions and the action manager: interval progress on the frame steps, sequences with
// instant actions, removal while stepping, the references the manager holds, pausing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine2d/actions/ActionInterval.h"
#include "platform/engine2d/actions/ActionManager.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/Node.h"

namespace {

// Checks how actions advance with the frame steps and what keeps nodes and actions alive
// meanwhile. A node hands its actions to the Director's action manager, and each frame moves the
// unpaused ones on, so the tests step chosen times and read the node's position, rotation or
// opacity. The first step of an action shows its start whatever its time, which is why several
// tests begin with a frame of zero. New objects belong to the autorelease pool, and the manager
// holds references of its own.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = e2d::Director::getInstance();
        manager = director->getActionManager();
        node = e2d::Node::create();
        // The pool lets go of the node at the first frame; this reference keeps it for the whole
        // test.
        node->retain();
        node->onEnter();  // running: its actions are not paused
    }
    void TearDown() override {
        node->onExit();
        // Stops the node's actions, so that the manager no longer holds it when the fixture's own
        // reference goes.
        node->cleanup();
        node->release();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }
    // One frame of the scheduler (the action manager runs at system priority).
    void frame(float dt) { director->stepFrame(dt); }

    e2d::Director* director = nullptr;
    e2d::ActionManager* manager = nullptr;
    e2d::Node* node = nullptr;
};

TEST_F(ActionsTest, AnIntervalStartsAtZeroAndEndsExactlyAtItsTarget) {
    node->setPosition(10, 10);
    node->runAction(e2d::MoveTo::create(1.0f, e2d::Vec2(110, 10)));
    frame(0.25f);  // the first step shows the start
    EXPECT_FLOAT_EQ(10.0f, node->getPosition().x);
    // The first frame's time is not counted, so 0.25 s of the 1 s have passed: 10 + 100 / 4 = 35.
    frame(0.25f);
    EXPECT_FLOAT_EQ(35.0f, node->getPosition().x);
    frame(0.5f);
    frame(0.5f);  // past the end: clamped
    EXPECT_FLOAT_EQ(110.0f, node->getPosition().x);
    EXPECT_EQ(0, node->getNumberOfRunningActions());
    // A target leaves the manager along with its last action.
    EXPECT_EQ(0, manager->getNumberOfTargets());
}

TEST_F(ActionsTest, ASequenceRunsItsPartsInTurnAndFiresInstantsOnce) {
    std::string calls;
    e2d::Sequence* seq = e2d::Sequence::create(
        {e2d::CallFunc::create([&] { calls += "a"; }), e2d::MoveBy::create(1.0f, e2d::Vec2(10, 0)),
         e2d::CallFunc::create([&] { calls += "b"; }), e2d::DelayTime::create(0.5f),
         e2d::FadeTo::create(0.5f, 0), e2d::CallFunc::create([&] { calls += "c"; })});
    ASSERT_NE(nullptr, seq);
    // 1.0 + 0.5 + 0.5; the instant actions add nothing.
    EXPECT_FLOAT_EQ(2.0f, seq->getDuration());
    node->runAction(seq);
    frame(0.1f);
    EXPECT_EQ("a", calls);
    // Half of the 1 s move, as the 0.1 s of the first frame does not count.
    frame(0.5f);
    EXPECT_FLOAT_EQ(5.0f, node->getPosition().x);
    frame(0.6f);  // 1.1 s: the move is done, b fired
    EXPECT_FLOAT_EQ(10.0f, node->getPosition().x);
    EXPECT_EQ("ab", calls);
    frame(0.65f);  // 1.75 s: half way through the fade
    // The fade runs from 1.5 s to 2.0 s. Half of the full opacity 255 is 127.5, and the tolerance
    // allows either rounding.
    EXPECT_NEAR(127, node->getOpacity(), 1);
    frame(1.0f);
    EXPECT_EQ("abc", calls);
    EXPECT_EQ(0, node->getOpacity());
    EXPECT_EQ(0, node->getNumberOfRunningActions());
    EXPECT_EQ(nullptr, e2d::Sequence::create({nullptr}));
}

TEST_F(ActionsTest, ReversesAndClonesRunOnTheirOwn) {
    e2d::RotateBy* turn = e2d::RotateBy::create(0.5f, 90.0f);
    // `turn` itself is not run: the sequence gets a copy of it and its opposite, 0.5 s each, so
    // the rotation goes to 90 and back to 0.
    node->runAction(e2d::Sequence::createWithTwoActions(turn->clone(), turn->reverse()));
    frame(0.0f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(90.0f, node->getRotation());
    frame(0.5f);
    EXPECT_FLOAT_EQ(0.0f, node->getRotation());
    node->runAction(e2d::ScaleBy::create(0.1f, 2.0f));
    frame(0.0f);
    frame(0.2f);
    EXPECT_FLOAT_EQ(2.0f, node->getScaleX());
}

// An action that removes another action (or itself) while it steps.
class Remover : public e2d::ActionInterval {
public:
    // `victim` is the address of a pointer, so the action to remove can be filled in after this
    // one has been created. Null means it removes nothing.
    static Remover* create(e2d::ActionManager* manager, e2d::Action** victim, std::vector<std::string>* log,
                           const char* name) {
        Remover* r = new Remover();
        // Long enough that no action ends by itself within the test.
        r->initWithDuration(10.0f);
        r->m_manager = manager;
        r->m_victim = victim;
        r->m_log = log;
        r->m_name = name;
        r->autorelease();
        return r;
    }
    void update(float) override {
        m_log->push_back(m_name);
        // The pointer is nulled after the removal, so it happens once and a later step cannot use
        // an action that may be gone. If the victim is this very action, m_victim is still read
        // after the removal, so the manager has to keep an action alive until its step returns.
        if (m_victim && *m_victim) {
            m_manager->removeAction(*m_victim);
            *m_victim = nullptr;
        }
    }
    void stop() override {
        m_log->push_back(std::string("stop ") + m_name);
        e2d::ActionInterval::stop();
    }

private:
    e2d::ActionManager* m_manager = nullptr;
    e2d::Action** m_victim = nullptr;
    std::vector<std::string>* m_log = nullptr;
    const char* m_name = "";
};

TEST_F(ActionsTest, ActionsRemovedWhileStepping) {
    std::vector<std::string> log;
    e2d::Action* second = nullptr;
    e2d::Action* self = nullptr;
    e2d::Action* first = node->runAction(Remover::create(manager, &second, &log, "first"));
    second = node->runAction(Remover::create(manager, nullptr, &log, "second"));
    e2d::Action* third = node->runAction(Remover::create(manager, &self, &log, "third"));
    self = third;
    (void)first;
    frame(0.1f);  // first removes second before it steps; third removes itself
    // Removing an action does not call its stop(): neither "stop second" nor "stop third" is in
    // the log.
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), log);
    EXPECT_EQ(1, node->getNumberOfRunningActions());
    frame(0.1f);
    // `first` has nulled its victim and now only logs its step.
    EXPECT_EQ((std::vector<std::string>{"first", "third", "first"}), log);
    node->stopAllActions();
    // Stopping through the node, unlike removal by the manager, does call stop().
    EXPECT_EQ("stop first", log.back());
}

TEST_F(ActionsTest, TheManagerKeepsATargetAliveWhileItHasActions) {
    // The fixture's node is alive too, so counts are compared with this one and not with zero.
    const int before = e2d::Node::getLiveNodeCount();
    e2d::Node* loose = e2d::Node::create();
    loose->onEnter();
    loose->runAction(e2d::DelayTime::create(0.2f));
    e2d::AutoreleasePool::getInstance()->clear();  // only the manager holds it now
    EXPECT_EQ(before + 1, e2d::Node::getLiveNodeCount());
    frame(0.0f);
    frame(0.1f);
    EXPECT_EQ(before + 1, e2d::Node::getLiveNodeCount());
    // 0.1 + 0.2 s is past the duration of 0.2 s.
    frame(0.2f);  // done: dropped, and the node with it
    EXPECT_EQ(before, e2d::Node::getLiveNodeCount());
}

TEST_F(ActionsTest, ANodeHeldOnlyByItsActionsOutlivesStoppingThem) {
    const int before = e2d::Node::getLiveNodeCount();
    e2d::Node* loose = e2d::Node::create();
    loose->runAction(e2d::DelayTime::create(1.0f));
    e2d::AutoreleasePool::getInstance()->clear();
    loose->cleanup();  // its last reference goes while it is still in its own call
    EXPECT_EQ(0, loose->getNumberOfRunningActions());
    // The node outlives the call because its last reference is left to the pool, and it dies when
    // the pool is next emptied.
    EXPECT_EQ(before + 1, e2d::Node::getLiveNodeCount());
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(before, e2d::Node::getLiveNodeCount());
}

TEST_F(ActionsTest, PausedTargetsWaitAndPauseAllReportsWhatItPaused) {
    e2d::Node* sleeper = e2d::Node::create();  // not running: its actions start paused
    sleeper->runAction(e2d::MoveBy::create(1.0f, e2d::Vec2(10, 0)));
    node->runAction(e2d::MoveBy::create(1.0f, e2d::Vec2(10, 0)));
    frame(0.0f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(0.0f, sleeper->getPosition().x);
    EXPECT_FLOAT_EQ(5.0f, node->getPosition().x);
    std::vector<e2d::Node*> paused = manager->pauseAllRunningActions();
    // `sleeper` was paused already and is not in the list, so resuming the list does not wake it.
    EXPECT_EQ(std::vector<e2d::Node*>{node}, paused);
    frame(0.25f);
    EXPECT_FLOAT_EQ(5.0f, node->getPosition().x);
    manager->resumeTargets(paused);
    frame(0.25f);
    // The frame spent paused is not made up: 5 + 10 * 0.25 = 7.5.
    EXPECT_FLOAT_EQ(7.5f, node->getPosition().x);
    // Its paused action would not end by itself, and the manager would go on holding the node.
    sleeper->cleanup();
}

TEST_F(ActionsTest, ActionsAreFoundAndRemovedByTag) {
    e2d::Action* a = node->runAction(e2d::DelayTime::create(1.0f));
    a->setTag(5);
    EXPECT_EQ(a, node->getActionByTag(5));
    EXPECT_EQ(nullptr, node->getActionByTag(6));
    node->stopActionByTag(5);
    EXPECT_EQ(nullptr, node->getActionByTag(5));
    // The action removed by its tag was the only one, so the target goes with it.
    EXPECT_EQ(0, manager->getNumberOfTargets());
}

}  // namespace
