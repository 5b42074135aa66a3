#pragma once
// The named-control registry of a screen: the controls a layout file made, by the names the
// file gives them, and the root control. Scripts find a screen's controls through it.
//
// A layout is XML (a byte-order mark skipped). The first top-level element is the root
// element; its name and attributes mean nothing, and later top-level elements are ignored.
// Inside it, the first letter of an element's name alone says what it is:
//   'W' a window: "Type" a layout type name (UiControlFactoryManager.h), "Name" the control's
//       name here. Its factory makes the control, which is registered, attached and then
//       configured by the window's own elements, in document order.
//   'P' a property: "Name" a key of the property set of the enclosing window's layout type,
//       "Value" its text. Applied where it stands, so a property after a child window is
//       applied once that child exists. A key the set lacks, a type without a set, or a
//       property directly inside the root element is skipped without a word.
//   anything else (text, character data, lower-case 'w' or 'p') is skipped with all inside.
// A missing attribute reads as the empty text. A window whose name is taken, or whose type has
// no factory (an unknown name, "UiControlSlider"), is logged as
// "Parse Layout File Error!WindowName[<name>]" and skipped with everything inside it.
//
// Attaching: a window directly inside the root element becomes the root control (the last of
// them wins); a window inside a "UiControlScrollView" window goes into that table view's cell
// of index 0 (not attached when there is none: such a window's "CellNum" and "CellSize" come
// before its children); inside a tab window (GUI type 13) it is not attached; anywhere else it
// becomes a child of the enclosing control. Each window keeps its layout type for the walk:
// the table view of a "UiControlScrollView" window is GUI type 25 to scripts, while its
// property elements go to the set of 12 and its children to its cell.
//
// The registry holds a reference to every control it names and to the root control, so a
// control it hands out is alive even after its parent dropped it; removeControl,
// removeAllControl and the registry's end let them go. Controls never hold the registry.
// Windows nested deeper than 256 levels are logged and what lies deeper is skipped (the
// layout cache refuses such files before they are parsed).
//
// Main thread only.
#include <vector>

#include "base/StrKeyHash.h"
#include "base/ZorvStackStringT.h"
#include "platform/engine2d/base/Ref.h"

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace e2d {
class Node;
}

class UiControlLayoutAuxiliary : public e2d::Ref {
public:
    // A control of the registry as a tool lists it.
    struct ControlEntry {
        const char* name;
        e2d::Node* node;
        int layoutType;  // the GUI type of the window's "Type"; the node's own for addControl
    };

    // An empty registry, autoreleased.
    static UiControlLayoutAuxiliary* create();
    // Walks the cached document of `file` (UiControlFactoryManager::getLayout) into a new
    // registry (autoreleased, returned whatever happened). When the document has an element,
    // the Lua function `handler` (a handle of the reference registry; 0 for none) is called
    // with the registry before this returns; the handle is released on every path.
    static UiControlLayoutAuxiliary* createLayoutAuxiliaryByFile(const char* file, int handler);
    // Parses `length` bytes of layout text (copied first: the caller's bytes stay as they
    // are) and walks it into this registry; names already here count as taken. False when
    // the text holds no element, is not well-formed or nests too deep. No cache, no Lua call.
    bool createLayoutAuxiliaryByData(const unsigned char* data, int length);

    // Registers and retains the node (null is registered as null); a taken name keeps its
    // first node. A null name is the empty name.
    void addControl(const char* name, e2d::Node* node);
    // The walk's form: with the window's layout type.
    void addControl(const char* name, e2d::Node* node, int layoutType);
    // Null when the name is not registered.
    e2d::Node* getControl(const char* name) const;
    // Removes the entry (releasing its node) when there is one.
    void removeControl(const char* name);
    // False for a null name.
    bool isControlPresent(const char* name) const;
    void removeAllControl();
    std::size_t getControlCount() const { return m_controls.size(); }
    // Every control, in the order it was registered.
    std::vector<ControlEntry> getControlList() const;

    virtual e2d::Node* getRootCtrl() const { return m_rootCtrl; }
    // Retains the new root and releases the old one; nothing when it is the current one.
    virtual void setRootCtrl(e2d::Node* node);

protected:
    UiControlLayoutAuxiliary() = default;
    ~UiControlLayoutAuxiliary() override;

private:
    struct Entry {
        e2d::Node* node;
        int layoutType;
        unsigned order;
    };

    StrKeyHashMap<Entry> m_controls;
    ZorvStackStringT<char, 256> m_layoutFileName;  // kept as the file's name; nothing reads it
    e2d::Node* m_rootCtrl = nullptr;
    unsigned m_nextOrder = 0;
};

// Walks the element children of `node` into the registry with `parent` as their enclosing
// control (null: they are the root element's). The layout type of a given parent is its GUI
// type. False for a null node, else true.
bool ParseLayoutRecursive(UiControlLayoutAuxiliary* registry, rapidxml::xml_node<char>* node, e2d::Node* parent);
