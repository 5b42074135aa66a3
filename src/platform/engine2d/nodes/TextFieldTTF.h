#pragma once
// The 2D engine's text field: a node holding an input text, a placeholder shown while the text
// is empty, and the secure mode that shows a bullet per character. Typed text reaches it as
// an IME delegate. What it shows goes through showText, where a label can take it; the field
// itself draws nothing.
//
// The system's changes live here too: text entry goes through the 3D runtime's on-screen
// keyboard. attachWithIME opens that keyboard and points the keyboard hook `g_inputCallback`
// at the text fields' callback (onKeyboardInput), which hands the reports to the field that
// attached last (the current text field) and from there to its Lua handler as the events
// "began", "changed", "ended" and "return". The field also keeps a temporary text for scripts.
// A field destroyed while current stops being current and, while the hook still points at
// the text fields' callback, the hook is cleared: no report reaches a freed field.
//
// Main thread only.
#include <cstddef>
#include <string>

#include "platform/engine2d/base/IMEDispatcher.h"
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class TextFieldTTF : public Node, public IMEDelegate {
public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);

    // When the IME dispatcher takes the field and the director has a GL view: the field
    // becomes the current text field, the keyboard hook points at onKeyboardInput, the
    // keyboard opens with the field's text, and a Lua handler hears "began". The dispatcher's
    // answer.
    bool attachWithIME() override;
    bool detachWithIME() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_inputText; }
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return m_placeHolder; }
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return m_secureTextEntry; }
    // Characters (not bytes) of the text, read as UTF-8.
    std::size_t getCharCount() const;
    const std::string& getFontName() const { return m_fontName; }
    // What the field shows now.
    const std::string& getShownText() const { return m_shownText; }

    void setTmpText(const std::string& text) { m_tmpText = text; }
    const std::string& getTmpText() const { return m_tmpText; }

    // The Lua handler of the field's events (a function handle of the script engine). A new
    // handler releases the previous one through the script engine; so does unregistering,
    // and the field's end.
    void registerScriptTextFieldHandler(int handler);
    void unregisterScriptTextFieldHandler();
    int getScriptTextFieldHandler() const { return m_scriptHandler; }

    static TextFieldTTF* getCurrentTextField();
    // The keyboard hook's callback of the text fields (kind as g_inputCallback gives it).
    // Nothing without a current field. With a Lua handler: 1 sets the temporary text and the
    // text and sends "changed"; 0 and 2 set both and send "ended" then "return". After 2 the
    // field is no longer current (also without a handler). 3 does nothing.
    static void onKeyboardInput(int kind, const char* text);

protected:
    TextFieldTTF();
    ~TextFieldTTF() override;

    // The shown text changed (a label showing the field takes it here).
    virtual void showText(const std::string& text);

    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Appends the text up to a line feed; a line feed ends the editing (detachWithIME).
    void insertText(const char* text, std::size_t length) override;
    // Removes the last character (all of its UTF-8 bytes).
    void deleteBackward() override;
    const std::string& getContentText() override { return m_inputText; }

private:
    void updateShownText();
    void sendScriptEvent(const char* eventName);

    std::string m_inputText;
    std::string m_placeHolder;
    std::string m_shownText;
    std::string m_fontName;
    float m_fontSize = 0.0f;
    bool m_secureTextEntry = false;
    std::string m_tmpText;
    int m_scriptHandler = 0;
};

}  // namespace e2d
