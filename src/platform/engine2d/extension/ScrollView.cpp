/*
 * Sets up a scroll view as a control with one container child: both create forms end in
 * initWithViewSize, which takes the given container or makes a layer.
 */
#include "platform/engine2d/extension/ScrollView.h"

namespace e2d {

ScrollView::ScrollView() { m_GUIType = GUI_TYPE_SCROLL_VIEW; }

ScrollView* ScrollView::create() { return create(Size::ZERO, nullptr); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    ScrollView* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Control::init()) return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.0f, 0.0f));
    if (!container) {
        container = Layer::create();
        if (!container) return false;
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    // On a repeated init the earlier container leaves while m_container still names it; the
    // pointer is not retained, the child list keeps the container alive.
    if (m_container) removeChild(m_container, true);
    m_container = container;
    setViewSize(viewSize);
    m_container->setPosition(Vec2(0.0f, 0.0f));
    addChild(m_container);
    return true;
}

}  // namespace e2d
