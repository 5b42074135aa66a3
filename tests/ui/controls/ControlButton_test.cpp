// The push button, with touches through the GL view: its sizing (title plus margins, the
// preferred size, the content size as the preferred size), the press zoom's actions, the Lua
// global "BtnTouchDown" once per accepted touch, its touch events (no 4096), the per-state
// tables with their fall-backs, the effects, colour and opacity reaching every per-state node,
// and a handler that drops the button while it is pressed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine2d/actions/ActionInterval.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/nodes/Label.h"
#include "support/ControlFixture.h"

namespace {

using e2d::Control;
using e2d::ControlButton;
using e2d::Scale9Sprite;
using zvtest::EventLog;

// A button made by its constructor alone, and one that counts its layouts.
class BareButton : public ControlButton {
public:
    static BareButton* make() {
        BareButton* b = new BareButton();
        b->autorelease();
        return b;
    }
    void layout() override {
        ControlButton::layout();
        ++layouts;
    }
    int layouts = 0;
};

// A title of a fixed size that is no 2D label.
e2d::Node* boxTitle(float w, float h) {
    e2d::Node* n = e2d::Node::create();
    n->setContentSize(e2d::Size(w, h));
    return n;
}

class ButtonTest : public zvtest::ControlFixture {
protected:
    // A button of 116 x 24 (a 100 x 20 title, margins 8 and 2, adjusting) centred at (160, 120).
    ControlButton* placedButton() {
        ControlButton* b = ControlButton::create(boxTitle(100, 20), Scale9Sprite::create());
        b->setAdjustBackgroundImage(true);
        b->setPosition(160, 120);
        scene->addChild(b);
        frame();  // laid out
        return b;
    }
    EventLog* log = adopt(new EventLog());
};

TEST_F(ButtonTest, TitlePlusMarginsSizeTheBackgroundAndTheButton) {
    BareButton* b = BareButton::make();
    ASSERT_TRUE(b->initWithLabelAndBackgroundSprite(boxTitle(100, 20), Scale9Sprite::create()));
    EXPECT_EQ(8, b->getHorizontalMargin());
    EXPECT_EQ(2, b->getVerticalMargin());
    b->setAdjustBackgroundImage(true);
    EXPECT_TRUE(b->doesAdjustBackgroundImage());
    scene->addChild(b);
    frame();
    EXPECT_EQ(1, b->layouts);
    EXPECT_EQ(e2d::Size(116, 24), b->getBackgroundSprite()->getContentSize());
    EXPECT_EQ(e2d::Size(116, 24), b->getContentSize());
    // Both children sit in the middle, shown, at the button's global z.
    EXPECT_EQ(e2d::Vec2(58, 12), b->getTitleLabel()->getPosition());
    EXPECT_EQ(e2d::Vec2(58, 12), b->getBackgroundSprite()->getPosition());
    EXPECT_TRUE(b->getTitleLabel()->isVisible());
    EXPECT_TRUE(b->getBackgroundSprite()->isVisible());
    frame();
    EXPECT_EQ(1, b->layouts);  // a layout asks for no other

    b->setMargins(12, 5);
    b->setGlobalZOrder(7);
    frame();
    EXPECT_EQ(e2d::Size(124, 30), b->getContentSize());
    EXPECT_EQ(7, b->getBackgroundSprite()->getGlobalZOrder());
    EXPECT_EQ(7, b->getTitleLabel()->getGlobalZOrder());

    // Not adjusting and no size asked: the background shrinks to nothing, the title remains.
    b->setAdjustBackgroundImage(false);
    frame();
    EXPECT_EQ(e2d::Size::ZERO, b->getBackgroundSprite()->getContentSize());
    EXPECT_EQ(e2d::Size(100, 20), b->getContentSize());
}

TEST_F(ButtonTest, TheContentSizeIsThePreferredSizeOnceInitialised) {
    BareButton* bare = BareButton::make();
    bare->setContentSize(e2d::Size(200, 60));  // before initialisation: nothing
    EXPECT_EQ(e2d::Size::ZERO, bare->getContentSize());
    EXPECT_EQ(e2d::Size::ZERO, bare->getPreferredSize());
    EXPECT_FALSE(bare->getAudioOnTouchDown());
    EXPECT_FALSE(bare->getZoomOnTouchDown());
    bare->layout();  // nothing to lay out yet
    EXPECT_EQ(e2d::Size::ZERO, bare->getContentSize());

    ControlButton* b = ControlButton::create(boxTitle(40, 10), Scale9Sprite::create());
    Scale9Sprite* pressed = Scale9Sprite::create();
    b->setScale9Enabled(true);
    b->setBackgroundSpriteForState(pressed, Control::StateHighlighted);
    b->setAdjustBackgroundImage(true);
    b->setContentSize(e2d::Size(200, 60));
    EXPECT_EQ(e2d::Size(200, 60), b->getPreferredSize());
    EXPECT_FALSE(b->doesAdjustBackgroundImage());
    // The normal background came before the switch: it keeps its size; the pressed one follows.
    EXPECT_EQ(e2d::Size::ZERO, b->getBackgroundSpriteForState(Control::StateNormal)->getContentSize());
    EXPECT_EQ(e2d::Size(200, 60), pressed->getContentSize());
    // A background set now takes the preferred size at once.
    Scale9Sprite* disabled = Scale9Sprite::create();
    b->setBackgroundSpriteForState(disabled, Control::StateDisabled);
    EXPECT_EQ(e2d::Size(200, 60), disabled->getContentSize());
    EXPECT_EQ(e2d::Size(200, 60), disabled->getPreferredSize());
    // Laid out in the pressed state, the button is as large as that background.
    b->setHighlighted(true);
    b->layout();
    EXPECT_EQ(pressed, b->getBackgroundSprite());
    EXPECT_EQ(e2d::Size(200, 60), b->getContentSize());
    // A zero size only stores itself.
    b->setAdjustBackgroundImage(true);
    b->setPreferredSize(e2d::Size::ZERO);
    EXPECT_TRUE(b->doesAdjustBackgroundImage());
    EXPECT_EQ(e2d::Size(200, 60), pressed->getContentSize());
}

TEST_F(ButtonTest, APressZoomsToTheScaleRatioAndBack) {
    ControlButton* b = placedButton();
    // An interval action's first tick is its start; the zoom then takes 0.05 s.
    auto settle = [this] {
        frame(0.0f);
        frame(0.05f);
    };
    EXPECT_TRUE(b->getZoomOnTouchDown());
    EXPECT_FLOAT_EQ(1.1f, b->getScaleRatio());
    down(160, 120);
    EXPECT_TRUE(b->isPushed());
    e2d::Action* zoom = b->getActionByTag(ControlButton::kZoomActionTag);
    ASSERT_NE(nullptr, zoom);
    EXPECT_EQ(static_cast<int>(0xCCCB0001u), zoom->getTag());
    auto* scaleTo = dynamic_cast<e2d::ScaleTo*>(zoom);
    ASSERT_NE(nullptr, scaleTo);
    EXPECT_FLOAT_EQ(0.05f, scaleTo->getDuration());
    frame(0.0f);
    frame(0.025f);
    EXPECT_NEAR(1.05f, b->getScale(), 1e-4);
    frame(0.025f);
    EXPECT_NEAR(1.1f, b->getScale(), 1e-4);
    EXPECT_EQ(nullptr, b->getActionByTag(ControlButton::kZoomActionTag));
    up(160, 120);
    EXPECT_FALSE(b->isPushed());
    settle();
    EXPECT_NEAR(1.0f, b->getScale(), 1e-4);

    // Another ratio; highlighting again while zooming replaces the running zoom.
    b->setScaleRatio(1.3f);
    down(160, 120);
    frame(0.0f);
    frame(0.02f);
    b->setHighlighted(true);
    EXPECT_EQ(1, b->getNumberOfRunningActions());
    settle();
    EXPECT_NEAR(1.3f, b->getScale(), 1e-4);
    up(160, 120);
    settle();
    EXPECT_NEAR(1.0f, b->getScale(), 1e-4);

    // A selected button zooms to 1 when pressed; zoom off runs nothing.
    b->setSelected(true);
    down(160, 120);
    settle();
    EXPECT_NEAR(1.0f, b->getScale(), 1e-4);
    up(160, 120);
    b->setSelected(false);
    b->setZoomOnTouchDown(false);
    down(160, 120);
    EXPECT_EQ(nullptr, b->getActionByTag(ControlButton::kZoomActionTag));
    up(160, 120);
}

TEST_F(ButtonTest, BtnTouchDownOncePerAcceptedTouchAfterTheEvent) {
    ASSERT_EQ("", run("order = '' function BtnTouchDown() order = order .. 'sound,' end "
                      "function ControlTouchDown() order = order .. 'control,' end"));
    ControlButton* b = placedButton();
    EXPECT_TRUE(b->getAudioOnTouchDown());
    const int h = handle("function(e) order = order .. 'event ' .. e .. ',' end");
    b->addTargetWithActionForControlEvents(h, Control::EventTouchDown);
    down(160, 120);
    up(160, 120);
    down(160, 120);
    cancel(160, 120);
    EXPECT_EQ("event 1,sound,event 1,sound,", global("order"));
    // Rejected touches: outside, disabled, hidden.
    ASSERT_EQ("", run("order = ''"));
    down(10, 10);
    up(10, 10);
    b->setEnabled(false);
    down(160, 120);
    up(160, 120);
    b->setEnabled(true);
    b->setVisible(false);
    down(160, 120);
    up(160, 120);
    b->setVisible(true);
    b->setAudioOnTouchDown(false);
    down(160, 120);
    up(160, 120);
    EXPECT_EQ("event 1,", global("order"));
}

TEST_F(ButtonTest, TouchesSendTheControlEventsWithoutTheMoveEvent) {
    ControlButton* b = placedButton();
    log->listen(b);
    down(160, 120);
    move(161, 120);
    move(10, 10);
    move(11, 10);
    move(160, 120);
    up(160, 120);
    EXPECT_EQ((std::vector<std::string>{"down", "drag inside", "drag exit", "drag outside", "drag enter", "up inside"}),
              log->take());
    down(160, 120);
    move(10, 10);
    up(10, 10);
    down(160, 120);
    cancel(160, 120);
    EXPECT_EQ((std::vector<std::string>{"down", "drag exit", "up outside", "down", "cancel"}), log->take());
    // Selected: moves only lower the highlight.
    down(160, 120);
    b->setSelected(true);
    b->setHighlighted(true);
    move(161, 120);
    EXPECT_FALSE(b->isHighlighted());
    up(161, 120);
    EXPECT_EQ((std::vector<std::string>{"down", "up inside"}), log->take());
    // The touch rectangle scale reaches the button too: half of 116 x 24 about the centre.
    b->setSelected(false);
    b->setTouchRectScale(0.5f);
    down(160 + 30, 120);
    up(160 + 30, 120);
    down(160 + 28, 120);
    up(160 + 28, 120);
    EXPECT_EQ((std::vector<std::string>{"down", "up inside"}), log->take());
}

TEST_F(ButtonTest, StateTablesFallBackToTheNormalState) {
    e2d::Label* normal = e2d::Label::createWithTTF("Go", "", 20.0f);
    ControlButton* b = ControlButton::create(normal, Scale9Sprite::create());
    EXPECT_EQ("Go", b->getTitleForState(Control::StateNormal));
    EXPECT_EQ("Go", b->getTitleForState(Control::StateSelected));
    // The normal label shows a title set for another state at once.
    b->setTitleForState("OK", Control::StateHighlighted);
    EXPECT_EQ("OK", normal->getString());
    EXPECT_EQ("OK", b->getTitleForState(Control::StateHighlighted));
    EXPECT_EQ("Go", b->getTitleForState(Control::StateDisabled));
    b->setTitleForState("", Control::StateNormal);  // removed
    EXPECT_EQ("", b->getTitleForState(Control::StateDisabled));
    b->setTitleForState("Go", Control::StateNormal);

    EXPECT_EQ(e2d::Color3B::WHITE, b->getTitleColorForState(Control::StateDisabled));
    b->setTitleColorForState(e2d::Color3B(10, 20, 30), Control::StateDisabled);
    EXPECT_EQ(e2d::Color3B(10, 20, 30), normal->getColor());
    b->setTitleColorForState(e2d::Color3B(1, 2, 3), Control::StateNormal);
    EXPECT_EQ(e2d::Color3B(10, 20, 30), b->getTitleColorForState(Control::StateDisabled));
    EXPECT_EQ(e2d::Color3B(1, 2, 3), b->getTitleColorForState(Control::StateSelected));

    // Each state's label is a hidden child at z 1; replacing one takes the old one out.
    e2d::Label* pressed = e2d::Label::createWithTTF("Hold", "", 20.0f);
    b->setTitleLabelForState(pressed, Control::StateHighlighted);
    EXPECT_EQ(b, pressed->getParent());
    EXPECT_EQ(1, pressed->getLocalZOrder());
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_EQ(e2d::Vec2(0.5f, 0.5f), pressed->getAnchorPoint());
    EXPECT_EQ(normal, b->getTitleLabelForState(Control::StateSelected));
    b->setTitleTTFForState("Fancy", Control::StateHighlighted);
    EXPECT_EQ(nullptr, pressed->getParent());
    auto* made = dynamic_cast<e2d::Label*>(b->getTitleLabelForState(Control::StateHighlighted));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("OK", made->getString());
    EXPECT_EQ("Fancy", b->getTitleTTFForState(Control::StateHighlighted));
    EXPECT_EQ(32.0f, b->getTitleTTFSizeForState(Control::StateHighlighted));
    b->setTitleTTFSizeForState(24.0f, Control::StateHighlighted);
    EXPECT_EQ(24.0f, made->getSystemFontSize());
    b->setTitleLabelForState(boxTitle(5, 5), Control::StateDisabled);
    EXPECT_EQ("", b->getTitleTTFForState(Control::StateDisabled));
    EXPECT_EQ(0.0f, b->getTitleTTFSizeForState(Control::StateDisabled));

    // The layout shows the current state's label with the current title and colour.
    b->setHighlighted(true);
    b->layout();
    EXPECT_EQ(made, b->getTitleLabel());
    EXPECT_EQ("OK", b->getCurrentTitle());
    EXPECT_TRUE(made->isVisible());
    EXPECT_FALSE(normal->isVisible());
    b->setHighlighted(false);
    b->layout();
    EXPECT_EQ(normal, b->getTitleLabel());
    EXPECT_EQ(e2d::Color3B(1, 2, 3), b->getCurrentTitleColor());
    EXPECT_FALSE(made->isVisible());

    // Backgrounds: per state, falling back to the normal one; none for a removed state.
    Scale9Sprite* normalBack = b->getBackgroundSpriteForState(Control::StateNormal);
    EXPECT_EQ(normalBack, b->getBackgroundSpriteForState(Control::StateDisabled));
    EXPECT_EQ(nullptr, b->findBackgroundSpriteForState(Control::StateDisabled));
    Scale9Sprite* back = Scale9Sprite::create();
    b->setBackgroundSpriteForState(back, Control::StateDisabled);
    EXPECT_EQ(b, back->getParent());
    EXPECT_FALSE(back->isVisible());
    b->setBackgroundSpriteForState(nullptr, Control::StateDisabled);
    EXPECT_EQ(nullptr, back->getParent());
    EXPECT_EQ(normalBack, b->getBackgroundSpriteForState(Control::StateDisabled));
    // The same sprite set again for its own state stays.
    b->setBackgroundSpriteForState(normalBack, Control::StateNormal);
    EXPECT_EQ(b, normalBack->getParent());
}

TEST_F(ButtonTest, EffectsColourAndOpacityReachEveryPerStateNode) {
    ControlButton* b = ControlButton::create(e2d::Label::createWithTTF("A", "", 20.0f), Scale9Sprite::create());
    Scale9Sprite* own = Scale9Sprite::create();
    own->setEffect(1);
    b->setBackgroundSpriteForState(own, Control::StateSelected);  // effect 0: left alone
    EXPECT_EQ(1, own->getEffect());
    b->setEffect(2);
    EXPECT_EQ(2, own->getEffect());
    EXPECT_EQ(2, b->getBackgroundSpriteForState(Control::StateNormal)->getEffect());
    Scale9Sprite* later = Scale9Sprite::create();
    b->setBackgroundSpriteForState(later, Control::StateDisabled);
    EXPECT_EQ(2, later->getEffect());

    auto* label = dynamic_cast<e2d::Label*>(b->getTitleLabel());
    ASSERT_NE(nullptr, label);
    b->setTitleLabelForState(boxTitle(5, 5), Control::StateDisabled);  // skipped: no 2D label
    EXPECT_EQ(2, b->getLabelEffect());
    b->setLabelEffect(1);
    EXPECT_EQ(e2d::LabelEffect::OUTLINE, label->getLabelEffectType());
    b->setLabelEffect(0);
    EXPECT_EQ(e2d::LabelEffect::NORMAL, label->getLabelEffectType());

    b->setOpacity(100);
    b->setColor(e2d::Color3B(10, 20, 30));
    EXPECT_EQ(100, b->getTitleLabelForState(Control::StateDisabled)->getOpacity());
    EXPECT_EQ(100, label->getOpacity());
    EXPECT_EQ(e2d::Color3B(10, 20, 30), label->getColor());
    // The nine-patches take them only once they show a sliced picture; their pieces follow.
    EXPECT_EQ(255, later->getOpacity());
}

TEST_F(ButtonTest, AHandlerMayDropThePressedButton) {
    ASSERT_EQ("", run("sounds = 0 function BtnTouchDown() sounds = sounds + 1 end"));
    ControlButton* b = placedButton();
    struct Dropper : e2d::Ref {
        void drop(e2d::Ref* sender, int) { static_cast<e2d::Node*>(sender)->removeFromParent(); }
    };
    Dropper* d = adopt(new Dropper());
    b->addTargetWithActionForControlEvent(d, static_cast<Control::Handler>(&Dropper::drop), Control::EventTouchDown);
    e2d::AutoreleasePool::getInstance()->clear();  // the scene holds the button alone
    down(160, 120);
    EXPECT_EQ("1", global("sounds"));  // called after the event, the button kept alive for it
    move(161, 120);
    up(161, 120);
    frame();
}

}  // namespace
