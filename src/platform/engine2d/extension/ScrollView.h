#pragma once
// The 2D engine's scroll view (GUI type 12, "ui.ScrollView" to scripts): a window of the view
// size onto a container node that moves under it. In this system the scroll view is a
// control.
//
// A stand-in grown as far as the controls' factories and property sets reach: the view size
// and a container layer, a child at (0, 0). Dragging, coasting, clipping, zoom and the offsets
// come with the scroll view's own behaviour.
//
// Main thread only.
#include "platform/engine2d/extension/Control.h"

namespace e2d {

class ScrollView : public Control {
public:
    static constexpr int GUI_TYPE_SCROLL_VIEW = 12;

    // A view of size zero over a new container; autoreleased, null when init fails.
    static ScrollView* create();
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    // The control's init, anchor (0, 0) at its position, the view size, and `container` (or a
    // new layer) added as its child.
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    void setViewSize(const Size& size) { m_viewSize = size; }
    const Size& getViewSize() const { return m_viewSize; }
    Node* getContainer() const { return m_container; }

protected:
    ScrollView();

    Size m_viewSize;
    Node* m_container = nullptr;  // a child, held as such
};

}  // namespace e2d
