#pragma once
// The 2D engine's push button (GUI type 5, "ui.ControlButton" to scripts): a control with a
// title label and a nine-patch background per state, both its children, centred on its
// position.
//
// Per-state tables hold titles, title colours, title label nodes and backgrounds; a state
// without an entry of its own shows the normal state's (then an empty title, white, none).
// The layout, deferred to the next visit, shows the current state's label (title and colour
// applied when it is a 2D label) and background centred; sizes the background to the title
// plus margins when adjusting, or to zero when neither it nor the button asks for a size; and
// makes the content size the union of the two. A press highlights the button and, with zoom
// on, scales it to the scale ratio in 0.05 s (the action tagged 0xCCCB0001), back to 1 when
// it ends. Touches follow the control's rules, without the move event 4096.
//
// The system's changes (marked in this file and ControlButton.cpp): the deferred layout and
// its sizing rules; setContentSize sets the preferred size; the scale ratio; the Lua global
// "BtnTouchDown" called after each accepted touch down (audio on); the scale-9 switch handed
// to backgrounds as they are set; the sprite effect on every background and the label effect
// on every 2D-label title; and a background whose picture arrives later lays the button out
// again then, unless it has left the button or the button is gone.
//
// Main thread only.
#include <map>
#include <string>
#include <unordered_map>

#include "platform/engine2d/extension/Control.h"

namespace e2d {

class Scale9Sprite;
class SpriteFrame;

class ControlButton : public Control {
public:
    static constexpr int GUI_TYPE_BUTTON = 5;
    // The tag of the press zoom's scale action.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001u);
    static constexpr float kZoomActionDuration = 0.05f;

    // Autoreleased, null when the initialiser fails: an empty 32-point TTF title over an
    // empty nine-patch; a label and a background; a background; a TTF title.
    static ControlButton* create();
    static ControlButton* create(Node* label, Scale9Sprite* background);
    static ControlButton* create(Scale9Sprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    bool init() override;

    virtual const std::string& getTitleForState(State state) const;
    // A non-empty title is stored. A 2D label of the state (or the normal one it falls back
    // to) shows it at once; otherwise the current state's change requests a layout.
    virtual void setTitleForState(const std::string& title, State state);
    virtual const Color3B& getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state) const;
    // The state's previous node leaves; the new one (retained) is hidden, anchored at the
    // label anchor point and added at local z 1. Null only removes.
    virtual void setTitleLabelForState(Node* label, State state);
    // A new 32-point TTF label of the state's title in that font.
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    // The system font name and size of the state's 2D label ("" and 0 without one).
    virtual const std::string& getTitleTTFForState(State state) const;
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state) const;
    virtual Scale9Sprite* getBackgroundSpriteForState(State state) const;
    // The state's previous background leaves; null ends there. The new one (retained) is
    // hidden, centred, added, given the sprite effect, the preferred size and the scale-9
    // switch, and, when its picture is still on its way, linked to lay the button out then.
    virtual void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
    // Both margins at once (horizontal, vertical); a layout follows.
    virtual void setMargins(int marginH, int marginV);
    // ---- the system's change ---------------------------------------------------------------
    // A sprite effect for every background of the table, now and later.
    virtual void setEffect(int effect);
    // ---- end of the system's change ---------------------------------------------------------

    // The initialisers: the control's init, then the title label and background become the
    // normal state's and the button lays out at its next visit. False for a null label or
    // background (logged).
    virtual bool initWithLabelAndBackgroundSprite(Node* label, Scale9Sprite* background);
    virtual bool initWithBackgroundSprite(Scale9Sprite* background);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);

    virtual const Color3B& getCurrentTitleColor() const { return m_currentTitleColor; }
    const std::string& getCurrentTitle() const { return m_currentTitle; }
    virtual Node* getTitleLabel() const { return m_titleLabel; }
    virtual void setTitleLabel(Node* label);
    virtual Scale9Sprite* getBackgroundSprite() const { return m_backgroundSprite; }
    virtual void setBackgroundSprite(Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return m_preferredSize; }
    // A non-zero size stops adjusting and, with scale-9 on, sizes every background; then it
    // is stored and a layout follows.
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    // ---- the system's change ---------------------------------------------------------------
    virtual bool getAudioOnTouchDown() const { return m_audioOnTouchDown; }
    virtual void setAudioOnTouchDown(bool audio) { m_audioOnTouchDown = audio; }
    virtual float getScaleRatio() const { return m_scaleRatio; }
    virtual void setScaleRatio(float ratio) { m_scaleRatio = ratio; }
    // ---- end of the system's change ---------------------------------------------------------
    virtual const Vec2& getLabelAnchorPoint() const { return m_labelAnchorPoint; }
    // Stored and given to the current title label.
    virtual void setLabelAnchorPoint(const Vec2& anchor);
    virtual int getVerticalMargin() const { return m_marginV; }
    virtual int getHorizontalMargin() const { return m_marginH; }

    // ---- the system's change ---------------------------------------------------------------
    // After initialisation: the preferred size. Before: nothing.
    void setContentSize(const Size& size) override;
    // The layer's own content size (what the layout sets).
    void setContentSizeBase(const Size& size);
    // Stored; backgrounds take it as they are set.
    void setScale9Enabled(bool enabled) { m_scale9Enabled = enabled; }
    bool isScale9Enabled() const { return m_scale9Enabled; }
    // A label effect for every title label that is a 2D label.
    void setLabelEffect(int effect);
    int getLabelEffect() const { return m_labelEffect; }
    int getEffect() const { return m_spriteEffect; }
    // The background of exactly that state (no fall back to the normal one), or null.
    Scale9Sprite* findBackgroundSpriteForState(State state) const;
    // ---- end of the system's change ---------------------------------------------------------
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return m_doesAdjustBackgroundImage; }
    bool isPushed() const { return m_isPushed; }

    // The node's own, then every background and title label of the tables.
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    // The state follows; the press zoom is stopped and, with zoom on, run again towards the
    // scale ratio (highlighted, enabled, not selected) or 1.
    void setHighlighted(bool highlighted) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The system's change: the layout the visit runs.
    void layout() override;

protected:
    ControlButton();
    ~ControlButton() override;

    // Whether `sprite` is the background of any state.
    bool holdsBackground(const Scale9Sprite* sprite) const;

    std::unordered_map<int, std::string> m_titleDispatchTable;
    std::unordered_map<int, Color3B> m_titleColorDispatchTable;
    std::map<int, Node*> m_titleLabelDispatchTable;             // retained
    std::map<int, Scale9Sprite*> m_backgroundSpriteDispatchTable;  // retained
    bool m_isPushed = false;
    bool m_parentInited = false;
    bool m_doesAdjustBackgroundImage = false;
    // ---- the system's change ----------------------------------------------------------------
    bool m_scale9Enabled = false;
    int m_labelEffect = 2;
    int m_spriteEffect = 0;
    // ---- end of the system's change ---------------------------------------------------------
    std::string m_currentTitle;
    Color3B m_currentTitleColor = Color3B::WHITE;
    Node* m_titleLabel = nullptr;                // retained
    Scale9Sprite* m_backgroundSprite = nullptr;  // retained
    Size m_preferredSize;
    bool m_zoomOnTouchDown = false;
    // ---- the system's change ----------------------------------------------------------------
    bool m_audioOnTouchDown = false;
    float m_scaleRatio = 1.1f;
    // ---- end of the system's change ---------------------------------------------------------
    Vec2 m_labelAnchorPoint;
    int m_marginV = 2;
    int m_marginH = 8;
};

}  // namespace e2d
