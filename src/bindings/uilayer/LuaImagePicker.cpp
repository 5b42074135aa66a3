// "ImagePicker": the image picker, a class of the globals. Its convention differs from the
// module's: a wrong count raises its line (naming "ImagePicker:<method>"), and a wrong type
// raises tolua++'s "#ferror" argument error.
#include <string>

#include "bindings/common/BindingErrors.h"
#include "bindings/common/HandWrittenBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "host/android/ImagePicker.h"
#include "script/registry/ToluaFix.h"

namespace zvb {

namespace {

// The count, or the raised wrong-number line.
void checkCount(lua_State* L, const BindingInfo* info, int expected) {
    const int argc = lua_gettop(L) - 1;
    if (argc != expected) raiseWrongArgs(L, (std::string(info->type) + ":" + info->method).c_str(), argc, expected);
}

ImagePicker* picker(lua_State* L, const BindingInfo* info) {
    return handWrittenSelf<ImagePicker>(L, info->type, info->binding);
}

// The text at lo, or tolua++'s argument error.
std::string text(lua_State* L, int lo, const BindingInfo* info) {
    const int type = lua_type(L, lo);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) handWrittenArgError(L, info->binding, lo, "string");
    std::size_t n = 0;
    const char* s = lua_tolstring(L, lo, &n);
    return std::string(s, n);
}

int getInstance(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    handWrittenClass(L, info);
    checkCount(L, info, 0);
    tolua_pushusertype(L, ImagePicker::getInstance(), info->type);
    return 1;
}

int destoryInstance(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    handWrittenClass(L, info);
    checkCount(L, info, 0);
    ImagePicker::destoryInstance();
    lua_settop(L, 1);
    return 1;
}

// picker:method() -> the picker.
template <auto Action>
int callAction(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    ImagePicker* p = picker(L, info);
    checkCount(L, info, 0);
    (p->*Action)();
    lua_settop(L, 1);
    return 1;
}

// setListener(function) -> the function. The picker releases the handle it held before.
int setListener(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    ImagePicker* p = picker(L, info);
    checkCount(L, info, 1);
    if (!lua_isfunction(L, 2)) return handWrittenArgError(L, info->binding, 2, "function");
    p->setLuaListener(toluafix_ref_function(L, 2, 0));
    lua_settop(L, 2);
    return 1;
}

// picker:method(url, path) -> path; an argument that is not a text is tolua++'s error.
template <auto Call>
int callDownload(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    ImagePicker* p = picker(L, info);
    checkCount(L, info, 2);
    const std::string url = text(L, 2, info), path = text(L, 3, info);
    (p->*Call)(url, path);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

// upload and save: picker:method(a, b) -> the picker; they raise their own text for
// arguments that are not texts.
template <auto Call>
int callTransfer(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    ImagePicker* p = picker(L, info);
    checkCount(L, info, 2);
    for (int lo = 2; lo <= 3; ++lo) {
        const int type = lua_type(L, lo);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return bindingRaise(L, (std::string("invalid arguments in function '") + info->binding + "'").c_str());
    }
    std::size_t n = 0;
    const char* s = lua_tolstring(L, 2, &n);
    const std::string first(s, n);
    s = lua_tolstring(L, 3, &n);
    const std::string second(s, n);
    (p->*Call)(first, second);
    lua_settop(L, 1);
    return 1;
}

}  // namespace

void registerImagePicker(lua_State* L) {
    registerClass(L, classSpec<ImagePicker>(LuaType<ImagePicker>::name, "lua_uiLayer_ImagePicker_", nullptr, false),
                  {
                      {"getInstance", getInstance, nullptr, "class () -> ImagePicker"},
                      {"destoryInstance", destoryInstance, nullptr, "class () -> the class table"},
                      {"openPhoto", callAction<&ImagePicker::openPhoto>, nullptr, "method () -> the picker"},
                      {"openCamera", callAction<&ImagePicker::openCamera>, nullptr, "method () -> the picker"},
                      {"setListener", setListener, nullptr, "method (listener: function) -> the listener"},
                      {"removeListener", callAction<&ImagePicker::removeListener>, nullptr, "method () -> the picker"},
                      {"download", callDownload<&ImagePicker::download>, nullptr, "method (url: string, name: string) -> name"},
                      {"downloadFile", callDownload<&ImagePicker::downloadFile>, nullptr,
                       "method (url: string, path: string) -> path"},
                      {"upload", callTransfer<&ImagePicker::upload>, nullptr, "method (url: string, path: string) -> the picker"},
                      {"save", callTransfer<&ImagePicker::save>, nullptr, "method (source: string, name: string) -> the picker"},
                  });
}

}  // namespace zvb
