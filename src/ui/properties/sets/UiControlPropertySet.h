#pragma once
// The property set of every control (GUI type 1, layout type "UiControl"), and the base of the
// button, check-button, scroll-view and rich-label sets: the node keys, then nine keys of the
// control class type:
//
//   key               default     form      xml
//   TouchEnabled      "true"      boolean        the layer's touches ("false" in the set of
//                                                 type 1 itself: the manager's change)
//   TouchSwallow      "true"      boolean        whether a claimed touch goes no further
//   TouchPriority     "0"         text      no   set: ignored; get: always "0"
//   Highlighted       "false"     boolean
//   Selected          "false"     boolean
//   Enabled           "true"      boolean        also the state (normal or disabled)
//   OpacityModifyRGB  "true"      boolean
//   Color             "FFFFFFFF"  RGB colour     the alpha digits are dropped
//   Opacity           "255"       opacity        the integer's low 8 bits
//
// The flags go through the control's virtual setters, so a subclass's own run; each requests
// a layout.
#include "platform/engine2d/extension/Control.h"
#include "ui/properties/sets/UiNodePropertySet.h"

struct TouchEnabledProperty : UiBoolForm<e2d::Layer, &e2d::Layer::setTouchEnabled, &e2d::Layer::isTouchEnabled> {};
struct TouchSwallowProperty
    : UiBoolForm<e2d::Layer, &e2d::Layer::setSwallowsTouches, &e2d::Layer::isSwallowsTouches> {};
struct TouchPriorityProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct HighlightedProperty
    : UiBoolForm<e2d::Control, &e2d::Control::setHighlighted, &e2d::Control::isHighlighted> {};
struct SelectedProperty : UiBoolForm<e2d::Control, &e2d::Control::setSelected, &e2d::Control::isSelected> {};
struct EnabledProperty : UiBoolForm<e2d::Control, &e2d::Control::setEnabled, &e2d::Control::isEnabled> {};
struct ControlOpacityModifyRGBProperty
    : UiBoolForm<e2d::Control, &e2d::Control::setOpacityModifyRGB, &e2d::Control::isOpacityModifyRGB> {};
struct ControlColorProperty : UiColor3BForm<e2d::Node, &e2d::Node::setColor, &e2d::Node::getColor> {};
struct ControlOpacityProperty : UiOpacityForm<e2d::Node, &e2d::Node::setOpacity, &e2d::Node::getOpacity> {};

class UiControlPropertySet : public UiNodePropertySet {
public:
    static constexpr int GUI_TYPE = 1;
    void Init() override;
};
