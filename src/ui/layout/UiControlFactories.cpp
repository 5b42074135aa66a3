/*
 * Makes the bare instance behind a layout window: the layout walk turns the window's type into one
 * of these factories, calls CreateControl once, then registers, attaches and configures the
 * result. The methods share no state and keep no pointer to what they make. Each passes on
 * whatever the class's own create returns, and the walk logs and skips a window whose result is
 * null.
 */
#include "ui/layout/UiControlFactories.h"

#include "platform/engine2d/extension/Control.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/extension/EditBox.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/extension/TableView.h"
#include "platform/engine2d/nodes/Label.h"
#include "ui/controls/ControlCheckButton.h"
#include "ui/controls/ControlRadioButton.h"
#include "ui/controls/ControlRadioButtonEx.h"
#include "ui/controls/Scale9SpriteUI.h"
#include "ui/richlabel/ControlRichLabel.h"
#include "ui2d/artfont/LabelArtFont.h"
#include "ui2d/sprite/SpriteUI.h"

e2d::Node* UiControlFactory::CreateControl() { return e2d::Control::create(); }

e2d::Node* UiNodeFactory::CreateControl() { return e2d::Node::create(); }

e2d::Node* UiSpriteFactory::CreateControl() { return SpriteUI::create(); }

e2d::Node* UiLabelTTFFactory::CreateControl() {
    return e2d::Label::createWithTTF("demo", "", 24.0f, e2d::Size::ZERO, e2d::TextHAlignment::LEFT,
                                     e2d::TextVAlignment::TOP);
}

e2d::Node* UiScale9SpriteFactory::CreateControl() { return Scale9SpriteUI::create(); }

e2d::Node* UiButtonFactory::CreateControl() { return e2d::ControlButton::create(); }

e2d::Node* UiCheckButtonFactory::CreateControl() { return ControlCheckButton::create(); }

e2d::Node* UiRadioButtonFactory::CreateControl() { return ControlRadioButton::create(); }

e2d::Node* UiRadioButtonExFactory::CreateControl() { return ControlRadioButtonEx::create(); }

e2d::Node* UiEditboxFactory::CreateControl() {
    return e2d::EditBox::create(e2d::Size::ZERO, e2d::Scale9Sprite::create());
}

// The walk casts the parent of a type 12 window's children to TableView before it puts them in
// cell 0. Were another class returned here, the cast would give null and those children would stay
// unattached.
e2d::Node* UiScrollViewFactroy::CreateControl() { return e2d::TableView::create(e2d::Size::ZERO, e2d::Size::ZERO, 0); }

e2d::Node* UiRichLabelFactroy::CreateControl() { return ControlRichLabel::create(); }

e2d::Node* UiLabelArtFontFactory::CreateControl() { return LabelArtFont::create(); }
