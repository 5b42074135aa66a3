// The control base, with touches sent through the GL view (two pixels a point): the touch
// rectangle scaled about the control's centre, touch sequences and the events they send
// (4096 after every move), what a disabled, selected or hidden control does, the Lua global
// "ControlTouchDown", records holding Lua function handles and their removal, handlers that
// change the lists or drop the control while it sends, the script engine's control event,
// the layout run once at the next visit, and the colour fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine2d/extension/Control.h"
#include "platform/engine2d/script/ScriptHandlerManager.h"
#include "support/ControlFixture.h"

namespace {

using e2d::Control;
using zvtest::EventLog;

// A control that counts its layouts.
class CountingControl : public Control {
public:
    static CountingControl* create() {
        CountingControl* c = new CountingControl();
        c->init();
        c->autorelease();
        return c;
    }
    void layout() override {
        Control::layout();
        ++layouts;
    }
    int layouts = 0;
};

class ControlTest : public zvtest::ControlFixture {
protected:
    // A 100 x 40 control whose box in its parent starts at the origin; the parent sits at
    // (60, 60) in the scene, so parent point p is scene point p + (60, 60).
    Control* placedControl() {
        e2d::Node* parent = e2d::Node::create();
        parent->setPosition(60, 60);
        scene->addChild(parent);
        Control* c = Control::create();
        c->setAnchorPoint(e2d::Vec2(0, 0));
        c->setContentSize(e2d::Size(100, 40));
        c->setTouchEnabled(true);
        parent->addChild(c);
        return c;
    }
    EventLog* log = adopt(new EventLog());
};

TEST_F(ControlTest, TheTouchRectangleScalesAboutTheCentre) {
    Control* c = placedControl();
    log->listen(c, Control::EventTouchDown);
    struct Case {
        float scale;
        float x, y;  // in the parent
        bool claimed;
    } cases[] = {
        {2.0f, -49, -19, true},  {2.0f, -51, 0, false},   {2.0f, 149, 59, true}, {2.0f, 151, 20, false},
        {1.0f, 0, 0, true},      {1.0f, -1, 0, false},    {1.0f, 100, 40, true}, {1.0f, 50, 41, false},
        {0.5f, 25, 10, true},    {0.5f, 24, 20, false},   {0.5f, 75, 30, true},  {0.5f, 76, 20, false},
    };
    for (const Case& k : cases) {
        c->setTouchRectScale(k.scale);
        EXPECT_EQ(k.scale, c->getTouchRectScale());
        down(60 + k.x, 60 + k.y);
        up(60 + k.x, 60 + k.y);
        EXPECT_EQ(k.claimed ? 1u : 0u, log->take().size()) << k.scale << " at " << k.x << ", " << k.y;
    }
}

TEST_F(ControlTest, TouchSequencesSendTheirEventsAndMovesAlso4096) {
    Control* c = placedControl();
    log->listen(c);
    const float inX = 110, inY = 80, outX = 20, outY = 20;  // scene points
    down(inX, inY);
    EXPECT_EQ(Control::StateHighlighted, c->getState());
    EXPECT_TRUE(c->isHighlighted());
    move(inX + 1, inY);
    move(outX, outY);
    EXPECT_EQ(Control::StateNormal, c->getState());
    EXPECT_FALSE(c->isHighlighted());
    move(outX + 1, outY);
    move(inX, inY);
    EXPECT_TRUE(c->isHighlighted());
    up(inX, inY);
    EXPECT_EQ((std::vector<std::string>{"down", "drag inside", "moved", "drag exit", "moved", "drag outside", "moved",
                                        "drag enter", "moved", "up inside"}),
              log->take());
    EXPECT_EQ(Control::StateNormal, c->getState());

    down(inX, inY);
    move(outX, outY);
    up(outX, outY);
    EXPECT_EQ((std::vector<std::string>{"down", "drag exit", "moved", "up outside"}), log->take());

    down(inX, inY);
    cancel(inX, inY);
    EXPECT_EQ((std::vector<std::string>{"down", "cancel"}), log->take());
    EXPECT_FALSE(c->isHighlighted());

    // A touch that began elsewhere is not the control's.
    down(outX, outY);
    move(inX, inY);
    up(inX, inY);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(ControlTest, DisabledSelectedAndHiddenControls) {
    ASSERT_EQ("", run("downs = 0 function ControlTouchDown() downs = downs + 1 end"));
    Control* c = placedControl();
    log->listen(c);
    const float inX = 110, inY = 80;

    // Disabled: no touch is claimed; while a touch is held, moves only lower the highlight.
    c->setEnabled(false);
    EXPECT_EQ(Control::StateDisabled, c->getState());
    down(inX, inY);
    up(inX, inY);
    c->setEnabled(true);
    EXPECT_EQ(Control::StateNormal, c->getState());
    down(inX, inY);
    c->setEnabled(false);
    move(inX + 1, inY);
    EXPECT_FALSE(c->isHighlighted());
    up(inX, inY);
    c->setEnabled(true);
    EXPECT_EQ((std::vector<std::string>{"down", "up inside"}), log->take());

    // Selected: claimed, but moves send nothing.
    c->setSelected(true);
    down(inX, inY);
    move(inX + 1, inY);
    up(inX, inY);
    EXPECT_EQ((std::vector<std::string>{"down", "up inside"}), log->take());
    c->setSelected(false);
    EXPECT_EQ("2", global("downs"));

    // Hidden, or inside a hidden parent: never claimed, and scripts hear nothing.
    c->setVisible(false);
    down(inX, inY);
    up(inX, inY);
    c->setVisible(true);
    c->getParent()->setVisible(false);
    down(inX, inY);
    up(inX, inY);
    EXPECT_TRUE(log->take().empty());
    EXPECT_EQ("2", global("downs"));

    // Touches off: nothing at all.
    c->getParent()->setVisible(true);
    c->setTouchEnabled(false);
    EXPECT_FALSE(c->isTouchEnabled());
    down(inX, inY);
    up(inX, inY);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(ControlTest, ControlTouchDownIsCalledBeforeTheTouchDownEvent) {
    ASSERT_EQ("", run("order = '' function ControlTouchDown() order = order .. 'global,' end"));
    Control* c = placedControl();
    const int h = handle("function(e) order = order .. 'event ' .. e .. ',' end");
    c->addTargetWithActionForControlEvents(h, Control::EventTouchDown);
    down(110, 80);
    up(110, 80);
    EXPECT_EQ("global,event 1,", global("order"));
    // A global that is no function is logged and the touch goes on.
    ASSERT_EQ("", run("ControlTouchDown = 5"));
    down(110, 80);
    EXPECT_EQ("global,event 1,event 1,", global("order"));
    EXPECT_TRUE(android::logContains("ControlTouchDown"));
}

TEST_F(ControlTest, HandleRecordsCallTheirFunctionWithTheEventAlone) {
    Control* c = placedControl();
    ASSERT_EQ("", run("calls = ''"));
    const int h = handle("function(...) calls = calls .. select('#', ...) .. ':' .. tostring((...)) .. ',' end");
    c->addTargetWithActionForControlEvents(h, Control::EventTouchUpInside | Control::EventTouchMoved);
    down(110, 80);
    move(111, 80);
    up(111, 80);
    EXPECT_EQ("1:4096,1:32,", global("calls"));

    // A handler that raises is logged; the others still hear the event.
    const int bad = handle("function(e) error('handler broke') end");
    c->addTargetWithActionForControlEvent(bad, Control::EventTouchUpInside);
    c->addTargetWithActionForControlEvent(h, Control::EventTouchUpInside);
    ASSERT_EQ("", run("calls = ''"));
    down(110, 80);
    up(110, 80);
    EXPECT_EQ("1:32,1:32,", global("calls"));
    EXPECT_TRUE(android::logContains("handler broke"));
}

TEST_F(ControlTest, HandleRemovalsWalkEveryBitUpTo4096) {
    Control* c = placedControl();
    ASSERT_EQ("", run("calls = ''"));
    auto counter = [this](const char* name) {
        return handle(std::string("function(e) calls = calls .. '") + name + "' .. e .. ',' end");
    };
    const int a = counter("a"), b = counter("b");
    auto fire = [&](int events) {
        EXPECT_EQ("", run("calls = ''"));
        c->sendActionsForControlEvents(events);
        return global("calls");
    };

    // One record per bit; a 4096 record goes with its siblings.
    c->addTargetWithActionForControlEvents(a, Control::EventTouchMoved | Control::EventTouchDown);
    EXPECT_EQ("a1,a4096,", fire(Control::EventTouchDown | Control::EventTouchMoved));
    c->removeTargetWithActionForControlEvents(a, Control::EventTouchMoved | Control::EventTouchDown);
    EXPECT_EQ("", fire(Control::EventTouchDown | Control::EventTouchMoved));
    // The records (autoreleased when made) give the handle back as they go.
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(handleAlive(a));

    // Two records of one handle go with one removal; other handles stay.
    const int a2 = counter("a");
    c->addTargetWithActionForControlEvent(a2, Control::EventValueChanged);
    c->addTargetWithActionForControlEvent(b, Control::EventValueChanged);
    c->addTargetWithActionForControlEvent(a2, Control::EventValueChanged);
    EXPECT_EQ("a256,b256,a256,", fire(Control::EventValueChanged));
    c->removeTargetWithActionForControlEvent(a2, Control::EventValueChanged);
    EXPECT_EQ("b256,", fire(Control::EventValueChanged));
    // A handle no record holds, or an event with no list, changes nothing.
    c->removeTargetWithActionForControlEvent(999, Control::EventValueChanged);
    c->removeTargetWithActionForControlEvent(b, Control::EventDragExit);
    EXPECT_EQ("b256,", fire(Control::EventValueChanged));

    // -1 empties the list whatever it holds.
    const int c1 = counter("c"), c2 = counter("d");
    c->addTargetWithActionForControlEvent(c1, Control::EventValueChanged);
    c->addTargetWithActionForControlEvent(c2, Control::EventValueChanged);
    c->removeTargetWithActionForControlEvent(-1, Control::EventValueChanged);
    EXPECT_EQ("", fire(Control::EventValueChanged));
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(handleAlive(b));
    EXPECT_FALSE(handleAlive(c1));
}

// A target whose actions change the control's lists while it sends.
class Meddler : public e2d::Ref {
public:
    void first(e2d::Ref* sender, int event) {
        heard.push_back("first");
        Control* c = static_cast<Control*>(sender);
        // Itself and the next one out, a newcomer in, for the event being sent.
        c->removeTargetWithActionForControlEvent(this, static_cast<Control::Handler>(&Meddler::first), event);
        c->removeTargetWithActionForControlEvent(this, static_cast<Control::Handler>(&Meddler::second), event);
        c->addTargetWithActionForControlEvent(this, static_cast<Control::Handler>(&Meddler::third), event);
    }
    void second(e2d::Ref*, int) { heard.push_back("second"); }
    void third(e2d::Ref*, int) { heard.push_back("third"); }
    void dropControl(e2d::Ref* sender, int) {
        heard.push_back("drop");
        static_cast<Control*>(sender)->removeFromParent();
    }
    std::vector<std::string> heard;
};

TEST_F(ControlTest, HandlersMayChangeTheListsAndDropTheControlWhileItSends) {
    Control* c = placedControl();
    Meddler* m = adopt(new Meddler());
    c->addTargetWithActionForControlEvent(m, static_cast<Control::Handler>(&Meddler::first), Control::EventTouchDown);
    c->addTargetWithActionForControlEvent(m, static_cast<Control::Handler>(&Meddler::second), Control::EventTouchDown);
    // The send walks the list as it stood: both records run, the newcomer waits.
    c->sendActionsForControlEvents(Control::EventTouchDown);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), m->heard);
    m->heard.clear();
    c->sendActionsForControlEvents(Control::EventTouchDown);
    EXPECT_EQ((std::vector<std::string>{"third"}), m->heard);

    // A Lua handler removing every record of its event, its own among them.
    const int h = handle("function(e) removeAll(e) end");
    c->addTargetWithActionForControlEvent(h, Control::EventValueChanged);
    lua_pushlightuserdata(L, c);
    lua_pushcclosure(
        L,
        [](lua_State* state) -> int {
            auto* control = static_cast<Control*>(lua_touserdata(state, lua_upvalueindex(1)));
            control->removeTargetWithActionForControlEvent(-1, static_cast<int>(lua_tointeger(state, 1)));
            return 0;
        },
        1);
    lua_setglobal(L, "removeAll");
    c->sendActionsForControlEvents(Control::EventValueChanged);
    c->retain();
    e2d::AutoreleasePool::getInstance()->clear();
    c->autorelease();
    EXPECT_FALSE(handleAlive(h));

    // The touch-up handler drops the last reference to the control: the touch ends cleanly.
    m->heard.clear();
    c->addTargetWithActionForControlEvent(m, static_cast<Control::Handler>(&Meddler::dropControl),
                                          Control::EventTouchUpInside);
    down(110, 80);
    up(110, 80);
    EXPECT_EQ((std::vector<std::string>{"third", "drop"}), m->heard);
    down(110, 80);  // nobody there now
    up(110, 80);
    EXPECT_EQ(2u, m->heard.size());
}

TEST_F(ControlTest, TheScriptControlEventReachesHandlersOfAControlScriptsKnow) {
    tolua_usertype(L, "ui.Control");
    Control* c = placedControl();
    ASSERT_EQ("", run("heard = ''"));
    e2d::ScriptHandlerManager* handlers = e2d::ScriptHandlerManager::getInstance();
    const int upInside = handle("function(c, e) heard = heard .. tolua.type(c) .. ' ' .. e .. ',' end");
    const int moved = handle("function(c, e) heard = heard .. 'moved ' .. e .. ',' end");
    using Kind = e2d::ScriptHandlerManager::HandlerType;
    handlers->addObjectHandler(c, upInside, static_cast<Kind>(5));  // the bit of 32
    handlers->addObjectHandler(c, moved, Kind::CONTROL_TOUCH_MOVED);

    // Until the control has a Lua proxy, the script event is not sent.
    c->sendActionsForControlEvents(Control::EventTouchUpInside);
    EXPECT_EQ("", global("heard"));
    e2d::ScriptEngine::getInstance()->pushUiObject(c, "ui.Control");
    lua_settop(L, 0);
    ASSERT_NE(0, c->m_luaID);
    down(110, 80);
    move(111, 80);
    up(111, 80);
    EXPECT_EQ("moved 4096,ui.Control 32,", global("heard"));
    // Each set bit's handler hears the whole value, once.
    ASSERT_EQ("", run("heard = ''"));
    c->sendActionsForControlEvents(Control::EventTouchUpInside | Control::EventTouchMoved);
    EXPECT_EQ("ui.Control 4128,moved 4128,", global("heard"));

    // The handlers go with the control.
    c->removeFromParent();
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(handleAlive(upInside));
    EXPECT_FALSE(handleAlive(moved));
}

TEST_F(ControlTest, LayoutRunsOnceAtTheNextVisit) {
    CountingControl* c = CountingControl::create();
    c->setTouchEnabled(true);
    EXPECT_EQ(0, c->layouts);  // init asked for one; nothing visited it
    scene->addChild(c);
    c->needsLayout();
    c->needsLayout();
    c->setEnabled(false);
    c->setSelected(true);
    c->setHighlighted(true);
    EXPECT_EQ(0, c->layouts);
    frame();
    EXPECT_EQ(1, c->layouts);
    frame();
    EXPECT_EQ(1, c->layouts);  // nothing asked
    c->onUISourceLoaded();  // a child's picture arrived
    frame();
    EXPECT_EQ(2, c->layouts);

    // Not visited, never laid out: a hidden parent.
    e2d::Node* hidden = e2d::Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    CountingControl* inside = CountingControl::create();
    hidden->addChild(inside);
    inside->needsLayout();
    frame();
    EXPECT_EQ(0, inside->layouts);
}

TEST_F(ControlTest, OnlyAControlWithAColourDrawsAFill) {
    Control* plain = Control::create();
    plain->setContentSize(e2d::Size(30, 20));
    scene->addChild(plain);
    Control* coloured = Control::create();
    ASSERT_TRUE(coloured->initWithColor(e2d::Color4B(200, 100, 50, 128)));
    coloured->setContentSize(e2d::Size(30, 20));
    scene->addChild(coloured);
    frame();
    const auto draws = renderer.callsOf(zvtest::RecordingRenderer::Draw);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(1, draws[0].count);
    const auto* quad = static_cast<const e2d::VertexQuad*>(draws[0].data);
    EXPECT_EQ(e2d::Color4B(200, 100, 50, 128), quad->tl.colour);
    EXPECT_EQ(30.0f, quad->tr.position.x);
    EXPECT_EQ(e2d::Color3B(200, 100, 50), coloured->getColor());
    EXPECT_EQ(128, coloured->getOpacity());
    EXPECT_EQ("", coloured->getStyle());
}

}  // namespace
