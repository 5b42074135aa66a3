/*
 * Keeps the state of the single soft keyboard and passes input events to the UI hook. Keyboard
 * objects write one shared record when shown and clear its active flag when destroyed; the static
 * getters read that record. The entry points change the record or the input manager's text first
 * and call the hook last, so a callback sees the new state.
 */
#include "platform/runtime/player/KeyboardOnScreen.h"

#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerTrace.h"

// The header's extern "C" declaration gives this definition its unmangled name.
void (*g_inputCallback)(int kind, const char* text) = nullptr;

namespace rt {

namespace {

struct SoftKeyboard {
    std::string text;
    bool active = false;
    bool done = false;
    bool canceled = false;
    // Compared with `this` only, never dereferenced, so it carries no ownership.
    const KeyboardOnScreen* shownBy = nullptr;
    std::vector<KeyboardShowSettings> shows;
};

SoftKeyboard& keyboard() {
    static SoftKeyboard k;
    return k;
}

// The text goes as a copy: the callback may set the keyboard's text or show another one.
void report(int kind, std::string text) {
    if (g_inputCallback) g_inputCallback(kind, text.c_str());
}

}  // namespace

KeyboardOnScreen::KeyboardOnScreen(const std::string& text, int keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, const std::string& placeholder) {
    SoftKeyboard& k = keyboard();
    k.text = text;
    k.active = true;
    k.done = false;
    k.canceled = false;
    // Takes over from an earlier object, whose destructor will then leave this keyboard alone.
    k.shownBy = this;
    KeyboardShowSettings s;
    s.text = text;
    s.keyboardType = keyboardType;
    s.autocorrection = autocorrection;
    s.multiline = multiline;
    s.secure = secure;
    s.alert = alert;
    s.placeholder = placeholder;
    k.shows.push_back(s);
    // The text of a secure field is kept out of the trace.
    TracePlayerStepf("keyboard shown (%s)", secure ? "secure" : text.c_str());
}

KeyboardOnScreen::~KeyboardOnScreen() {
    SoftKeyboard& k = keyboard();
    if (k.shownBy != this) return;
    k.shownBy = nullptr;
    // No line when the keyboard already went down by itself. Text, done and cancelled flags stay
    // readable after the object is gone.
    if (k.active) TracePlayerStep("keyboard hidden");
    k.active = false;
}

const std::string& KeyboardOnScreen::getText() { return keyboard().text; }
void KeyboardOnScreen::setText(const std::string& text) { keyboard().text = text; }
bool KeyboardOnScreen::isActive() { return keyboard().active; }
bool KeyboardOnScreen::isDone() { return keyboard().done; }
bool KeyboardOnScreen::wasCanceled() { return keyboard().canceled; }
const std::vector<KeyboardShowSettings>& KeyboardOnScreen::shows() { return keyboard().shows; }

void KeyboardOnScreen::reset() {
    // Also forgets shownBy, so objects still alive do nothing when destroyed. The hook stays
    // attached.
    keyboard() = SoftKeyboard();
    GetInputManager().SetInputString(std::string());
}

void SetInputString(const std::string& text) {
    GetInputManager().SetInputString(text);
    keyboard().text = text;
    report(kInputTextSet, text);
}

void SetWasCanceled(bool canceled) {
    keyboard().canceled = canceled;
    report(kInputCanceled, keyboard().text);
}

void SetKeysPressed(const std::string& text) {
    SoftKeyboard& k = keyboard();
    if (k.active) {
        k.text += text;
        // Reports the whole text, not just the new keys: "ab" followed by "c" sends "abc".
        report(kInputKeysTyped, k.text);
    } else {
        InputManager& input = GetInputManager();
        input.AppendInputString(text);
        report(kInputKeysTyped, input.GetInputString());
    }
}

void OnScreenKeyboardWentDown() {
    SoftKeyboard& k = keyboard();
    // Both flags change before the report, since the callback may show another keyboard, whose
    // active state would otherwise be overwritten.
    k.active = false;
    k.done = true;
    report(kInputKeyboardClosed, k.text);
}

}  // namespace rt
