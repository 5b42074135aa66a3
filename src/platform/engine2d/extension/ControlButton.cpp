/*
 * Keeps titles, title colours, title nodes and backgrounds per state and shows the set that
 * belongs to the current state. Setters store into the tables and mostly request a layout, which
 * picks the current nodes, sizes them and derives the button's content size from their boxes.
 * Lookups fall back to the normal state's entry, so a button needs only that one filled in. Touch
 * handlers change the highlight, which also changes the state and starts the zoom, and then send
 * the matching event. Every create path ends in one init, which must finish its base part before
 * sizes and layouts take effect.
 */
#include "platform/engine2d/extension/ControlButton.h"

#include <algorithm>

#include "platform/engine2d/actions/ActionInterval.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/script/ScriptEngine.h"

namespace e2d {

namespace {

// Keeps the button alive through a handler that may drop the last reference to it.
class Hold {
public:
    explicit Hold(Ref* object) : m_object(object) { m_object->retain(); }
    ~Hold() { m_object->release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    // Holds one counted reference for the lifetime of the object, so every early return in a
    // handler gives it back.
    Ref* m_object;
};

// Ends every create: a failed init gives up the new button and returns null, a good one hands it
// to the autorelease pool.
ControlButton* finish(ControlButton* button, bool ok) {
    if (!ok) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

// The title may hold text too, as setTitleTTFForState passes the one its state already has.
Label* emptyTitle(const std::string& title, const std::string& fontName, float fontSize) {
    return Label::createWithTTF(title, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
}

// The getters return references, so their fallback for missing text must outlive the call.
const std::string kNoText;

// The smallest rectangle holding both (a missing node gives the zero rectangle at the origin).
Rect unionOf(const Rect& a, const Rect& b) {
    // Spans of 10 to 50 and 0 to 40 give a start of 0 and a width of 50.
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

ControlButton::ControlButton() { m_GUIType = GUI_TYPE_BUTTON; }

ControlButton::~ControlButton() {
    // The tables and the two current pointers each hold their own reference, so a node shown now
    // is released once for its entry and once for the pointer.
    for (auto& entry : m_titleLabelDispatchTable) entry.second->release();
    m_titleLabelDispatchTable.clear();
    for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->release();
    m_backgroundSpriteDispatchTable.clear();
    if (m_titleLabel) m_titleLabel->release();
    if (m_backgroundSprite) m_backgroundSprite->release();
}

ControlButton* ControlButton::create() {
    ControlButton* button = new ControlButton();
    return finish(button, button->init());
}

ControlButton* ControlButton::create(Node* label, Scale9Sprite* background) {
    ControlButton* button = new ControlButton();
    return finish(button, button->initWithLabelAndBackgroundSprite(label, background));
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    ControlButton* button = new ControlButton();
    return finish(button, button->initWithBackgroundSprite(background));
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    ControlButton* button = new ControlButton();
    return finish(button, button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize));
}

// The three shorter inits only fill in what is missing, a label without text at size 32 or a new
// background, and leave the work to the full init.
bool ControlButton::init() { return initWithLabelAndBackgroundSprite(emptyTitle("", "", 32.0f), Scale9Sprite::create()); }

bool ControlButton::initWithBackgroundSprite(Scale9Sprite* background) {
    return initWithLabelAndBackgroundSprite(emptyTitle("", "", 32.0f), background);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                         float fontSize) {
    return initWithLabelAndBackgroundSprite(emptyTitle(title, fontName, fontSize), Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, Scale9Sprite* background) {
    if (!Control::init()) return false;
    E2D_ASSERT(label != nullptr, "Label must not be nil.");
    E2D_ASSERT(background != nullptr, "Background sprite must not be nil.");
    // The null test comes after Control::init, so a failure here leaves a partly set up button,
    // which finish releases.
    if (!label || !background) return false;

    // Until this is set, setContentSize and layout do nothing. A size set while Control::init runs
    // therefore does not become the preferred size.
    m_parentInited = true;
    m_isPushed = false;
    // Control::init chose only how touches are delivered; without this call the button would not
    // receive them.
    setTouchEnabled(true);

    setPreferredSize(Size::ZERO);
    setAdjustBackgroundImage(false);
    m_zoomOnTouchDown = true;
    m_audioOnTouchDown = true;  // the system's
    m_scaleRatio = 1.1f;        // the system's

    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    // These two only set the current pointers. The nodes become children further down, when they
    // enter the tables for the normal state.
    setTitleLabel(label);
    setBackgroundSprite(background);

    // The tables are still empty, so white and full opacity do not reach the label through them.
    // It keeps its own colour, which is read below as the normal title colour.
    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    Label* text = dynamic_cast<Label*>(label);
    // A title node that is not a Label has no text to read, so the normal title is then left
    // without an entry.
    setTitleForState(text ? text->getString() : kNoText, StateNormal);
    setTitleColorForState(label->getColor(), StateNormal);
    setTitleLabelForState(label, StateNormal);
    setBackgroundSpriteForState(background, StateNormal);

    // The current label pointer is already set, so the anchor reaches the label as well as being
    // stored.
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    // The system's change: a late background lays the button out again.
    if (background->waitsForPicture()) background->whenPictureLoaded(linkPictureLoad(background));
    return true;
}

// ---- per-state tables --------------------------------------------------------------------------

const std::string& ControlButton::getTitleForState(State state) const {
    // The result refers into the table and lasts only until that state's entry is replaced or
    // erased.
    auto it = m_titleDispatchTable.find(state);
    if (it != m_titleDispatchTable.end()) return it->second;
    it = m_titleDispatchTable.find(StateNormal);
    return it != m_titleDispatchTable.end() ? it->second : kNoText;
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    // Copied first: `title` may be the entry that goes.
    const std::string text = title;
    // An empty title ends up with no entry, so the state shows the normal title again. Storing the
    // empty text instead would stop that fallback.
    m_titleDispatchTable.erase(state);
    if (!text.empty()) m_titleDispatchTable[state] = text;
    if (Label* label = dynamic_cast<Label*>(getTitleLabelForState(state))) {
        label->setString(text);
    } else if (state == getState()) {
        needsLayout();
    }
}

const Color3B& ControlButton::getTitleColorForState(State state) const {
    auto it = m_titleColorDispatchTable.find(state);
    if (it != m_titleColorDispatchTable.end()) return it->second;
    it = m_titleColorDispatchTable.find(StateNormal);
    // White is the last resort, when not even the normal state has a colour.
    return it != m_titleColorDispatchTable.end() ? it->second : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    // Copied because the caller may pass a reference that getTitleColorForState returned, which
    // points into the table written next.
    const Color3B c = color;
    m_titleColorDispatchTable[state] = c;
    if (Label* label = dynamic_cast<Label*>(getTitleLabelForState(state))) {
        label->setColor(c);
    } else if (state == getState()) {
        needsLayout();
    }
}

Node* ControlButton::getTitleLabelForState(State state) const {
    auto it = m_titleLabelDispatchTable.find(state);
    if (it != m_titleLabelDispatchTable.end()) return it->second;
    it = m_titleLabelDispatchTable.find(StateNormal);
    // Null only when neither the state nor the normal state has a node, so callers must test the
    // result.
    return it != m_titleLabelDispatchTable.end() ? it->second : nullptr;
}

void ControlButton::setTitleLabelForState(Node* label, State state) {
    if (label) label->retain();  // through the previous one's leaving, which may be this one
    auto it = m_titleLabelDispatchTable.find(state);
    if (it != m_titleLabelDispatchTable.end()) {
        Node* previous = it->second;
        // The entry goes before the child is removed, so code reached by the removal does not find
        // the old node in the table. If it is also the current label, m_titleLabel still holds its
        // own reference until a layout replaces it.
        m_titleLabelDispatchTable.erase(it);
        removeChild(previous, true);
        previous->release();
    }
    // A null label just clears the state, which then borrows the normal state's node.
    if (!label) return;
    m_titleLabelDispatchTable[state] = label;  // the retain above
    // Hidden until a layout shows it, since nodes for other states are children at the same time.
    label->setVisible(false);
    label->setAnchorPoint(m_labelAnchorPoint);
    // The order 1 puts titles above the backgrounds, which are added without an order of their
    // own.
    addChild(label, 1);
    if (state == getState()) needsLayout();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
    // The new label starts at size 32 whatever the old one had, so a different size has to be set
    // after the font.
    setTitleLabelForState(emptyTitle(getTitleForState(state), fontName, 32.0f), state);
}

const std::string& ControlButton::getTitleTTFForState(State state) const {
    const Label* label = dynamic_cast<const Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontName() : kNoText;
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
    // The lookup falls back, so for a state without its own label this resizes the normal state's
    // label.
    if (Label* label = dynamic_cast<Label*>(getTitleLabelForState(state))) label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state) const {
    const Label* label = dynamic_cast<const Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontSize() : 0.0f;
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    auto it = m_backgroundSpriteDispatchTable.find(state);
    if (it != m_backgroundSpriteDispatchTable.end()) return it->second;
    it = m_backgroundSpriteDispatchTable.find(StateNormal);
    return it != m_backgroundSpriteDispatchTable.end() ? it->second : nullptr;
}

// Looks without the fallback, so null tells the caller that the state has no background of its
// own.
Scale9Sprite* ControlButton::findBackgroundSpriteForState(State state) const {
    auto it = m_backgroundSpriteDispatchTable.find(state);
    return it != m_backgroundSpriteDispatchTable.end() ? it->second : nullptr;
}

// One sprite may stand for several states, and its picture link must last until the final entry
// holding it is gone.
bool ControlButton::holdsBackground(const Scale9Sprite* sprite) const {
    for (const auto& entry : m_backgroundSpriteDispatchTable)
        if (entry.second == sprite) return true;
    return false;
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state) {
    if (sprite) sprite->retain();  // through the previous one's leaving, which may be this one
    auto it = m_backgroundSpriteDispatchTable.find(state);
    if (it != m_backgroundSpriteDispatchTable.end()) {
        Scale9Sprite* previous = it->second;
        // Erased first because holdsBackground is asked below; with the entry still there it would
        // find the sprite and the link would never be cut.
        m_backgroundSpriteDispatchTable.erase(it);
        removeChild(previous, true);
        // The system's change: a background that left hears no more of the button.
        if (!holdsBackground(previous)) unlinkPictureLoad(previous);
        previous->release();
    }
    // With null the state is only cleared, and lookups for it return the normal background.
    if (!sprite) return;
    m_backgroundSpriteDispatchTable[state] = sprite;  // the retain above
    sprite->setVisible(false);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(sprite);
    // ---- the system's change ----
    if (m_spriteEffect != 0) sprite->setEffect(m_spriteEffect);
    // ---- end of the system's change ----
    if (m_preferredSize != Size::ZERO) {
        // A different size first, so the sprite lays out again whatever it had.
        sprite->setPreferredSize(Size(m_preferredSize.width + 1.0f, m_preferredSize.height + 1.0f));
        // Going from 100 by 40 to 101 by 41 and back makes both calls a real change of size.
        sprite->setPreferredSize(m_preferredSize);
    }
    if (state == getState()) needsLayout();
    // ---- the system's change ----
    sprite->setScale9Enabled(m_scale9Enabled);
    // Linking after the removal above matters when the same sprite is set again: its old link was
    // cut there, and this makes a new one.
    if (sprite->waitsForPicture()) sprite->whenPictureLoaded(linkPictureLoad(sprite));
    // ---- end of the system's change ----
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
    setBackgroundSpriteForState(Scale9Sprite::createWithSpriteFrame(frame, m_scale9Enabled), state);
}

void ControlButton::setTitleLabel(Node* label) {
    if (label == m_titleLabel) return;
    // Retained before the old one is released. Only the pointer and its reference change here; the
    // child list is left alone.
    if (label) label->retain();
    if (m_titleLabel) m_titleLabel->release();
    m_titleLabel = label;
}

void ControlButton::setBackgroundSprite(Scale9Sprite* sprite) {
    if (sprite == m_backgroundSprite) return;
    if (sprite) sprite->retain();
    if (m_backgroundSprite) m_backgroundSprite->release();
    m_backgroundSprite = sprite;
}

// ---- sizes and look ------------------------------------------------------------------------------

void ControlButton::setContentSize(const Size& size) {
    // The system's change: the size asked for is the preferred size.
    if (m_parentInited) setPreferredSize(size);
}

// The system's change.
void ControlButton::setContentSizeBase(const Size& size) { LayerColor::setContentSize(size); }

void ControlButton::setPreferredSize(const Size& size) {
    // The system's change: backgrounds take the size only with slicing on.
    if (size != Size::ZERO) {
        // A fixed size and a background fitted to the title exclude each other, so whichever was
        // set last wins. A zero size leaves the fitting as it was.
        m_doesAdjustBackgroundImage = false;
        if (m_scale9Enabled)
            for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->setPreferredSize(size);
    }
    // Stored even with slicing off, so backgrounds set later are still given it.
    m_preferredSize = size;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    m_doesAdjustBackgroundImage = adjust;
    needsLayout();
}

// Margins count only while the background is fitted to the title; layout adds them on both sides.
void ControlButton::setMargins(int marginH, int marginV) {
    m_marginV = marginV;
    m_marginH = marginH;
    needsLayout();
}

// ---- the system's change: effects on every per-state node ----
void ControlButton::setEffect(int effect) {
    if (effect == m_spriteEffect) return;
    m_spriteEffect = effect;
    // Every state's background gets the effect, hidden ones too. One added later picks up a
    // non-zero effect from m_spriteEffect as it is set.
    for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->setEffect(effect);
}

void ControlButton::setLabelEffect(int effect) {
    if (effect == m_labelEffect) return;
    m_labelEffect = effect;
    for (auto& entry : m_titleLabelDispatchTable)
        if (Label* label = dynamic_cast<Label*>(entry.second)) label->setEffect(effect);
}

// ---- end of the system's change ----

void ControlButton::setLabelAnchorPoint(const Vec2& anchor) {
    m_labelAnchorPoint = anchor;
    if (m_titleLabel) m_titleLabel->setAnchorPoint(anchor);
}

void ControlButton::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Goes over the tables rather than the visible nodes, so a state shown later already has the
    // right opacity. A node standing for two states is simply set twice.
    for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->setOpacity(opacity);
    for (auto& entry : m_titleLabelDispatchTable) entry.second->setOpacity(opacity);
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // Hands on the parent's value, not the button's result, to each node in the tables.
    for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->updateDisplayedOpacity(parentOpacity);
    for (auto& entry : m_titleLabelDispatchTable) entry.second->updateDisplayedOpacity(parentOpacity);
}

void ControlButton::setColor(const Color3B& color) {
    Node::setColor(color);
    for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->setColor(color);
    // This holds for the titles only until the next layout, which gives the shown one its state's
    // title colour again.
    for (auto& entry : m_titleLabelDispatchTable) entry.second->setColor(color);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (auto& entry : m_backgroundSpriteDispatchTable) entry.second->updateDisplayedColor(parentColor);
    for (auto& entry : m_titleLabelDispatchTable) entry.second->updateDisplayedColor(parentColor);
}

// ---- state -----------------------------------------------------------------------------------------

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    // The base setter leaves m_state alone, so the button must set it for the layout to pick the
    // right entries.
    m_state = selected ? StateSelected : StateNormal;
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    m_state = highlighted ? StateHighlighted : StateNormal;
    Control::setHighlighted(highlighted);
    // Stops the previous zoom so that two actions never drive the scale at once, as when a quick
    // release follows a press.
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (m_zoomOnTouchDown) {
        // The system's change: the pressed scale is the scale ratio.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? m_scaleRatio : 1.0f;
        Action* zoom = ScaleTo::create(kZoomActionDuration, scale);
        if (zoom) {
            zoom->setTag(kZoomActionTag);
            runAction(zoom);
        }
    }
}

// ---- touches ---------------------------------------------------------------------------------------

bool ControlButton::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    // Tested before the highlight starts the zoom, so the touch is judged against the button as it
    // stood.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    Hold hold(this);
    m_isPushed = true;
    setHighlighted(true);
    // The sound flag is read only after this call, so a handler can still switch the sound off.
    // The hold keeps the button valid for that read.
    sendActionsForControlEvents(EventTouchDown);
    // The system's change: the touch-down sound, after the event.
    if (m_audioOnTouchDown)
        if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->executeGlobalFunction("BtnTouchDown");
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    Hold hold(this);
    // Without a claimed touch down m_isPushed is false and a move sends nothing. A button disabled
    // or selected mid-drag loses its highlight silently.
    if (!isEnabled() || !m_isPushed || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // The highlight flag remembers whether the last report was inside. Unlike the base handler,
    // this one sends no 4096 event after the drag event.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(EventDragInside);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventDragExit);
    } else {
        sendActionsForControlEvents(EventDragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    Hold hold(this);
    m_isPushed = false;
    // Comes before the event, so a handler that disables or selects the button keeps the state it
    // sets.
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? EventTouchUpInside : EventTouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    Hold hold(this);
    m_isPushed = false;
    // Ends the press like a normal end, with the zoom going back to 1.0, but makes no test of
    // where the finger is.
    setHighlighted(false);
    sendActionsForControlEvents(EventTouchCancel);
}

// ---- the system's change: the layout -------------------------------------------------------------

void ControlButton::layout() {
    Control::layout();
    // The mark is already cleared, and init requests another layout once the nodes are in place.
    if (!m_parentInited) return;
    // The pointers still name the nodes of the last layout. They are hidden before the switch, or
    // the old state's nodes would stay on screen under the new ones.
    if (m_titleLabel) m_titleLabel->setVisible(false);
    if (m_backgroundSprite) m_backgroundSprite->setVisible(false);

    setLabelAnchorPoint(m_labelAnchorPoint);
    const State state = getState();
    m_currentTitle = getTitleForState(state);
    m_currentTitleColor = getTitleColorForState(state);
    setTitleLabel(getTitleLabelForState(state));
    // A provisional spot, from the old content size: both nodes must share one point so that their
    // boxes overlap properly when measured.
    const Vec2 middle(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f);
    if (m_titleLabel) {
        if (Label* label = dynamic_cast<Label*>(m_titleLabel)) label->setString(m_currentTitle);
        m_titleLabel->setColor(m_currentTitleColor);
        m_titleLabel->setPosition(middle);
    }
    setBackgroundSprite(getBackgroundSpriteForState(state));
    if (m_backgroundSprite) m_backgroundSprite->setPosition(middle);

    // Read after the text is set, because the label's box depends on it.
    const Size titleSize = m_titleLabel ? m_titleLabel->getBoundingBox().size : Size::ZERO;
    if (m_backgroundSprite) {
        if (m_doesAdjustBackgroundImage) {
            // A title of 80 by 30 with margins 10 and 5 gives a background of 100 by 40.
            m_backgroundSprite->setContentSize(Size(titleSize.width + 2.0f * static_cast<float>(m_marginH),
                                                    titleSize.height + 2.0f * static_cast<float>(m_marginV)));
        } else if (m_backgroundSprite->getPreferredSize() == Size::ZERO) {
            m_backgroundSprite->setContentSize(Size::ZERO);
        }
    }

    const Rect titleBox = m_titleLabel ? m_titleLabel->getBoundingBox() : Rect::ZERO;
    const Rect backgroundBox = m_backgroundSprite ? m_backgroundSprite->getBoundingBox() : Rect::ZERO;
    // Taken after the background has its size. With centred anchors, an 80 by 30 title and a 100
    // by 40 background around one point give 100 by 40.
    const Rect both = unionOf(titleBox, backgroundBox);
    // Must bypass the button's own setContentSize, which would store the measured size as the
    // preferred size and request another layout, at every visit.
    setContentSizeBase(both.size);

    // The content size may have changed, so both nodes move from the provisional spot to the new
    // middle; for 100 by 40 that is 50, 20.
    const Vec2 centre(both.size.width / 2.0f, both.size.height / 2.0f);
    const float z = static_cast<float>(getGlobalZOrder());
    if (m_titleLabel) {
        m_titleLabel->setPosition(centre);
        m_titleLabel->setVisible(true);
        // Copied at each layout, so a change of the button's global order reaches the nodes with
        // the next one.
        m_titleLabel->setGlobalZOrder(z);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(centre);
        m_backgroundSprite->setVisible(true);
        m_backgroundSprite->setGlobalZOrder(z);
    }
}

}  // namespace e2d
