#pragma once
// The 2D engine's control: the base of buttons, scroll views and the system's own controls
// (GUI type 1, "ui.Control" to scripts). It is a colour layer positioned by its anchor point,
// with the enabled, selected and highlighted flags and the state they give.
//
// A stand-in grown as far as the controls' factories and property sets reach: touch
// handling, target-action dispatch, deferred layout and the colour fill come with the
// control's own behaviour. Until then a control draws nothing of its own.
//
// Main thread only.
#include "platform/engine2d/nodes/Layer.h"

namespace e2d {

class Control : public LayerColor {
public:
    static constexpr int GUI_TYPE_CONTROL = 1;

    // One state at a time.
    enum State { StateNormal = 1, StateHighlighted = 2, StateDisabled = 4, StateSelected = 8 };

    // Autoreleased; null when init fails.
    static Control* create();
    // The layer's init (the window's size), state normal, enabled, neither selected nor
    // highlighted, positioned by its anchor point.
    bool init() override;

    // Enabling gives the state normal, disabling the state disabled.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return m_highlighted; }
    State getState() const { return m_state; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Control();

    State m_state = StateNormal;
    bool m_enabled = false;
    bool m_selected = false;
    bool m_highlighted = false;
};

}  // namespace e2d
