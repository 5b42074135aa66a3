/*
 * Supplies the placement and appearance keys that the other property sets build on. Most rows use
 * form templates that parse a text and call one node setter; the functions here cover the keys
 * that need more, such as a name lookup or a second node to resize.
 */
#include "ui/properties/sets/UiNodePropertySet.h"

#include "ui/layout/UiControlFactoryManager.h"

namespace {

// The child that follows the node's content size (a control's background, for one).
constexpr int kContentSizeChildTag = -3;

// "Type" is the one row kept out of the XML: its setter does nothing, so a stored value could not
// be applied on loading.
const UiPropertyRow kNodeRows[] = {
    // key               show type    default       options  set, get                               xml
    {"Type",              kUiShowText, "0",          nullptr, UI_PROPERTY(TypeProperty),              false},
    {"Zorder",            kUiShowText, "0",          nullptr, UI_PROPERTY(ZorderProperty),            true},
    {"GlobalZorder",      kUiShowText, "0",          nullptr, UI_PROPERTY(GlobalZorderProperty),      true},
    {"ScaleX",            kUiShowText, "1.0",        nullptr, UI_PROPERTY(ScaleXProperty),            true},
    {"ScaleY",            kUiShowText, "1.0",        nullptr, UI_PROPERTY(ScaleYProperty),            true},
    {"Position",          kUiShowText, "{0.0, 0.0}", nullptr, UI_PROPERTY(PositionProperty),          true},
    {"SkewX",             kUiShowText, "0.0",        nullptr, UI_PROPERTY(SkewXProperty),             true},
    {"SkewY",             kUiShowText, "0.0",        nullptr, UI_PROPERTY(SkewYProperty),             true},
    {"IgnoreAnchorPoint", kUiShowBool, "false",      nullptr, UI_PROPERTY(IgnoreAnchorPointProperty), true},
    {"AnchorPoint",       kUiShowText, "{0.5, 0.5}", nullptr, UI_PROPERTY(AnchorPointProperty),       true},
    {"ContentSize",       kUiShowText, "{0, 0}",     nullptr, UI_PROPERTY(ContentSizeProperty),       true},
    {"Visible",           kUiShowBool, "true",       nullptr, UI_PROPERTY(VisibleProperty),           true},
    {"RotationX",         kUiShowText, "0.0",        nullptr, UI_PROPERTY(RotationXProperty),         true},
    {"RotationY",         kUiShowText, "0.0",        nullptr, UI_PROPERTY(RotationYProperty),         true},
    {"newRenderGroup",    kUiShowBool, "false",      nullptr, UI_PROPERTY(RenderGroupProperty),       true,
     "Property to enableRenderGroup"},
};

}  // namespace

void TypeProperty::set(e2d::Node* node, const char* text) {
    (void)node;
    (void)text;
}

const char* TypeProperty::get(e2d::Node* node) {
    const char* name = UiControlFactoryManager::shareUiControlFactoryMgr()->getNameByType(node->getGUIType());
    // The manager can have no name for a GUI type; the empty text stands in so that callers need
    // no null test.
    return name ? name : "";
}

void GlobalZorderProperty::set(e2d::Node* node, const char* text) {
    // Parsed as a whole number and then converted to float, which is exact up to 16777216.
    node->setGlobalZOrder(static_cast<float>(StrConv::parseInt(text, 0)));
}

const char* GlobalZorderProperty::get(e2d::Node* node) { return StrConv::toString(node->getGlobalZOrder()); }

void ContentSizeProperty::set(e2d::Node* node, const char* text) {
    const e2d::Size size = e2d::SizeFromString(text);
    node->setContentSize(size);
    // The child gets the size written in the text, whatever the node's own setter made of it. A
    // node without such a child is left at that.
    if (e2d::Node* child = node->getChildByTag(kContentSizeChildTag)) child->setContentSize(e2d::SizeFromString(text));
}

const char* ContentSizeProperty::get(e2d::Node* node) { return SizeToString(node->getContentSize()); }

// Derived sets call this before adding their own rows; the button set relies on it, since it
// removes "ContentSize" afterwards.
void UiNodePropertySet::Init() { addRows(kNodeRows, kUiClassNode); }
