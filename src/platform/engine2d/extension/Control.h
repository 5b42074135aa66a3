#pragma once
// The 2D engine's control: the base of buttons, scroll views and the system's own controls
// (GUI type 1, "ui.Control" to scripts). It is a colour layer positioned by its anchor point,
// with the enabled, selected and highlighted flags and the one state they give, a table from
// event bit to the target-action records registered for it, and touch handling that turns
// touches into control events.
//
// A control receives touches only once the layer's touches are enabled (one at a time). The
// default handling: a touch that begins inside an enabled, visible control whose ancestors
// are all visible is claimed and highlights the control (touch down); moves report dragging
// inside, outside, entering and leaving; the end reports up inside or outside; a cancel
// reports it. Subclasses override the four handlers, and put their child layout in layout().
//
// Sending events walks, bit by bit from the lowest, a retained copy of each bit's records: a
// handler may add or remove records, of its own event too, and even drop the control (which
// is kept alive until the send is over). Then, once the control has a Lua proxy, the script
// engine's control event goes to the handlers the scripts registered on it.
//
// The system's changes (marked in this file and Control.cpp): the colour-layer base with a
// fill drawn only after initWithColor; a layout requested by needsLayout and run once at the
// next visit; a touch rectangle that scales about the control's centre; the Lua global
// "ControlTouchDown" called on touch down; the event 4096 after every reported move; records
// holding a Lua function handle; the style name; and links that let a child's late picture
// lay the control out again without ever reaching a control that is gone.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine2d/extension/Invocation.h"
#include "platform/engine2d/nodes/Layer.h"

namespace e2d {

class Control : public LayerColor {
public:
    static constexpr int GUI_TYPE_CONTROL = 1;

    // One state at a time.
    enum State { StateNormal = 1, StateHighlighted = 2, StateDisabled = 4, StateSelected = 8 };

    // Event bits; 512, 1024 and 2048 have no names (the scroll view sends 512 and 2048).
    typedef ControlEventType EventType;
    enum : int {
        EventTouchDown = 1,
        EventDragInside = 2,
        EventDragOutside = 4,
        EventDragEnter = 8,
        EventDragExit = 16,
        EventTouchUpInside = 32,
        EventTouchUpOutside = 64,
        EventTouchCancel = 128,
        EventValueChanged = 256,
        EventTouchMoved = 4096,  // the system's
    };
    // The plural registrations and removals walk the bits 1 to 4096.
    static constexpr int kEventBitCount = 13;
    typedef ControlHandler Handler;

    // Autoreleased; null when init fails.
    static Control* create();
    // The layer's init (the window's size), state normal, enabled, neither selected nor
    // highlighted, positioned by its anchor point, touches one at a time (not yet enabled).
    bool init() override;

    // Enabling gives the state normal, disabling the state disabled; each of the three
    // setters requests a layout.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return m_highlighted; }

    // ---- the system's change: deferred layout --------------------------------------------
    // Marks the control; the next visit lays it out once.
    virtual void needsLayout();
    // Clears the mark; subclasses lay their children out here.
    virtual void layout();
    // ---- end of the system's change --------------------------------------------------------

    // Calls the records of every bit set in `events`, lowest first, each with the control as
    // sender; then the script engine's control event when the control has a Lua proxy.
    virtual void sendActionsForControlEvents(EventType events);

    // The native target form: the plural ones call the single-event ones for each set bit of
    // 1 to 4096. A removal with a null target and a null action empties the event's list;
    // otherwise it removes the records of that target (and of that action, when one is given).
    virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
    void addTargetWithActionForControlEvent(Ref* target, Handler action, EventType event);
    virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
    void removeTargetWithActionForControlEvent(Ref* target, Handler action, EventType event);

    // ---- the system's change: Lua function handles ----------------------------------------
    // One record per set bit (lowest first), each holding `handler`.
    virtual void addTargetWithActionForControlEvents(int handler, EventType events);
    // A new record of `handler` at the end of the event's list.
    virtual void addTargetWithActionForControlEvent(int handler, EventType event);
    // The bits 1 to 4096 of `events`, each through the single removal.
    virtual void removeTargetWithActionForControlEvents(int handler, EventType events);
    // Handler -1 releases every record of the event; another value every record holding it.
    virtual void removeTargetWithActionForControlEvent(int handler, EventType event);
    // ---- end of the system's change --------------------------------------------------------

    // The touch's location in the control's own space.
    virtual Vec2 getTouchLocation(Touch* touch);

    // ---- the system's change: the touch rectangle, the colour fill, state and style --------
    virtual void setTouchRectScale(float scale) { m_touchRectScale = scale; }
    virtual float getTouchRectScale() const { return m_touchRectScale; }
    // Whether the touch lies in the control's bounding box (in its parent's space), grown or
    // shrunk about its centre by the touch rectangle scale.
    virtual bool isTouchInside(Touch* touch);
    // The colour and opacity of the fill, which the control draws from then on. True.
    virtual bool initWithColor(const Color4B& color);
    virtual State getState() const { return m_state; }
    virtual const std::string& getStyle() const { return m_style; }
    // A child's picture has arrived: lay the control out again.
    virtual void onUISourceLoaded();

    // The callback a child's late picture runs to call onUISourceLoaded, for as long as the
    // child stays linked: unlinkPictureLoad when the child leaves the control, and every link
    // is cut when the control goes, so a late picture never reaches a control that is gone.
    std::function<void()> linkPictureLoad(const Node* child);
    void unlinkPictureLoad(const Node* child);
    // ---- end of the system's change --------------------------------------------------------

    // Whether the control and every ancestor are visible (the control itself is not asked).
    bool hasVisibleParents() const;
    // Stored, and handed to every child that has the setting.
    virtual void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

    // The touch handlers of the layer (the default handling above).
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The system's change: a pending layout runs first.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // The system's change: the fill only after initWithColor.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Control();
    ~Control() override;

    // The records of an event (an empty list is made for it on first use).
    std::vector<Invocation*>& dispatchListforControlEvent(EventType event);

    State m_state = StateNormal;
    bool m_enabled = false;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_opacityModifyRGB = false;
    std::map<EventType, std::vector<Invocation*>> m_dispatchTable;  // each record retained

    // ---- the system's change ----------------------------------------------------------------
    float m_touchRectScale = 1.0f;
    bool m_layoutPending = false;
    bool m_colorBackground = false;
    std::string m_style;

private:
    // A link's token is the control itself while the link stands; callbacks hold it weakly.
    std::vector<std::pair<const Node*, std::shared_ptr<Control*>>> m_pictureLinks;
    // ---- end of the system's change ---------------------------------------------------------
};

}  // namespace e2d
