// "ImagePicker": the image picker, a class of the globals. Its convention differs from the
// module's: a wrong count raises its line (naming "ImagePicker:<method>"), and a wrong type
// raises tolua++'s "#ferror" argument error.
#include <string>

#include "bindings/common/BindingClass.h"
#include "bindings/common/BindingErrors.h"
#include "bindings/common/HandWrittenBinding.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "host/android/ImagePicker.h"
#include "script/registry/ToluaFix.h"

namespace zvb {

namespace {

const char* const kType = "ImagePicker";

// The count, or the raised wrong-number line.
void checkCount(lua_State* L, const char* method, int expected) {
    const int argc = lua_gettop(L) - 1;
    if (argc == expected) return;
    std::string name = std::string(kType) + ":" + method;
    lua_pushfstring(L, "%s has wrong number of arguments: %d, was expecting %d \n", name.c_str(), argc, expected);
    lua_error(L);
}

std::string binding(const char* method) { return std::string("lua_uiLayer_ImagePicker_") + method; }

ImagePicker* picker(lua_State* L, const char* method) {
    return handWrittenSelf<ImagePicker>(L, kType, binding(method).c_str());
}

// The text at lo, or tolua++'s argument error.
std::string text(lua_State* L, int lo, const char* method) {
    const int type = lua_type(L, lo);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) handWrittenArgError(L, binding(method).c_str(), lo, "string");
    std::size_t n = 0;
    const char* s = lua_tolstring(L, lo, &n);
    return std::string(s, n);
}

void classTable(lua_State* L, const char* method) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, kType, 0, &err)) bindingTypeError(L, binding(method).c_str(), &err);
}

int getInstance(lua_State* L) {
    classTable(L, "getInstance");
    checkCount(L, "getInstance", 0);
    tolua_pushusertype(L, ImagePicker::getInstance(), kType);
    return 1;
}

int destoryInstance(lua_State* L) {
    classTable(L, "destoryInstance");
    checkCount(L, "destoryInstance", 0);
    ImagePicker::destoryInstance();
    lua_settop(L, 1);
    return 1;
}

typedef void (ImagePicker::*Action)();
typedef bool (ImagePicker::*TextsCall)(const std::string&, const std::string&);

// picker:method() -> the picker.
int callAction(lua_State* L, const char* method, Action action) {
    ImagePicker* p = picker(L, method);
    checkCount(L, method, 0);
    (p->*action)();
    lua_settop(L, 1);
    return 1;
}

int openPhoto(lua_State* L) { return callAction(L, "openPhoto", &ImagePicker::openPhoto); }
int openCamera(lua_State* L) { return callAction(L, "openCamera", &ImagePicker::openCamera); }
int removeListener(lua_State* L) { return callAction(L, "removeListener", &ImagePicker::removeListener); }

// setListener(function) -> the function. The picker releases the handle it held before.
int setListener(lua_State* L) {
    ImagePicker* p = picker(L, "setListener");
    checkCount(L, "setListener", 1);
    if (!lua_isfunction(L, 2)) return handWrittenArgError(L, binding("setListener").c_str(), 2, "function");
    p->setLuaListener(toluafix_ref_function(L, 2, 0));
    lua_settop(L, 2);
    return 1;
}

// picker:method(url, path) -> path; an argument that is not a text is tolua++'s error.
int callDownload(lua_State* L, const char* method, TextsCall call) {
    ImagePicker* p = picker(L, method);
    checkCount(L, method, 2);
    const std::string url = text(L, 2, method), path = text(L, 3, method);
    (p->*call)(url, path);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

int download(lua_State* L) { return callDownload(L, "download", &ImagePicker::download); }
int downloadFile(lua_State* L) { return callDownload(L, "downloadFile", &ImagePicker::downloadFile); }

// upload and save: picker:method(a, b) -> the picker; they raise their own text for
// arguments that are not texts.
int callTransfer(lua_State* L, const char* method, TextsCall call) {
    ImagePicker* p = picker(L, method);
    checkCount(L, method, 2);
    for (int lo = 2; lo <= 3; ++lo) {
        const int type = lua_type(L, lo);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return bindingRaise(L, ("invalid arguments in function '" + binding(method) + "'").c_str());
    }
    std::size_t n = 0;
    const char* s = lua_tolstring(L, 2, &n);
    const std::string first(s, n);
    s = lua_tolstring(L, 3, &n);
    const std::string second(s, n);
    (p->*call)(first, second);
    lua_settop(L, 1);
    return 1;
}

int upload(lua_State* L) { return callTransfer(L, "upload", &ImagePicker::upload); }
int save(lua_State* L) { return callTransfer(L, "save", &ImagePicker::save); }

}  // namespace

void registerImagePicker(lua_State* L) {
    registerClass(L, {kType, kType, "", "lua_uiLayer_ImagePicker_", nullptr, nullptr},
                  {
                      {"getInstance", getInstance},
                      {"destoryInstance", destoryInstance},
                      {"openPhoto", openPhoto},
                      {"openCamera", openCamera},
                      {"setListener", setListener},
                      {"removeListener", removeListener},
                      {"download", download},
                      {"downloadFile", downloadFile},
                      {"upload", upload},
                      {"save", save},
                  });
}

}  // namespace zvb
