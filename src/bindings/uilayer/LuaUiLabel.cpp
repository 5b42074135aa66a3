// ui.Label and ui.TextFieldTTF.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/ScriptHandle.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/nodes/TextFieldTTF.h"
#include "script/registry/ToluaFix.h"

namespace zvb {

namespace {

using e2d::Label;
using e2d::TextHAlignment;
using e2d::TextVAlignment;

// Binds text labels and the editable text field to Lua. Where the engine takes optional trailing
// arguments, there is one function for each argument count, and the registration tables list them
// in rising order so that the binding can pick by the number the script passed. The remaining
// functions mostly forward a single call and move strings, sizes and colours by value. The text
// field is registered in two steps: its ordinary methods first, and the script event handler in a
// second function that extends the same class.
Label* Label_create() { return Label::create(); }
// The digit in these names is the number of script arguments. The shortest form takes text, font
// and size, and leaves dimensions and alignment to the engine's defaults.
Label* Label_sys3(std::string t, std::string f, float s) { return Label::createWithSystemFont(t, f, s); }
// From four arguments on, the script also fixes the label's dimensions.
Label* Label_sys4(std::string t, std::string f, float s, e2d::Size d) { return Label::createWithSystemFont(t, f, s, d); }
Label* Label_sys5(std::string t, std::string f, float s, e2d::Size d, TextHAlignment h) {
    return Label::createWithSystemFont(t, f, s, d, h);
}
// The full form. Horizontal alignment comes before vertical, so a script that wants to set the
// vertical one must pass the horizontal one too.
Label* Label_sys6(std::string t, std::string f, float s, e2d::Size d, TextHAlignment h, TextVAlignment v) {
    return Label::createWithSystemFont(t, f, s, d, h, v);
}
// The same ladder of three to six arguments for createWithTTF, kept in step with the system font
// one, so a script can switch between them without reordering its arguments.
Label* Label_ttf3(std::string t, std::string f, float s) { return Label::createWithTTF(t, f, s); }
Label* Label_ttf4(std::string t, std::string f, float s, e2d::Size d) { return Label::createWithTTF(t, f, s, d); }
Label* Label_ttf5(std::string t, std::string f, float s, e2d::Size d, TextHAlignment h) {
    return Label::createWithTTF(t, f, s, d, h);
}
Label* Label_ttf6(std::string t, std::string f, float s, e2d::Size d, TextHAlignment h, TextVAlignment v) {
    return Label::createWithTTF(t, f, s, d, h, v);
}
// Text is taken by value, so the function works on its own copy and not on memory held by the Lua
// string.
void Label_setString(Label* l, std::string t) { l->setString(t); }
std::string Label_getString(Label* l) { return l->getString(); }
void Label_setSystemFontName(Label* l, std::string n) { l->setSystemFontName(n); }
std::string Label_getSystemFontName(Label* l) { return l->getSystemFontName(); }
// Returned by value: a script that changes the size it got does not change the label and has to
// call setDimensions.
e2d::Size Label_getDimensions(Label* l) { return l->getDimensions(); }
// Without a size the outline width is the engine's default; the form below passes the script's
// own.
void Label_enableOutline1(Label* l, e2d::Color4B c) { l->enableOutline(c); }
void Label_enableOutline2(Label* l, e2d::Color4B c, int size) { l->enableOutline(c, size); }
// The shadow can be called with zero to three arguments, in the order colour, offset, blur. A
// script that wants to set the blur must therefore give the colour and offset as well.
void Label_enableShadow0(Label* l) { l->enableShadow(); }
void Label_enableShadow1(Label* l, e2d::Color4B c) { l->enableShadow(c); }
// The offset is passed as a size, so its width and height stand for the horizontal and vertical
// shift.
void Label_enableShadow2(Label* l, e2d::Color4B c, e2d::Size o) { l->enableShadow(c, o); }
void Label_enableShadow3(Label* l, e2d::Color4B c, e2d::Size o, int blur) { l->enableShadow(c, o, blur); }
// The colour getters return copies, so editing the result has no effect on the label until it is
// set again.
e2d::Color4B Label_getTextColor(Label* l) { return l->getTextColor(); }
e2d::Color4B Label_getEffectColor(Label* l) { return l->getEffectColor(); }
e2d::Color4B Label_getGradientTopColor(Label* l) { return l->getGradientTopColor(); }
e2d::Color4B Label_getGradientBottomColor(Label* l) { return l->getGradientBottomColor(); }
// The label is not used: the engine function is static and works from the four arguments alone. It
// is still registered as a method, so scripts call it on a label, whose own text and font play no
// part in the result.
int Label_getFitText(Label*, std::string text, int width, std::string font, int size) {
    return Label::getFitText(text, width, font, size);
}

// The order is placeholder, font, size, the same as text, font, size for a label. The first
// argument is the hint text and not the field's content, which is set with setString.
e2d::TextFieldTTF* TextField_create(std::string placeholder, std::string font, float size) {
    return e2d::TextFieldTTF::textFieldWithPlaceHolder(placeholder, font, size);
}
void TextField_setString(e2d::TextFieldTTF* t, std::string s) { t->setString(s); }
std::string TextField_getString(e2d::TextFieldTTF* t) { return t->getString(); }
void TextField_setPlaceHolder(e2d::TextFieldTTF* t, std::string s) { t->setPlaceHolder(s); }
std::string TextField_getPlaceHolder(e2d::TextFieldTTF* t) { return t->getPlaceHolder(); }
// Cast to int so that the script receives an ordinary integer.
int TextField_getCharCount(e2d::TextFieldTTF* t) { return static_cast<int>(t->getCharCount()); }
void TextField_setTmpText(e2d::TextFieldTTF* t, std::string s) { t->setTmpText(s); }
std::string TextField_getTmpText(e2d::TextFieldTTF* t) { return t->getTmpText(); }
// The engine's answer is passed back, so a script can tell whether the field took the keyboard
// focus; detachWithIME reports in the same way.
bool TextField_attachWithIME(e2d::TextFieldTTF* t) { return t->attachWithIME(); }
bool TextField_detachWithIME(e2d::TextFieldTTF* t) { return t->detachWithIME(); }

// registerScriptTextFieldHandler(function): the field's events go to the function; the field
// releases the handle it held before.
void TextField_registerScriptTextFieldHandler(e2d::TextFieldTTF* t, ScriptFunction handler) {
    // The bare handle is passed on and nothing here keeps or releases it, so from this point the
    // field is responsible for it. This differs from the touch listener, where a shared handle is
    // captured in the callback.
    t->registerScriptTextFieldHandler(handler.handle);
}

}  // namespace

// Sets up both classes on top of Node, so scripts can use the node methods on labels and fields
// too.
void registerUiLayerLabels(lua_State* L) {
    // The order of functions inside the ByArity entries matters: the first is for the lowest
    // argument count, and the next ones for one more each. For enableShadow the list starts at no
    // arguments, for createWithSystemFont at three, so createWithSystemFont with five arguments
    // reaches Label_sys5.
    registerClass(L, classSpec<Label, e2d::Node>("Label", "lua_uiLayer_Label_"),
                  {
                      {"create", classFn<&Label_create>},
                      {"createWithSystemFont", classFnByArity<3, &Label_sys3, &Label_sys4, &Label_sys5, &Label_sys6>},
                      {"createWithTTF", classFnByArity<3, &Label_ttf3, &Label_ttf4, &Label_ttf5, &Label_ttf6>},
                      {"setString", method<&Label_setString>},
                      {"getString", method<&Label_getString>},
                      {"getStringLength", method<&Label::getStringLength>},
                      {"getStringNumLines", method<&Label::getStringNumLines>},
                      {"setSystemFontName", method<&Label_setSystemFontName>},
                      {"getSystemFontName", method<&Label_getSystemFontName>},
                      {"setSystemFontSize", method<&Label::setSystemFontSize>},
                      {"getSystemFontSize", method<&Label::getSystemFontSize>},
                      {"setDimensions", method<&Label::setDimensions>},
                      {"getDimensions", method<&Label_getDimensions>},
                      {"setAlignment", method<&Label::setAlignment>},
                      {"setHorizontalAlignment", method<&Label::setHorizontalAlignment>},
                      {"setVerticalAlignment", method<&Label::setVerticalAlignment>},
                      {"getHorizontalAlignment", method<&Label::getHorizontalAlignment>},
                      {"getVerticalAlignment", method<&Label::getVerticalAlignment>},
                      {"setTextColor", method<&Label::setTextColor>},
                      {"getTextColor", method<&Label_getTextColor>},
                      {"enableOutline", methodByArity<1, &Label_enableOutline1, &Label_enableOutline2>},
                      {"enableShadow", methodByArity<0, &Label_enableShadow0, &Label_enableShadow1,
                                                     &Label_enableShadow2, &Label_enableShadow3>},
                      {"enableGlow", method<&Label::enableGlow>},
                      {"disableEffect", method<&Label::disableEffect>},
                      {"getLabelEffectType", method<&Label::getLabelEffectType>},
                      // The system's additions.
                      {"setEffect", method<&Label::setEffect>},
                      {"updateContent", method<&Label::updateContent>},
                      {"setGradientTopColor", method<&Label::setGradientTopColor>},
                      {"getGradientTopColor", method<&Label_getGradientTopColor>},
                      {"setGradientBottomColor", method<&Label::setGradientBottomColor>},
                      {"getGradientBottomColor", method<&Label_getGradientBottomColor>},
                      {"getEffectColor", method<&Label_getEffectColor>},
                      {"getOutlineSize", method<&Label::getOutlineSize>},
                      {"setUnderLineEnable", method<&Label::setUnderLineEnable>},
                      {"getUnderLineEnable", method<&Label::getUnderLineEnable>},
                      {"haveInvalidChar", method<&Label::haveInvalidChar>},
                      {"getFitText", method<&Label_getFitText>},
                  });
    // Scripts create a field with textFieldWithPlaceHolder. The two handler methods are not in
    // this table; registerUiLayerManualLabels adds them.
    registerClass(L, classSpec<e2d::TextFieldTTF, e2d::Node>("TextFieldTTF", "lua_uiLayer_TextFieldTTF_"),
                  {
                      {"textFieldWithPlaceHolder", classFn<&TextField_create>},
                      {"attachWithIME", method<&TextField_attachWithIME>},
                      {"detachWithIME", method<&TextField_detachWithIME>},
                      {"setString", method<&TextField_setString>},
                      {"getString", method<&TextField_getString>},
                      {"setPlaceHolder", method<&TextField_setPlaceHolder>},
                      {"getPlaceHolder", method<&TextField_getPlaceHolder>},
                      {"setSecureTextEntry", method<&e2d::TextFieldTTF::setSecureTextEntry>},
                      {"isSecureTextEntry", method<&e2d::TextFieldTTF::isSecureTextEntry>},
                      {"getCharCount", method<&TextField_getCharCount>},
                      // The system's additions.
                      {"setTmpText", method<&TextField_setTmpText>},
                      {"getTmpText", method<&TextField_getTmpText>},
                  });
}

// Extends the TextFieldTTF class set up by registerUiLayerLabels, so it has to run after that
// function.
void registerUiLayerManualLabels(lua_State* L) {
    // The class is found by its full Lua name, with the ui prefix that the registration above
    // leaves out. Unregistering goes straight to the engine method, since the field itself holds
    // the handle.
    addMembers(L, "ui.TextFieldTTF", "lua_uiLayer_TextFieldTTF_",
               {
                   {"registerScriptTextFieldHandler", method<&TextField_registerScriptTextFieldHandler>},
                   {"unregisterScriptTextFieldHandler", method<&e2d::TextFieldTTF::unregisterScriptTextFieldHandler>},
               });
}

}  // namespace zvb
