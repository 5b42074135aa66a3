/*
 * Turns a push button's state into text and back, one key at a time. Each table row ties a key to
 * a set, which parses text and calls the button, and a get, which formats what the button holds
 * now. Image keys build nine-patches on the way in and read back the names they are bound to. The
 * stroke and dimension keys work through the normal title, so they depend on its class. Formatted
 * results sit in shared buffers and must be copied before the next read.
 */
#include "ui/properties/sets/UiButtonPropertySet.h"

#include "platform/engine2d/nodes/Label.h"
#include "ui/controls/Scale9SpriteUI.h"

namespace {

using e2d::Control;
using e2d::ControlButton;

// "ContentSize" repeats a key of the node table but is bound to the preferred size here, so Init
// has to drop the node's row before adding these.
const UiPropertyRow kButtonRows[] = {
    // key                               show type     default       options  set, get                                          xml
    {"ContentSize",                      kUiShowText,  "{0, 0}",     nullptr, UI_PROPERTY(ButtonPreferredSizeProperty),           true,
     "Property to get/set control PreferredSize"},
    {"AdjustBackgroundImage",            kUiShowBool,  "false",      nullptr, UI_PROPERTY(AdjustBackgroundImageProperty),         true},
    {"EnabledScale9",                    kUiShowBool,  "false",      nullptr, UI_PROPERTY(Scale9EnabledProperty),                 true,
     "Property to get/set Scale9Enabled"},
    {"ZoomOnTouchDown",                  kUiShowBool,  "true",       nullptr, UI_PROPERTY(ZoomOnTouchDownProperty),               true},
    {"LabelAnchorPoint",                 kUiShowText,  "{0.5, 0.5}", nullptr, UI_PROPERTY(LabelAnchorPointProperty),              true},
    {"HorizontalMargin",                 kUiShowText,  "8",          nullptr, UI_PROPERTY(HorizontalMarginProperty),              true},
    {"VerticalMargin",                   kUiShowText,  "2",          nullptr, UI_PROPERTY(VerticalMarginProperty),                true},
    {"StateNormalTitle",                 kUiShowText,  "",           nullptr, UI_PROPERTY(StateNormalTitleProperty),              true},
    {"StateNormalTitleColor",            kUiShowText,  "FFFFFFFF",   nullptr, UI_PROPERTY(StateNormalTitleColorProperty),         true},
    {"StateNormalTitleSize",             kUiShowText,  "",           nullptr, UI_PROPERTY(StateNormalTitleSizeProperty),          true},
    {"StateNormalBackgroundSprite",      kUiShowImage, "",           nullptr, UI_PROPERTY(StateNormalBackgroundSpriteProperty),   true},
    {"StateNormalResTitle",              kUiShowImage, "",           nullptr, UI_PROPERTY(StateNormalTitleResProperty),           true},
    {"StateSelectedBackgroundSprite",    kUiShowImage, "",           nullptr, UI_PROPERTY(StateSelectedBackgroundSpriteProperty), true},
    {"StateHighlightedBackgroundSprite", kUiShowImage, "",           nullptr, UI_PROPERTY(StateHighlightedBackgroundSpriteProperty), true},
    {"StateDisabledBackgroundSprite",    kUiShowImage, "",           nullptr, UI_PROPERTY(StateDisabledBackgroundSpriteProperty), true},
    {"TitleStrokeColor",                 kUiShowText,  "00000000",   nullptr, UI_PROPERTY(StateNormalTitleStrokeColorProperty),   true,
     "Property to get/set control StrokeColor"},
    {"TitleStrokeEnable",                kUiShowBool,  "false",      nullptr, UI_PROPERTY(StateNormalTitleStrokeEnableProperty),  true,
     "Property to get/set control StrokeEnable"},
    {"Dimensions",                       kUiShowText,  "{0, 0}",     nullptr, UI_PROPERTY(LabelDimensionsProperty),               true},
};

// The cast is unchecked: the node must really be a ControlButton, or every call through the result
// is undefined.
ControlButton* buttonOf(e2d::Node* node) { return static_cast<ControlButton*>(node); }

// The normal title when it is a 2D label.
e2d::Label* normalLabel(e2d::Node* node) {
    // The cast gives null for a missing title and for one of another class, such as the nine-patch
    // set by StateNormalTitleResProperty, so callers test the result.
    return dynamic_cast<e2d::Label*>(buttonOf(node)->getTitleLabelForState(Control::StateNormal));
}

// A nine-patch bound to "sheet:frame", or to the whole resource the text names ("" to nothing).
Scale9SpriteUI* ninePatchOf(const char* text, bool scale9Enabled) {
    ZorvStackStringT<char, 256> resource;
    const char* frame = "";
    // The split is at the first colon: "sheet:a:b" binds frame "a:b" of "sheet". The frame points
    // into the caller's text, which must stay alive through the create call.
    if (UiImageSplit(text, resource, &frame))
        return Scale9SpriteUI::createWithResZSpriteLoader(resource.c_str(), frame, scale9Enabled);
    return Scale9SpriteUI::createWithFile(text ? text : "", scale9Enabled);
}

// Same split as ninePatchOf, but no scale-9 switch is passed, so the button's own setting has no
// bearing on a title image.
Scale9SpriteUI* titleImageOf(const char* text) {
    ZorvStackStringT<char, 256> resource;
    const char* frame = "";
    if (UiImageSplit(text, resource, &frame)) return Scale9SpriteUI::createWithResZSpriteLoader(resource.c_str(), frame);
    return Scale9SpriteUI::createWithFile(text ? text : "");
}

// "R:F" of a nine-patch's binding (R alone unless both are there); "" for anything else.
const char* imageTextOf(e2d::Node* node) {
    Scale9SpriteUI* sprite = dynamic_cast<Scale9SpriteUI*>(node);
    // A null node also fails the cast, so a state with no background reads as empty just as a
    // title of another class does.
    if (!sprite) return UiImageText("", "", kUiJoinWhenBoth);
    // The local string keeps the resource name alive while the text is joined. "ui" with "ok"
    // gives "ui:ok"; an empty resource with "ok" gives the empty text.
    const std::string resource = sprite->getResName();
    return UiImageText(resource.c_str(), sprite->getImageName(), kUiJoinWhenBoth);
}

void setBackground(e2d::Node* node, const char* text, Control::State state) {
    ControlButton* button = buttonOf(node);
    // The switch is read at this moment, so a caller changing both must set EnabledScale9 before
    // the background.
    button->setBackgroundSpriteForState(ninePatchOf(text, button->isScale9Enabled()), state);
}

const char* backgroundText(e2d::Node* node, Control::State state) {
    return imageTextOf(buttonOf(node)->findBackgroundSpriteForState(state));
}

// A size's side as a whole number of at least 0 (and within the label's reach).
float wholeSide(float side) {
    // Written as a negated test so that NaN lands here too, along with zero and negatives;
    // converting those to unsigned below would not be defined.
    if (!(side > 0.0f)) return 0.0f;
    // The cap is 2 to the 24th, up to which a float holds every whole number exactly. It also
    // keeps infinity and huge sides inside the range of unsigned.
    if (side > 16777216.0f) return 16777216.0f;
    return static_cast<float>(static_cast<unsigned>(side));
}

}  // namespace

void HorizontalMarginProperty::set(e2d::Node* node, const char* text) {
    ControlButton* button = buttonOf(node);
    // The button takes both margins in one call, so the other is read back and passed on: "12" on
    // a button with margins 8 and 2 calls setMargins(12, 2).
    button->setMargins(StrConv::parseInt(text, 0), button->getVerticalMargin());
}

const char* HorizontalMarginProperty::get(e2d::Node* node) { return StrConv::toString(buttonOf(node)->getHorizontalMargin()); }

void VerticalMarginProperty::set(e2d::Node* node, const char* text) {
    ControlButton* button = buttonOf(node);
    button->setMargins(button->getHorizontalMargin(), StrConv::parseInt(text, 0));
}

const char* VerticalMarginProperty::get(e2d::Node* node) { return StrConv::toString(buttonOf(node)->getVerticalMargin()); }

void StateNormalTitleProperty::set(e2d::Node* node, const char* text) {
    buttonOf(node)->setTitleForState(std::string(text ? text : ""), Control::StateNormal);
}

const char* StateNormalTitleProperty::get(e2d::Node* node) {
    // Static, so that the returned pointer outlives the call. The one buffer serves all buttons,
    // and the next read of this key overwrites it.
    static ZorvStackStringT<char, 256> title;
    title = buttonOf(node)->getTitleForState(Control::StateNormal).c_str();
    return title.c_str();
}

void StateNormalTitleColorProperty::set(e2d::Node* node, const char* text) {
    // The alpha digits are lost here: "80FF0000" sets plain red, and the getter then gives
    // "FFFF0000".
    buttonOf(node)->setTitleColorForState(UiColor3BFromString(text), Control::StateNormal);
}

const char* StateNormalTitleColorProperty::get(e2d::Node* node) {
    return UiColor3BToString(buttonOf(node)->getTitleColorForState(Control::StateNormal));
}

void StateNormalTitleSizeProperty::set(e2d::Node* node, const char* text) {
    buttonOf(node)->setTitleTTFSizeForState(StrConv::parseReal(text, 0.0f), Control::StateNormal);
}

const char* StateNormalTitleSizeProperty::get(e2d::Node* node) {
    return StrConv::toString(buttonOf(node)->getTitleTTFSizeForState(Control::StateNormal));
}

void StateNormalBackgroundSpriteProperty::set(e2d::Node* node, const char* text) {
    setBackground(node, text, Control::StateNormal);
}

const char* StateNormalBackgroundSpriteProperty::get(e2d::Node* node) { return backgroundText(node, Control::StateNormal); }

void StateNormalTitleResProperty::set(e2d::Node* node, const char* text) {
    // Once this nine-patch is the normal title, normalLabel finds no label, and the stroke and
    // dimension keys stop having any effect.
    buttonOf(node)->setTitleLabelForState(titleImageOf(text), Control::StateNormal);
}

const char* StateNormalTitleResProperty::get(e2d::Node* node) {
    return imageTextOf(buttonOf(node)->getTitleLabelForState(Control::StateNormal));
}

void StateSelectedBackgroundSpriteProperty::set(e2d::Node* node, const char* text) {
    setBackground(node, text, Control::StateSelected);
}

const char* StateSelectedBackgroundSpriteProperty::get(e2d::Node* node) {
    return backgroundText(node, Control::StateSelected);
}

void StateHighlightedBackgroundSpriteProperty::set(e2d::Node* node, const char* text) {
    // An empty text takes the highlighted background away.
    if (!text || !*text) {
        buttonOf(node)->setBackgroundSpriteForState(nullptr, Control::StateHighlighted);
        // Going on to setBackground would put an unbound nine-patch in the place just cleared.
        return;
    }
    setBackground(node, text, Control::StateHighlighted);
}

const char* StateHighlightedBackgroundSpriteProperty::get(e2d::Node* node) {
    return backgroundText(node, Control::StateHighlighted);
}

void StateDisabledBackgroundSpriteProperty::set(e2d::Node* node, const char* text) {
    setBackground(node, text, Control::StateDisabled);
}

const char* StateDisabledBackgroundSpriteProperty::get(e2d::Node* node) {
    return backgroundText(node, Control::StateDisabled);
}

void StateNormalTitleStrokeColorProperty::set(e2d::Node* node, const char* text) {
    // Passes the label's present outline size back in, so this key changes the colour and leaves
    // the width to TitleStrokeEnable.
    if (e2d::Label* label = normalLabel(node)) label->enableOutline(UiColor4BFromString(text), label->getOutlineSize());
}

const char* StateNormalTitleStrokeColorProperty::get(e2d::Node* node) {
    e2d::Label* label = normalLabel(node);
    if (!label) return "00000000";
    const e2d::Color3B& c = label->getOutlineColor();
    // The label gives its outline colour without alpha, so the text begins with "FF" whatever
    // alpha was set.
    return UiColor4BToString(e2d::Color4B(c.r, c.g, c.b, 255));
}

void StateNormalTitleStrokeEnableProperty::set(e2d::Node* node, const char* text) {
    e2d::Label* label = normalLabel(node);
    if (!label) return;
    if (StrConv::parseBool(text, false)) {
        const e2d::Color3B& c = label->getOutlineColor();
        // Turning the stroke on keeps the colour already in the label but makes it opaque, and
        // resets the width to 1.
        label->enableOutline(e2d::Color4B(c.r, c.g, c.b, 255), 1);
    } else {
        label->disableEffect();
    }
}

const char* StateNormalTitleStrokeEnableProperty::get(e2d::Node* node) {
    e2d::Label* label = normalLabel(node);
    if (!label) return "false";
    // On or off is not stored; it is worked out from the outline size, which the setter makes 1.
    return StrConv::toString(label->getOutlineSize() > 0, false);
}

void LabelDimensionsProperty::set(e2d::Node* node, const char* text) {
    e2d::Label* label = normalLabel(node);
    if (!label) return;
    const e2d::Size size = e2d::SizeFromString(text ? text : "");
    // Each side is cut on its own: "{120.9, -5}" sets 120 by 0.
    label->setDimensions(wholeSide(size.width), wholeSide(size.height));
}

const char* LabelDimensionsProperty::get(e2d::Node* node) {
    e2d::Label* label = normalLabel(node);
    return SizeToString(label ? label->getDimensions() : e2d::Size::ZERO);
}

void UiButtonPropertySet::Init() {
    // The order matters: the base call registers the node's "ContentSize", which must be there to
    // be removed and gone before the table adds the same key for the preferred size.
    UiControlPropertySet::Init();
    removeProperty("ContentSize");
    addRows(kButtonRows, kUiClassSpecific);
}
