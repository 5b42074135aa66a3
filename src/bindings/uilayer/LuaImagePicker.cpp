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

int openPhoto(lua_State* L) {
    ImagePicker* p = picker(L, "openPhoto");
    checkCount(L, "openPhoto", 0);
    p->openPhoto();
    lua_settop(L, 1);
    return 1;
}

int openCamera(lua_State* L) {
    ImagePicker* p = picker(L, "openCamera");
    checkCount(L, "openCamera", 0);
    p->openCamera();
    lua_settop(L, 1);
    return 1;
}

// setListener(function) -> the function. The picker releases the handle it held before.
int setListener(lua_State* L) {
    ImagePicker* p = picker(L, "setListener");
    checkCount(L, "setListener", 1);
    if (!lua_isfunction(L, 2)) return handWrittenArgError(L, binding("setListener").c_str(), 2, "function");
    p->setLuaListener(toluafix_ref_function(L, 2, 0));
    lua_settop(L, 2);
    return 1;
}

int removeListener(lua_State* L) {
    ImagePicker* p = picker(L, "removeListener");
    checkCount(L, "removeListener", 0);
    p->removeListener();
    lua_settop(L, 1);
    return 1;
}

int download(lua_State* L) {
    ImagePicker* p = picker(L, "download");
    checkCount(L, "download", 2);
    const std::string url = text(L, 2, "download"), path = text(L, 3, "download");
    p->download(url, path);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

int downloadFile(lua_State* L) {
    ImagePicker* p = picker(L, "downloadFile");
    checkCount(L, "downloadFile", 2);
    const std::string url = text(L, 2, "downloadFile"), path = text(L, 3, "downloadFile");
    p->downloadFile(url, path);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

// upload and save raise their own text for arguments that are not texts.
bool twoTexts(lua_State* L, std::string* a, std::string* b) {
    for (int lo = 2; lo <= 3; ++lo) {
        const int type = lua_type(L, lo);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
    }
    std::size_t n = 0;
    const char* s = lua_tolstring(L, 2, &n);
    a->assign(s, n);
    s = lua_tolstring(L, 3, &n);
    b->assign(s, n);
    return true;
}

int upload(lua_State* L) {
    ImagePicker* p = picker(L, "upload");
    checkCount(L, "upload", 2);
    std::string url, path;
    if (!twoTexts(L, &url, &path)) return bindingRaise(L, "invalid arguments in function 'lua_uiLayer_ImagePicker_upload'");
    p->upload(url, path);
    lua_settop(L, 1);
    return 1;
}

int save(lua_State* L) {
    ImagePicker* p = picker(L, "save");
    checkCount(L, "save", 2);
    std::string source, target;
    if (!twoTexts(L, &source, &target)) return bindingRaise(L, "invalid arguments in function 'lua_uiLayer_ImagePicker_save'");
    p->save(source, target);
    lua_settop(L, 1);
    return 1;
}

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
