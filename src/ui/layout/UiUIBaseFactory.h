#pragma once
// A control factory: makes a default instance of the control of one GUI type for the layout
// reader. The thirteen factories of the layout types are in UiControlFactories.h; the factory
// manager owns them.
//
// Main thread only.
#include "base/ZorvStackStringT.h"

namespace e2d {
class Node;
}

class UiUIBaseFactory {
public:
    // `displayName` names the factory's control in tools and in the node property "Type".
    explicit UiUIBaseFactory(const char* displayName) : m_displayName(displayName) {}
    UiUIBaseFactory(const UiUIBaseFactory&) = delete;
    UiUIBaseFactory& operator=(const UiUIBaseFactory&) = delete;

    // A new autoreleased control; null only when the control's own init fails.
    virtual e2d::Node* CreateControl() = 0;
    // Takes the control out of its parent.
    virtual void DestroyControl(e2d::Node* node);
    virtual ~UiUIBaseFactory() = default;

    const char* getDisplayName() const { return m_displayName.c_str(); }

private:
    ZorvStackStringT<char, 64> m_displayName;
};
