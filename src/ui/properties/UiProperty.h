#pragma once
// One named attribute of a UI node that a layout file (or a tool) sets and reads as text:
// its key, a help line, its default text, whether a layout writer saves it, how a tool shows
// it and which level of the set hierarchy registers it. A property keeps no value of its own:
// `set` turns a text into a call on the node, `get` reads the node back as text.
//
// The default is metadata only: nothing applies it to a node. It serves isDefault, so a
// layout writer can leave out what still holds its default; the comparison is of texts, byte
// for byte ("1.0" matches a scale of 1, "1" never would).
//
// Texts returned by `get` live in shared static storage until the next conversion of the
// same kind. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "base/ZorvStackStringT.h"

namespace e2d {
class Node;
}

// How a tool presents a value.
enum UiPropertyShowType { kUiShowText = 0, kUiShowBool = 1, kUiShowOptions = 2, kUiShowImage = 3 };
// Which level of the set hierarchy registers a key: the node set, the control set, a set of one
// kind of control.
enum UiPropertyClassType { kUiClassNode = 0, kUiClassControl = 1, kUiClassSpecific = 2 };

class UiProperty {
public:
    // Null texts are empty.
    UiProperty(const char* name, const char* help, const char* defaultText, bool writeXml, int showType,
               int classType);
    UiProperty(const UiProperty&) = delete;
    UiProperty& operator=(const UiProperty&) = delete;

    virtual ~UiProperty();
    virtual int getShowType() const { return m_showType; }
    virtual int getClassType() const { return m_classType; }
    // The option texts of an options property, in order; empty for the others.
    virtual std::vector<std::string> getOptionSelect() const { return {}; }
    // The node's value as text; never null.
    virtual const char* get(e2d::Node* node) = 0;
    // Applies the text to the node (a text the property cannot read takes its form's fallback).
    virtual void set(e2d::Node* node, const char* text) = 0;
    // get(node) equals the default text.
    virtual bool isDefault(e2d::Node* node);
    // Null empties the default.
    virtual void setDefault(const char* text);
    virtual bool isWriteXml() const { return m_writeXml; }
    virtual const char* getDefault() const { return m_default.c_str(); }

    const char* getName() const { return m_name.c_str(); }
    const char* getHelp() const { return m_help.c_str(); }

private:
    ZorvStackStringT<char, 64> m_name;
    ZorvStackStringT<char, 64> m_help;
    ZorvStackStringT<char, 64> m_default;
    bool m_writeXml;
    int32_t m_showType;
    int32_t m_classType;
};
