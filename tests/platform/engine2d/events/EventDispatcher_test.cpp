// The event dispatcher: the node on top hears touches first, claimed touches follow their
// listener, swallowed ones reach no one after, listeners sleep while their node is not in a
// running scene, may be removed while an event is dispatched, and custom events by name.
// Touch events stamp the last touch time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/events/Touch.h"
#include "platform/engine2d/nodes/Scene.h"

namespace {

// Gives each test a running scene, an enabled dispatcher and one touch. The listeners made by
// listen() append to heard, so a test compares a single list to see who was called and in what
// order.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = e2d::Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = e2d::Scene::create();
        director->runWithScene(scene);
        director->drawScene();  // the scene runs from here
        // Created with new, so the fixture holds a reference of its own and gives it back in
        // TearDown().
        touch = new e2d::Touch();
        touch->setTouchInfo(1, 5, 5);
    }
    void TearDown() override {
        touch->release();
        // The pool is emptied while the director still exists, so autoreleased nodes and listeners
        // are let go before the dispatcher they were registered with.
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }

    // The event lives on the stack for just this one dispatch, but the touch is the same object
    // every time. That is what lets a listener that claimed it at BEGAN be found again for MOVED
    // and ENDED.
    void send(e2d::EventTouch::EventCode code) {
        e2d::EventTouch event;
        event.setEventCode(code);
        event.pushTouch(touch);
        dispatcher->dispatchEvent(&event);
    }

    // Registers a listener that writes its name and the phase into heard. The claim value is what
    // onTouchBegan returns: with false the listener gets no later phases of that touch. Name and
    // claim are captured by copy because the callbacks outlive this call.
    e2d::EventListenerTouchOneByOne* listen(e2d::Node* node, const std::string& name, bool claim, bool swallow) {
        e2d::EventListenerTouchOneByOne* l = e2d::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](e2d::Touch*, e2d::Event*) {
            heard.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [this, name](e2d::Touch*, e2d::Event*) { heard.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](e2d::Touch*, e2d::Event*) { heard.push_back(name + " ended"); };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // localZ orders the node among its siblings, while globalZ outranks that order across the
    // scene.
    e2d::Node* child(int localZ, int globalZ = 0) {
        e2d::Node* n = e2d::Node::create();
        n->setGlobalZOrder(static_cast<float>(globalZ));
        scene->addChild(n, localZ);
        return n;
    }

    e2d::Director* director = nullptr;
    e2d::EventDispatcher* dispatcher = nullptr;
    e2d::Scene* scene = nullptr;
    e2d::Touch* touch = nullptr;
    std::vector<std::string> heard;
};

TEST_F(EventDispatcherTest, TheNodeDrawnOnTopHearsFirst) {
    // None of the listeners claims the touch, so it passes through all six and the list shows the
    // full order.
    listen(child(0), "low", false, false);
    listen(child(5), "high", false, false);
    listen(child(-3), "below", false, false);
    listen(child(-10, 2), "raised", false, false);  // a higher global z beats drawing order
    e2d::EventListenerTouchOneByOne* fixedFirst = e2d::EventListenerTouchOneByOne::create();
    fixedFirst->onTouchBegan = [this](e2d::Touch*, e2d::Event*) {
        heard.push_back("fixed -1");
        return false;
    };
    // Negative fixed priorities come before the listeners tied to nodes and positive ones after
    // them, whatever the nodes' z order.
    dispatcher->addEventListenerWithFixedPriority(fixedFirst, -1);
    e2d::EventListenerTouchOneByOne* fixedLast = e2d::EventListenerTouchOneByOne::create();
    fixedLast->onTouchBegan = [this](e2d::Touch*, e2d::Event*) {
        heard.push_back("fixed 1");
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(fixedLast, 1);
    send(e2d::EventTouch::EventCode::BEGAN);
    EXPECT_EQ((std::vector<std::string>{"fixed -1", "raised began", "high began", "low began", "below began",
                                        "fixed 1"}),
              heard);
}

TEST_F(EventDispatcherTest, ClaimedTouchesFollowTheirListenerAndSwallowedOnesStop) {
    e2d::Node* top = child(2);
    e2d::Node* bottom = child(1);
    // The top node claims and swallows, so the bottom listener is never asked, although it would
    // claim the touch as well.
    listen(top, "top", true, true);
    listen(bottom, "bottom", true, false);
    std::vector<std::string> all;
    e2d::EventListenerTouchAllAtOnce* group = e2d::EventListenerTouchAllAtOnce::create();
    group->onTouchesBegan = [&](const std::vector<e2d::Touch*>& t, e2d::Event*) {
        all.push_back("began " + std::to_string(t.size()));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(group, scene);
    send(e2d::EventTouch::EventCode::BEGAN);
    send(e2d::EventTouch::EventCode::MOVED);
    send(e2d::EventTouch::EventCode::ENDED);
    send(e2d::EventTouch::EventCode::MOVED);  // no longer claimed by anyone
    EXPECT_EQ((std::vector<std::string>{"top began", "top moved", "top ended"}), heard);
    EXPECT_TRUE(all.empty());  // swallowed before the all-at-once listener

    heard.clear();
    e2d::Node* front = child(9);
    listen(front, "front", true, false);  // claims but lets it through
    send(e2d::EventTouch::EventCode::BEGAN);
    // The touch passes the front listener and goes on to the top one, which swallows it as before;
    // the bottom one still hears nothing.
    EXPECT_EQ((std::vector<std::string>{"front began", "top began"}), heard);
}

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideARunningSceneHearNothing) {
    e2d::Node* loose = e2d::Node::create();
    // The node has no parent while it is outside the scene, so the test keeps a reference of its
    // own.
    loose->retain();
    listen(loose, "loose", false, false);
    e2d::Node* inScene = child(0);
    listen(inScene, "in", false, false);
    send(e2d::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(std::vector<std::string>{"in began"}, heard);
    heard.clear();
    inScene->removeFromParent();  // exits: its listener sleeps
    // The listener was added before the node had a scene and is not registered again; entering the
    // running scene is enough to wake it.
    scene->addChild(loose);        // enters: resumed
    send(e2d::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(std::vector<std::string>{"loose began"}, heard);
    loose->removeFromParent();
    loose->release();  // its destructor takes its listener out
    heard.clear();
    send(e2d::EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventDispatcherTest, AListenerRemovedDuringADispatchHearsNothingMore) {
    e2d::Node* top = child(2);
    e2d::Node* bottom = child(1);
    // Sits on the lower node, so its turn would come after the remover's within the same event.
    e2d::EventListenerTouchOneByOne* victim = listen(bottom, "bottom", false, false);
    e2d::EventListenerTouchOneByOne* remover = e2d::EventListenerTouchOneByOne::create();
    remover->onTouchBegan = [&](e2d::Touch*, e2d::Event*) {
        heard.push_back("remover");
        // A removal counts at once, even for a listener still to be called in this event, whereas
        // an added one has to wait for the next.
        dispatcher->removeEventListener(victim);
        listen(top, "added", false, false);  // hears the next event only
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(remover, top);
    send(e2d::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(std::vector<std::string>{"remover"}, heard);
    heard.clear();
    send(e2d::EventTouch::EventCode::BEGAN);
    // The remover runs again here and adds another "added" listener, which must wait too. So the
    // name appears once, from the listener added during the first event.
    EXPECT_EQ((std::vector<std::string>{"remover", "added began"}), heard);
}

TEST_F(EventDispatcherTest, CustomEventsReachTheirNameAndCanStop) {
    std::vector<std::string> got;
    // Listeners of one name are called in the order they were added, so stopping the event here
    // keeps it from "b".
    dispatcher->addCustomEventListener("ping", [&](e2d::EventCustom* e) {
        got.push_back("a " + std::to_string(*static_cast<int*>(e->getUserData())));
        e->stopPropagation();
    });
    dispatcher->addCustomEventListener("ping", [&](e2d::EventCustom*) { got.push_back("b"); });
    dispatcher->addCustomEventListener("pong", [&](e2d::EventCustom*) { got.push_back("pong"); });
    // The event carries just the address, so the value has to live until the dispatch returns, and
    // the listener must cast it back to the right type.
    int value = 7;
    dispatcher->dispatchCustomEvent("ping", &value);
    EXPECT_EQ(std::vector<std::string>{"a 7"}, got);
    // Takes out both "ping" listeners and leaves "pong" alone.
    dispatcher->removeCustomEventListeners("ping");
    dispatcher->dispatchCustomEvent("ping", &value);
    dispatcher->dispatchCustomEvent("pong");
    EXPECT_EQ((std::vector<std::string>{"a 7", "pong"}), got);
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("pong");
    // Still the two entries from before: a disabled dispatcher drops the event, though its
    // listener is still registered.
    EXPECT_EQ(2u, got.size());
}

TEST_F(EventDispatcherTest, TouchEventsStampTheLastTouchTime) {
    // Sets the engine time directly, without a draw. The custom event that follows leaves the
    // touch time at 0, as only touch events are meant to stamp it.
    director->setEngTime(3.5);
    dispatcher->dispatchCustomEvent("other");
    EXPECT_EQ(0.0, dispatcher->getLastTouchTime());
    send(e2d::EventTouch::EventCode::BEGAN);  // even with no touch listener at all
    EXPECT_DOUBLE_EQ(3.5, dispatcher->getLastTouchTime());
}

}  // namespace
