#pragma once
// The 3D runtime's on-screen keyboard on the Android player: a keyboard object shows the
// device's soft keyboard, and the Java side reports back through the player natives (text set,
// input cancelled, keyboard closed) and the key events (keys typed). The device has one soft
// keyboard, so its state is one record: the text being edited and the active, done and
// cancelled flags. Showing has no visible result on this desktop: each show is recorded with
// its settings, and the player trace gets a line.
//
// The entry points report to the UI layer through the exported hook `g_inputCallback`, which
// the input that attached last (a 2D text field, an edit box) points at its own callback; each
// report is skipped while the hook is null. The entry points are the runtime's, written with
// the system's change: the hook call at their end.
//
// Main thread (the render thread's input processing) only.
#include <string>
#include <vector>

extern "C" {
// Kinds of the reports: 1 text set, 0 input cancelled, 3 keys typed, 2 keyboard closed.
// Null until an input attaches.
extern __attribute__((visibility("default"))) void (*g_inputCallback)(int kind, const char* text);
}

namespace rt {

enum InputReport {
    kInputCanceled = 0,
    kInputTextSet = 1,
    kInputKeyboardClosed = 2,
    kInputKeysTyped = 3,
};

enum KeyboardType {
    kKeyboardDefault = 0,
    kKeyboardASCIICapable = 1,
    kKeyboardNumbersAndPunctuation = 2,
    kKeyboardURL = 3,
    kKeyboardNumberPad = 4,
    kKeyboardPhonePad = 5,
    kKeyboardNamePhonePad = 6,
    kKeyboardEmailAddress = 7,
};

// How a keyboard was shown.
struct KeyboardShowSettings {
    std::string text;
    int keyboardType = kKeyboardDefault;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
};

class KeyboardOnScreen {
public:
    // Shows the keyboard with `text` to edit: the record takes the text, becomes active and
    // neither done nor cancelled.
    KeyboardOnScreen(const std::string& text, int keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const std::string& placeholder);
    // Hides the keyboard when this object is the one showing it.
    ~KeyboardOnScreen();
    KeyboardOnScreen(const KeyboardOnScreen&) = delete;
    KeyboardOnScreen& operator=(const KeyboardOnScreen&) = delete;

    static const std::string& getText();
    static void setText(const std::string& text);
    static bool isActive();
    static bool isDone();
    static bool wasCanceled();

    // Every show since the last reset, oldest first (inspection).
    static const std::vector<KeyboardShowSettings>& shows();
    // Back to the start: no keyboard, empty text, flags clear, no shows recorded.
    static void reset();
};

// The entry points (the Java side reaches the first, second and fourth through the player
// natives nativeSetInputString, nativeSetInputCanceled and nativeSoftInputClosed).
// The input text and the keyboard's text both become `text`; then the hook gets (1, text).
void SetInputString(const std::string& text);
// Stores the flag; then (0, the keyboard's text).
void SetWasCanceled(bool canceled);
// Active keyboard: `text` is appended to its text, then (3, the keyboard's text); otherwise
// it is appended to the input text, then (3, the input text).
void SetKeysPressed(const std::string& text);
// The keyboard went down: not active, done; then (2, the keyboard's text).
void OnScreenKeyboardWentDown();

}  // namespace rt
