#pragma once
// How a property set is declared: a table of rows, one per key, in registration order.
//
// Each key's behaviour is a small struct named after the key's property class, with two
// static functions: `set(node, text)` reads the text in the key's value form and calls the
// node, `get(node)` reads the node and writes the text (never null; shared static storage,
// UiValueText.h). The forms of UiPropertyForms.h give the common behaviours in one line, and
// a behaviour of its own is written out:
//
//     struct ScaleXProperty : UiRealForm<e2d::Node, &e2d::Node::setScaleX, &e2d::Node::getScaleX> {};
//     struct ContentSizeProperty {
//         static void set(e2d::Node* node, const char* text);
//         static const char* get(e2d::Node* node);
//     };
//
//     const char* const kDirectionOptions[] = {"kUiScrollViewDirectionHorizontal", ..., nullptr};
//
//     const UiPropertyRow kNodeRows[] = {
//         // key        show type       default   options  set, get                 xml   help
//         {"ScaleX",    kUiShowText,    "1.0",    nullptr, UI_PROPERTY(ScaleXProperty),   true},
//         {"Direction", kUiShowOptions, "...",    kDirectionOptions, UI_PROPERTY(DirectionProperty), true},
//         {"newRenderGroup", kUiShowBool, "false", nullptr, UI_PROPERTY(RenderGroupProperty), true,
//          "Property to enableRenderGroup"},
//     };
//
//     void UiNodePropertySet::Init() { addRows(kNodeRows, kUiClassNode); }
//
// The help text, when a row gives none, is "Property to get/set control " and the key. The
// class type is the table's, given once to addRows. A derived set's Init runs its base set's
// Init first, then removes what it replaces (removeProperty) and adds its own rows; a key
// registered twice keeps the first. Behaviours are shared by naming the same struct in two
// rows (a set that registers a node key with another default writes its own row for the
// node's behaviour struct), while every set makes property objects of its own.
#include "ui/properties/UiProperty.h"

namespace e2d {
class Node;
}

typedef void (*UiPropertySetter)(e2d::Node* node, const char* text);
typedef const char* (*UiPropertyGetter)(e2d::Node* node);

struct UiPropertyRow {
    const char* key;
    int showType;             // UiPropertyShowType
    const char* defaultText;
    const char* const* options;  // a null-ended list for an options key, else null
    UiPropertySetter set;
    UiPropertyGetter get;
    bool writeXml;
    const char* help = nullptr;  // null: "Property to get/set control " + key
};

// The setter and getter of a behaviour struct, for a row.
#define UI_PROPERTY(Behaviour) &Behaviour::set, &Behaviour::get

// The property a row makes.
class UiRowProperty : public UiProperty {
public:
    UiRowProperty(const UiPropertyRow& row, int classType);

    std::vector<std::string> getOptionSelect() const override;
    const char* get(e2d::Node* node) override;
    void set(e2d::Node* node, const char* text) override;

private:
    const char* const* m_options;
    UiPropertySetter m_set;
    UiPropertyGetter m_get;
};
