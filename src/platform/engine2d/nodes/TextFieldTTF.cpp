/*
 * Keeps an input text and derives from it what is shown: the placeholder, bullets or the text
 * itself. Edits arrive in two ways, through the IME delegate calls insertText and deleteBackward,
 * or as keyboard reports to the static onKeyboardInput, which passes them to the current field.
 * Both end in setString, but only the keyboard reports raise script events. The current field is a
 * plain pointer without a reference, so the destructor has to clear it.
 */
#include "platform/engine2d/nodes/TextFieldTTF.h"

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/player/KeyboardOnScreen.h"

namespace e2d {

namespace {

const char kLuaType[] = "ui.TextFieldTTF";
const char kBullet[] = "\xe2\x80\xa2";

TextFieldTTF* s_currentTextField = nullptr;

// UTF-8 continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 is 0x80, while the lead byte
// 0xC3 gives 0xC0.
bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize) {
    TextFieldTTF* field = new TextFieldTTF();
    field->m_fontName = fontName;
    field->m_fontSize = fontSize;
    field->setPlaceHolder(placeholder);
    field->autorelease();
    return field;
}

TextFieldTTF* TextFieldTTF::getCurrentTextField() { return s_currentTextField; }

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() {
    if (s_currentTextField == this) {
        s_currentTextField = nullptr;
        if (g_inputCallback == &TextFieldTTF::onKeyboardInput) g_inputCallback = nullptr;
    }
    if (m_scriptHandler != 0) {
        // Peeking does not rely on an engine being there, so a field can also end when none
        // exists.
        if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->removeScriptHandler(m_scriptHandler);
        m_scriptHandler = 0;
    }
}

bool TextFieldTTF::attachWithIME() {
    if (!IMEDelegate::attachWithIME()) return false;
    Director* director = Director::peekInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    // Without a view the field counts as attached, but no keyboard opens, the current field stays
    // as it was and "began" is not sent.
    if (!view) return true;
    // The current field and the hook are set before the keyboard opens, so a report sent while it
    // opens already finds this field.
    s_currentTextField = this;
    g_inputCallback = &TextFieldTTF::onKeyboardInput;
    view->setIMEKeyboardState(true, m_inputText);
    if (m_scriptHandler != 0) {
        // The handler may let the field go; it stays alive until the event is over.
        retain();
        sendScriptEvent("began");
        release();
    }
    return true;
}

bool TextFieldTTF::detachWithIME() {
    if (!IMEDelegate::detachWithIME()) return false;
    Director* director = Director::peekInstance();
    // The field stays current here, so the keyboard's closing report can still deliver "ended" and
    // "return" to it.
    if (GLView* view = director ? director->getOpenGLView() : nullptr) view->setIMEKeyboardState(false);
    return true;
}

void TextFieldTTF::setString(const std::string& text) {
    m_inputText = text;
    updateShownText();
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder) {
    m_placeHolder = placeholder;
    updateShownText();
}

void TextFieldTTF::setSecureTextEntry(bool secure) {
    if (m_secureTextEntry == secure) return;
    m_secureTextEntry = secure;
    updateShownText();
}

std::size_t TextFieldTTF::getCharCount() const {
    std::size_t n = 0;
    for (unsigned char c : m_inputText)
        if (!isContinuationByte(c)) ++n;
    return n;
}

// An empty text shows the placeholder readably even in secure mode. Otherwise secure mode shows
// one bullet per character, not per byte: a two-byte letter gives one bullet.
void TextFieldTTF::updateShownText() {
    std::string shown;
    if (m_inputText.empty()) {
        shown = m_placeHolder;
    } else if (m_secureTextEntry) {
        for (std::size_t i = getCharCount(); i > 0; --i) shown += kBullet;
    } else {
        shown = m_inputText;
    }
    // Skips showText when nothing visible changes, as when a secure "abc" becomes "abd" and both
    // show three bullets.
    if (shown == m_shownText) return;
    showText(shown);
}

void TextFieldTTF::showText(const std::string& text) { m_shownText = text; }

void TextFieldTTF::registerScriptTextFieldHandler(int handler) {
    // The same handle again must not be released under the field.
    if (handler == m_scriptHandler) return;
    unregisterScriptTextFieldHandler();
    m_scriptHandler = handler;
}

void TextFieldTTF::unregisterScriptTextFieldHandler() {
    if (m_scriptHandler != 0) {
        if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->removeScriptHandler(m_scriptHandler);
    }
    m_scriptHandler = 0;
}

void TextFieldTTF::sendScriptEvent(const char* eventName) {
    // Checked for each event, so a handler that unregisters itself during "ended" does not get
    // "return".
    if (m_scriptHandler == 0) return;
    if (ScriptEngine* engine = ScriptEngine::peekInstance())
        engine->sendCommonEvent(m_scriptHandler, eventName, this, kLuaType);
}

void TextFieldTTF::onKeyboardInput(int kind, const char* text) {
    TextFieldTTF* field = s_currentTextField;
    if (!field) return;
    // Takes a copy before any handler runs, so the caller's buffer is not needed afterwards. A
    // null text counts as empty and clears the field when it is applied.
    const std::string value = text ? text : "";
    // A handler may let the field go: it stays alive until this report is over.
    field->retain();
    switch (kind) {
        case rt::kInputTextSet:
            if (field->m_scriptHandler != 0) {
                // Both texts are stored before the event, so the handler already reads the new
                // value from the field.
                field->m_tmpText = value;
                field->setString(value);
                field->sendScriptEvent("changed");
            }
            break;
        case rt::kInputCanceled:
        case rt::kInputKeyboardClosed:
            if (field->m_scriptHandler != 0) {
                field->m_tmpText = value;
                field->setString(value);
                field->sendScriptEvent("ended");
                field->sendScriptEvent("return");
            }
            // A handler that attached another field meanwhile keeps that one current.
            if (kind == rt::kInputKeyboardClosed && s_currentTextField == field) s_currentTextField = nullptr;
            break;
        default:
            break;
    }
    field->release();
}

void TextFieldTTF::insertText(const char* text, std::size_t length) {
    if (!text || length == 0) return;
    std::string typed(text, length);
    const std::size_t lineFeed = typed.find('\n');
    // Anything after the first line feed is dropped: "ab\ncd" appends "ab" and then detaches.
    if (lineFeed != std::string::npos) typed.resize(lineFeed);
    if (!typed.empty()) setString(m_inputText + typed);
    if (lineFeed != std::string::npos) detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (m_inputText.empty()) return;
    // Steps back from the last byte to the start of its character: for bytes 61 C3 A9, end moves
    // from 2 to 1 and only 61 remains. The end > 0 test stops the walk at the first byte when no
    // lead byte is found.
    std::size_t end = m_inputText.size() - 1;
    while (end > 0 && isContinuationByte(static_cast<unsigned char>(m_inputText[end]))) --end;
    setString(m_inputText.substr(0, end));
}

}  // namespace e2d
