/*
 * Turns touches into event bits and calls the records registered for them, while layout requests
 * wait for the next visit. A claimed touch down sets the highlight flag, and that flag later tells
 * the move handler whether the finger was inside at the previous report. Registration puts
 * retained records in a table keyed by a single event bit; sending, removal and destruction all
 * work on that table. The flag setters and late pictures only mark a layout as pending, and visit
 * runs it before the layer itself. Code that runs handlers holds a reference to the control until
 * it returns.
 */
#include "platform/engine2d/extension/Control.h"

#include <algorithm>

#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/script/ScriptEngine.h"

namespace e2d {

namespace {

// Keeps the control alive through a handler that may drop the last reference to it.
class Hold {
public:
    explicit Hold(Ref* object) : m_object(object) { m_object->retain(); }
    ~Hold() { m_object->release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    // Retained once by the constructor; copying is deleted, so the reference is given back exactly
    // once.
    Ref* m_object;
};

// The swap empties the list before the first release, so code reached from a record's end finds no
// half-released entries in it.
void releaseAll(std::vector<Invocation*>& list) {
    std::vector<Invocation*> gone;
    gone.swap(list);
    for (Invocation* invocation : gone) invocation->release();
}

}  // namespace

Control::Control() { m_GUIType = GUI_TYPE_CONTROL; }

Control::~Control() {
    // ---- the system's change: late pictures find no control ----
    for (auto& link : m_pictureLinks) *link.second = nullptr;
    // Callbacks hold the tokens weakly, so once the links are gone their lock fails as well.
    m_pictureLinks.clear();
    // ---- end of the system's change ----
    for (auto& entry : m_dispatchTable) releaseAll(entry.second);
    m_dispatchTable.clear();
}

Control* Control::create() {
    Control* control = new Control();
    if (!control->init()) {
        control->release();
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool Control::init() {
    if (!Layer::init()) return false;
    m_state = StateNormal;
    // These setters are virtual: a subclass's overrides run here, before the rest of its own init.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    ignoreAnchorPointForPosition(false);
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    return true;
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Overwrites whatever state was there, so enabling a selected control gives the state normal
    // while the selected flag stays set.
    m_state = enabled ? StateNormal : StateDisabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    // Only the flag changes here. A subclass that wants the selected state sets m_state itself, as
    // the button does.
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

bool Control::hasVisibleParents() const {
    // Starts at the parent and stops at the first hidden ancestor; a control without a parent
    // passes.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

void Control::setOpacityModifyRGB(bool modify) {
    m_opacityModifyRGB = modify;
    for (Node* child : getChildren()) {
        if (Control* control = dynamic_cast<Control*>(child)) {
            // Recurses through nested controls. Children of none of these four types are skipped,
            // and a child added later does not get the setting from here.
            control->setOpacityModifyRGB(modify);
        } else if (Sprite* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->setOpacityModifyRGB(modify);
        } else if (Label* label = dynamic_cast<Label*>(child)) {
            label->setOpacityModifyRGB(modify);
        } else if (Scale9Sprite* patch = dynamic_cast<Scale9Sprite*>(child)) {
            patch->setOpacityModifyRGB(modify);
        }
    }
}

Vec2 Control::getTouchLocation(Touch* touch) { return convertToNodeSpace(touch->getLocation()); }

// ---- events --------------------------------------------------------------------------------

std::vector<Invocation*>& Control::dispatchListforControlEvent(EventType event) { return m_dispatchTable[event]; }

void Control::sendActionsForControlEvents(EventType events) {
    Hold hold(this);
    for (int bit = 0; bit < 32; ++bit) {
        // Shifting an unsigned one keeps the top bit well defined. For events 4128 the loop finds
        // bit 32 first and bit 4096 after it.
        const EventType event = static_cast<EventType>(1u << bit);
        if (!(events & event)) continue;
        // Looked up afresh for each bit, so changes made by an earlier bit's handlers count here.
        // Using find also avoids making empty lists for events nobody registered for.
        auto it = m_dispatchTable.find(event);
        if (it == m_dispatchTable.end() || it->second.empty()) continue;
        // A handler may change the list (or empty the table, as the control goes): walk a copy
        // whose records are kept alive until the walk is over.
        std::vector<Invocation*> records = it->second;
        for (Invocation* invocation : records) invocation->retain();
        // A record removed by an earlier handler of this same walk is still called, because the
        // copy holds it.
        for (Invocation* invocation : records) invocation->invoke(this);
        for (Invocation* invocation : records) invocation->release();
    }
    if (m_luaID != 0) {
        if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->sendControlEvent(this, events);
    }
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
    // Each set bit gets its own record: events 33 makes one for 1 and one for 32, which can be
    // removed separately.
    for (int bit = 0; bit < kEventBitCount; ++bit)
        if (events & (1 << bit)) addTargetWithActionForControlEvent(target, action, 1 << bit);
}

void Control::addTargetWithActionForControlEvent(Ref* target, Handler action, EventType event) {
    Invocation* invocation = Invocation::create(target, action, event);
    // This reference belongs to the table and is released by a removal or the destructor. Nothing
    // looks for duplicates, so registering the same pair twice calls it twice.
    invocation->retain();
    dispatchListforControlEvent(event).push_back(invocation);
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
    for (int bit = 0; bit < kEventBitCount; ++bit)
        if (events & (1 << bit)) removeTargetWithActionForControlEvent(target, action, 1 << bit);
}

void Control::removeTargetWithActionForControlEvent(Ref* target, Handler action, EventType event) {
    std::vector<Invocation*>& list = dispatchListforControlEvent(event);
    if (!target && !action) {
        releaseAll(list);
        return;
    }
    std::vector<Invocation*> gone;
    // The records to keep move to the front in their old order, so the order of calls does not
    // change for them. A null target or a null action matches every value of its part.
    auto keep = std::stable_partition(list.begin(), list.end(), [&](const Invocation* invocation) {
        const bool match = (!target || invocation->getTarget() == target) && (!action || invocation->getAction() == action);
        return !match;
    });
    gone.assign(keep, list.end());
    list.erase(keep, list.end());
    // Released once the list is whole again: a record's end may reach the control.
    for (Invocation* invocation : gone) invocation->release();
}

// ---- the system's change: Lua function handles ---------------------------------------------

void Control::addTargetWithActionForControlEvents(int handler, EventType events) {
    for (int bit = 0; bit < 32; ++bit) {
        const EventType event = static_cast<EventType>(1u << bit);
        if (events & event) addTargetWithActionForControlEvent(handler, event);
    }
}

void Control::addTargetWithActionForControlEvent(int handler, EventType event) {
    Invocation* invocation = Invocation::create(handler, event);
    invocation->retain();
    dispatchListforControlEvent(event).push_back(invocation);
}

void Control::removeTargetWithActionForControlEvents(int handler, EventType events) {
    // Bits 1 to 4096, like the registration: a 4096 record goes with its siblings.
    for (int bit = 0; bit < kEventBitCount; ++bit)
        if (events & (1 << bit)) removeTargetWithActionForControlEvent(handler, 1 << bit);
}

void Control::removeTargetWithActionForControlEvent(int handler, EventType event) {
    std::vector<Invocation*>& list = dispatchListforControlEvent(event);
    if (handler == -1) {
        releaseAll(list);
        return;
    }
    auto keep = std::stable_partition(list.begin(), list.end(),
                                      [handler](const Invocation* invocation) { return invocation->getHandler() != handler; });
    // The matching records are copied out before the erase, since the list no longer holds them
    // afterwards.
    std::vector<Invocation*> gone(keep, list.end());
    list.erase(keep, list.end());
    for (Invocation* invocation : gone) invocation->release();
}

// ---- the system's change: the touch rectangle, the fill, layout and late pictures -----------

bool Control::isTouchInside(Touch* touch) {
    Vec2 location = touch->getLocation();
    // getBoundingBox is in the parent's space, so the touch must be brought there too. Without a
    // parent the location is used as it stands.
    if (Node* parent = getParent()) location = parent->convertToNodeSpace(location);
    Rect box = getBoundingBox();
    const float s = m_touchRectScale;
    if (s != 1.0f) {
        // The origin moves by half the growth and must do so before the size is scaled. With x 50,
        // width 100 and scale 1.5 it moves to 25 and the width becomes 150, so the centre stays at
        // 100.
        box.origin.x -= box.size.width * (s - 1.0f) * 0.5f;
        box.origin.y -= box.size.height * (s - 1.0f) * 0.5f;
        box.size.width *= s;
        box.size.height *= s;
    }
    return box.containsPoint(location);
}

bool Control::initWithColor(const Color4B& color) {
    // The real and the displayed values are set together, so the fill starts out without any
    // parent's tint or opacity worked in.
    m_displayedColor = m_realColor = Color3B(color.r, color.g, color.b);
    m_displayedOpacity = m_realOpacity = color.a;
    updateColor();
    m_colorBackground = true;
    return true;
}

void Control::needsLayout() { m_layoutPending = true; }

// Visit has already cleared the mark by this point; clearing it here serves a direct call, which
// would otherwise be followed by a second layout.
void Control::layout() { m_layoutPending = false; }

void Control::onUISourceLoaded() { needsLayout(); }

std::function<void()> Control::linkPictureLoad(const Node* child) {
    // One token serves a child however often it is linked, so a single unlink cuts every callback
    // made for it. The child pointer is only compared, not followed.
    std::shared_ptr<Control*> token;
    for (auto& link : m_pictureLinks)
        if (link.first == child) token = link.second;
    if (!token) {
        token = std::make_shared<Control*>(this);
        m_pictureLinks.emplace_back(child, token);
    }
    std::weak_ptr<Control*> weak = token;
    // Two checks are made: the lock fails once the link is dropped, and a null inside the token
    // stops a callback that still holds it.
    return [weak]() {
        if (std::shared_ptr<Control*> alive = weak.lock())
            if (*alive) (*alive)->onUISourceLoaded();
    };
}

void Control::unlinkPictureLoad(const Node* child) {
    for (size_t i = 0; i < m_pictureLinks.size(); ++i) {
        if (m_pictureLinks[i].first != child) continue;
        *m_pictureLinks[i].second = nullptr;
        m_pictureLinks.erase(m_pictureLinks.begin() + static_cast<long>(i));
        // Returning at once is needed because the erase shifted the entries, and enough because a
        // child has at most one link.
        return;
    }
}

void Control::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (m_layoutPending) {
        // Cleared first: a layout that asks for another gets it at the next visit.
        m_layoutPending = false;
        layout();
    }
    LayerColor::visit(renderer, parentTransform, parentFlags);
}

void Control::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (m_colorBackground) LayerColor::draw(renderer, transform, flags);
}

// ---- touches -------------------------------------------------------------------------------

bool Control::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    // Nothing has been changed or sent yet when a touch is refused, so a refusal leaves no
    // highlight behind.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    Hold hold(this);
    // Set before the virtual setter, so a subclass whose setHighlighted changes the state has the
    // last word.
    m_state = StateHighlighted;
    setHighlighted(true);
    // The system's change: scripts hear every touch down of a plain control.
    if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->executeGlobalFunction("ControlTouchDown");
    sendActionsForControlEvents(EventTouchDown);
    return true;
}

void Control::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    Hold hold(this);
    // A control disabled or selected during a drag loses its highlight without a drag exit, and
    // the move sends nothing.
    if (!isEnabled() || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    // For a touch that began inside, reports at inside, outside, outside, inside give drag inside,
    // exit, outside and enter, in that order.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        m_state = StateHighlighted;
        setHighlighted(true);
        sendActionsForControlEvents(EventDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(EventDragInside);
    } else if (isHighlighted()) {
        m_state = StateNormal;
        setHighlighted(false);
        sendActionsForControlEvents(EventDragExit);
    } else {
        sendActionsForControlEvents(EventDragOutside);
    }
    // The system's change: every reported move.
    sendActionsForControlEvents(EventTouchMoved);
}

void Control::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    Hold hold(this);
    // State and highlight are reset before the event goes out, so a handler that disables the
    // control is not overwritten afterwards.
    m_state = StateNormal;
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? EventTouchUpInside : EventTouchUpOutside);
}

void Control::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    // Needed as in the other handlers: a cancel's handler may also drop the control.
    Hold hold(this);
    m_state = StateNormal;
    setHighlighted(false);
    sendActionsForControlEvents(EventTouchCancel);
}

}  // namespace e2d
