/*
 * Adds the touch, state and colour keys shared by controls on top of the node keys. Apart from
 * TouchPriority, the rows use behaviours built from form templates in the header, so a change to
 * parsing belongs in the forms. TouchPriority keeps its key but touches no node.
 */
#include "ui/properties/sets/UiControlPropertySet.h"

namespace {

const UiPropertyRow kControlRows[] = {
    // key              show type    default     options  set, get                                     xml
    {"TouchEnabled",     kUiShowBool, "true",     nullptr, UI_PROPERTY(TouchEnabledProperty),            true},
    {"TouchSwallow",     kUiShowBool, "true",     nullptr, UI_PROPERTY(TouchSwallowProperty),            true},
    {"TouchPriority",    kUiShowText, "0",        nullptr, UI_PROPERTY(TouchPriorityProperty),           false},
    {"Highlighted",      kUiShowBool, "false",    nullptr, UI_PROPERTY(HighlightedProperty),             true},
    {"Selected",         kUiShowBool, "false",    nullptr, UI_PROPERTY(SelectedProperty),                true},
    {"Enabled",          kUiShowBool, "true",     nullptr, UI_PROPERTY(EnabledProperty),                 true,
     "Property to get/set control enabled"},
    {"OpacityModifyRGB", kUiShowBool, "true",     nullptr, UI_PROPERTY(ControlOpacityModifyRGBProperty), true},
    {"Color",            kUiShowText, "FFFFFFFF", nullptr, UI_PROPERTY(ControlColorProperty),            true},
    {"Opacity",          kUiShowText, "255",      nullptr, UI_PROPERTY(ControlOpacityProperty),          true},
};

}  // namespace

void TouchPriorityProperty::set(e2d::Node* node, const char* text) {
    (void)node;
    (void)text;
}

const char* TouchPriorityProperty::get(e2d::Node* node) {
    (void)node;
    // A literal, so unlike the formatted texts it is not overwritten by a later getter.
    return "0";
}

void UiControlPropertySet::Init() {
    // The node keys go in first; none of the nine control keys repeats one, so nothing has to be
    // removed.
    UiNodePropertySet::Init();
    addRows(kControlRows, kUiClassControl);
}
