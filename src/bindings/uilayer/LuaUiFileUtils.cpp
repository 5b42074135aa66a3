// ui.FileUtils: the 2D engine's file utilities and the system's file operations.
#include <cstdlib>
#include <typeinfo>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "host/android/FileUtilsAndroid.h"
#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/files/FileUtils.h"
#include "storage/fileutils/UiFileUtils.h"

namespace zvb {

namespace {

using e2d::FileUtils;

FileUtils* FileUtils_getInstance() { return FileUtils::getInstance(); }
std::string FileUtils_fullPathForFilename(FileUtils* f, std::string name) { return f->fullPathForFilename(name); }
bool FileUtils_isFileExist(FileUtils* f, std::string name) { return f->isFileExist(name); }
void FileUtils_addSearchPath1(FileUtils* f, std::string path) { f->addSearchPath(path); }
void FileUtils_addSearchPath2(FileUtils* f, std::string path, bool front) { f->addSearchPath(path, front); }
std::string FileUtils_getWritablePath(FileUtils* f) { return f->getWritablePath(); }
void FileUtils_setWritablePath(FileUtils* f, std::string path) { f->setWritablePath(path); }
std::string FileUtils_getStringFromFile(FileUtils* f, std::string name) {
    e2d::Data data = f->getDataFromFile(name);
    return data.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

int FileUtils_getSearchPaths(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    auto* f = detail::checkSelf<FileUtils>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        logWrongArgs(info->method, argc, 0);
        return bindingFerror(L, info->binding);
    }
    std::vector<std::string> paths = f->getSearchPaths();
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        lua_pushlstring(L, paths[i].data(), paths[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// setSearchPaths(table of texts); a value that is not a text returns nothing.
int FileUtils_setSearchPaths(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    auto* f = detail::checkSelf<FileUtils>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        logWrongArgs(info->method, argc, 1);
        return bindingFerror(L, info->binding);
    }
    if (!lua_istable(L, 2)) {
        luaval_to_native_err(L, "table", 2, info->binding);
        return 0;
    }
    std::vector<std::string> paths;
    const int n = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        std::string path;
        const bool ok = luaval_to_std_string(L, lua_gettop(L), &path, info->binding);
        lua_pop(L, 1);
        if (!ok) return 0;
        paths.push_back(path);
    }
    f->setSearchPaths(paths);
    return 0;
}

bool FileUtils_createDirectory(FileUtils*, std::string path) { return UiFileUtils::createDirectory(path); }
bool FileUtils_removeDirectory(FileUtils*, std::string path) { return UiFileUtils::removeDirectory(path); }
bool FileUtils_removeFile(FileUtils*, std::string path) { return UiFileUtils::removeFile(path.c_str()); }
bool FileUtils_moveFile(FileUtils*, std::string from, std::string to) {
    return UiFileUtils::moveFileOrDirectory(from, to);
}
bool FileUtils_setDataFromFile(FileUtils*, e2d::Data* data, std::string name) {
    return UiFileUtils::setDataFromFile(data, name.c_str());
}
double FileUtils_getFileLength(FileUtils*, std::string path, bool inPackage) {
    return static_cast<double>(UiFileUtils::getFileLength(path, inPackage));
}
int FileUtils_unzipFile(FileUtils*, std::string zip, std::string target) {
    return UiFileUtils::unzip(zip.c_str(), target.c_str(), nullptr);
}
void FileUtils_setDefaultResourceDirectory(FileUtils*, std::string dir) { UiFileUtils::setDefaultResourceDirectory(dir); }
std::string FileUtils_getDefaultResourceDirectory(FileUtils*) { return UiFileUtils::getDefaultResourceDirectory(); }
std::string FileUtils_browseFileName(FileUtils*) { return UiFileUtils::browseFileName(); }
std::string FileUtils_getExternalStoragePath(FileUtils*) {
    FileUtilsAndroid* android = FileUtilsAndroid::getInstance();
    return android ? android->getExternalStoragePath() : std::string();
}

// The count line names the expected count of the original binding (1), not the two taken.
int FileUtils_WriteBytesToFile(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    detail::checkSelf<FileUtils>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        logWrongArgs(info->method, argc, 1);
        return bindingFerror(L, info->binding);
    }
    const char* bytes = nullptr;
    std::size_t length = 0;
    std::string path;
    if (!luaval_to_text(L, 2, &bytes, info->binding, &length) ||
        !luaval_to_std_string(L, 3, &path, info->binding))
        return 0;
    lua_pushboolean(L, UiFileUtils::writeBytesToFile(bytes, length, path));
    return 1;
}

// writeDataToFile(text, count, path): at most the text's bytes are written, so a count beyond
// the string never reads past it; a negative count is refused (false).
int FileUtils_writeDataToFile(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    detail::checkSelf<FileUtils>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        logWrongArgs(info->method, argc, 2);
        return bindingFerror(L, info->binding);
    }
    const char* bytes = nullptr;
    std::size_t length = 0;
    int count = 0;
    const char* path = nullptr;
    if (!luaval_to_text(L, 2, &bytes, info->binding, &length) ||
        !luaval_to_int32(L, 3, &count, info->binding) ||
        !luaval_to_text(L, 4, &path, info->binding))
        return 0;
    if (count < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    const std::size_t n = static_cast<std::size_t>(count) < length ? static_cast<std::size_t>(count) : length;
    lua_pushboolean(L, UiFileUtils::writeDataToFile(bytes, n, path));
    return 1;
}

// readFile(path, flag, fromFileSystem) -> the bytes, or nil when the file cannot be read.
int FileUtils_readFile(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    auto* f = detail::checkSelf<FileUtils>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        logWrongArgs(info->method, argc, 1);
        return bindingFerror(L, info->binding);
    }
    std::string path;
    bool flag = false, fromFileSystem = false;
    if (!luaval_to_std_string(L, 2, &path, info->binding) || !luaval_to_boolean_or_nil(L, 3, &flag, info->binding) ||
        !luaval_to_boolean_or_nil(L, 4, &fromFileSystem, info->binding))
        return 0;
    e2d::Data data;
    if (fromFileSystem) {
        data = UiFileUtils::getFileDataFromFileSytem(path.c_str(), flag);
    } else {
        const std::string full = f->fullPathForFilename(path);
        if (!full.empty()) data = f->getData(full, flag);
    }
    if (data.isNull()) {
        lua_pushnil(L);
    } else {
        lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    }
    return 1;
}

}  // namespace

void registerUiLayerFileUtils(lua_State* L) {
    registerClass(L, {"FileUtils", "ui.FileUtils", "", "lua_uiLayer_FileUtils_", nullptr, nullptr},
                  {
                      {"getInstance", classFn<&FileUtils_getInstance>},
                      {"fullPathForFilename", method<&FileUtils_fullPathForFilename>},
                      {"isFileExist", method<&FileUtils_isFileExist>},
                      {"addSearchPath", methodByArity<2, &FileUtils_addSearchPath1, &FileUtils_addSearchPath2>},
                      {"getSearchPaths", FileUtils_getSearchPaths},
                      {"setSearchPaths", FileUtils_setSearchPaths},
                      {"getWritablePath", method<&FileUtils_getWritablePath>},
                      {"setWritablePath", method<&FileUtils_setWritablePath>},
                      {"getStringFromFile", method<&FileUtils_getStringFromFile>},
                      // The system's additions.
                      {"createDirectory", method<&FileUtils_createDirectory>},
                      {"removeDirectory", method<&FileUtils_removeDirectory>},
                      {"removeFile", method<&FileUtils_removeFile>},
                      {"moveFile", method<&FileUtils_moveFile>},
                      {"WriteBytesToFile", FileUtils_WriteBytesToFile},
                      {"writeDataToFile", FileUtils_writeDataToFile},
                      {"setDataFromFile", method<&FileUtils_setDataFromFile>},
                      {"getFileLength", method<&FileUtils_getFileLength>},
                      {"unzipFile", method<&FileUtils_unzipFile>},
                      {"setDefaultResourceDirectory", method<&FileUtils_setDefaultResourceDirectory>},
                      {"getDefaultResourceDirectory", method<&FileUtils_getDefaultResourceDirectory>},
                      {"browseFileName", method<&FileUtils_browseFileName>},
                      {"getExternalStoragePath", method<&FileUtils_getExternalStoragePath>},
                      {"readFile", FileUtils_readFile},
                  });
}

}  // namespace zvb
