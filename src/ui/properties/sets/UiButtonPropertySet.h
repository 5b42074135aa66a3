#pragma once
// The property set of the push button (GUI type 5, layout type "UiControlButton"), and the
// base of the push-button radio and edit-box sets: the node and control keys without the
// node's "ContentSize", then eighteen keys of the specific class type, all written to XML:
//
//   key                               default       form
//   ContentSize                       "{0, 0}"      size      the preferred size
//   AdjustBackgroundImage             "false"       boolean
//   EnabledScale9                     "false"       boolean   the switch backgrounds take as
//                                                              they are set (later ones only)
//   ZoomOnTouchDown                   "true"        boolean
//   LabelAnchorPoint                  "{0.5, 0.5}"  point
//   HorizontalMargin, VerticalMargin  "8", "2"      integer   each keeps the other margin
//   StateNormalTitle                  ""            text
//   StateNormalTitleColor             "FFFFFFFF"    RGB colour
//   StateNormalTitleSize              ""            real      the title's font size
//   State{Normal,Selected,Highlighted,Disabled}BackgroundSprite
//                                     ""            image     a nine-patch of "sheet:frame" or
//                                                              of a whole resource, sliced by the
//                                                              button's switch; read back for that
//                                                              state alone ("" when it has none of
//                                                              its own); an empty text removes the
//                                                              highlighted background and gives the
//                                                              others an unbound nine-patch
//   StateNormalResTitle               ""            image     a nine-patch as the normal title
//   TitleStrokeColor                  "00000000"    RGBA colour  the title's outline colour
//   TitleStrokeEnable                 "false"       boolean   an outline of width 1, or none
//   Dimensions                        "{0, 0}"      size      the title's dimensions (each cut to
//                                                              a whole number, not below zero)
// The last three act on a normal title that is a 2D label only; for another title they read
// their defaults and set nothing.
#include "platform/engine2d/extension/ControlButton.h"
#include "ui/properties/sets/UiControlPropertySet.h"

struct ButtonPreferredSizeProperty
    : UiSizeForm<e2d::ControlButton, &e2d::ControlButton::setPreferredSize, &e2d::ControlButton::getPreferredSize> {};
struct AdjustBackgroundImageProperty
    : UiBoolForm<e2d::ControlButton, &e2d::ControlButton::setAdjustBackgroundImage,
                 &e2d::ControlButton::doesAdjustBackgroundImage> {};
struct Scale9EnabledProperty
    : UiBoolForm<e2d::ControlButton, &e2d::ControlButton::setScale9Enabled, &e2d::ControlButton::isScale9Enabled> {};
struct ZoomOnTouchDownProperty
    : UiBoolForm<e2d::ControlButton, &e2d::ControlButton::setZoomOnTouchDown, &e2d::ControlButton::getZoomOnTouchDown> {};
struct LabelAnchorPointProperty
    : UiPointForm<e2d::ControlButton, &e2d::ControlButton::setLabelAnchorPoint,
                  &e2d::ControlButton::getLabelAnchorPoint> {};
struct HorizontalMarginProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct VerticalMarginProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalTitleProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalTitleColorProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalTitleSizeProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalBackgroundSpriteProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalTitleResProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateSelectedBackgroundSpriteProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateHighlightedBackgroundSpriteProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateDisabledBackgroundSpriteProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalTitleStrokeColorProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct StateNormalTitleStrokeEnableProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};
struct LabelDimensionsProperty {
    static void set(e2d::Node* node, const char* text);
    static const char* get(e2d::Node* node);
};

class UiButtonPropertySet : public UiControlPropertySet {
public:
    static constexpr int GUI_TYPE = 5;
    void Init() override;
};
