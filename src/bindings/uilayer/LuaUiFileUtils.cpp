// ui.FileUtils: the 2D engine's file utilities and the system's file operations.
#include <cstdlib>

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

// Binds file access to Lua as one FileUtils class that fronts two sets of functions. Name lookup,
// search paths and the writable path go to the 2D engine's object, while directory, move, write
// and unzip operations go to static functions of UiFileUtils and leave the object unused. Reading
// crosses both: readFile takes either the engine's lookup or the file system directly, depending
// on a flag. File contents travel as Lua strings with an explicit length, so binary data passes
// through whole.
FileUtils* FileUtils_getInstance() { return FileUtils::getInstance(); }
std::string FileUtils_fullPathForFilename(FileUtils* f, std::string name) { return f->fullPathForFilename(name); }
bool FileUtils_isFileExist(FileUtils* f, std::string name) { return f->isFileExist(name); }
// Leaves the position to the engine's default; the form below lets the script choose it with a
// boolean.
void FileUtils_addSearchPath1(FileUtils* f, std::string path) { f->addSearchPath(path); }
void FileUtils_addSearchPath2(FileUtils* f, std::string path, bool front) { f->addSearchPath(path, front); }
std::string FileUtils_getWritablePath(FileUtils* f) { return f->getWritablePath(); }
void FileUtils_setWritablePath(FileUtils* f, std::string path) { f->setWritablePath(path); }
std::string FileUtils_getStringFromFile(FileUtils* f, std::string name) {
    e2d::Data data = f->getDataFromFile(name);
    // A file that cannot be read gives an empty string, so the script cannot tell it from a file
    // with no text; readFile returns nil instead. The explicit length keeps zero bytes inside the
    // content, where a plain C string would stop at the first one.
    return data.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

// setSearchPaths(table of texts); a value that is not a text returns nothing.
void FileUtils_setSearchPaths(FileUtils* f, std::vector<std::string> paths) { f->setSearchPaths(paths); }

// The object is needed for the Lua method call but not used: the path goes to UiFileUtils as
// given, without a lookup in the search paths. The same holds for the remove and move functions
// below.
bool FileUtils_createDirectory(FileUtils*, std::string path) { return UiFileUtils::createDirectory(path); }
bool FileUtils_removeDirectory(FileUtils*, std::string path) { return UiFileUtils::removeDirectory(path); }
bool FileUtils_removeFile(FileUtils*, std::string path) { return UiFileUtils::removeFile(path.c_str()); }
bool FileUtils_moveFile(FileUtils*, std::string from, std::string to) {
    return UiFileUtils::moveFileOrDirectory(from, to);
}
// The script's ui.Data object is passed by pointer, so UiFileUtils works on the very buffer the
// script holds and not on a copy.
bool FileUtils_setDataFromFile(FileUtils*, e2d::Data* data, std::string name) {
    return UiFileUtils::setDataFromFile(data, name.c_str());
}
// Returned as a double because a Lua number is one: lengths above 2147483647 stay correct, where
// an int would overflow, and whole numbers are exact up to 2 to the power 53.
double FileUtils_getFileLength(FileUtils*, std::string path, bool inPackage) {
    return static_cast<double>(UiFileUtils::getFileLength(path, inPackage));
}
// The integer result goes to the script unchanged, so it must not be read as a boolean: in Lua 0
// counts as true. No third argument is offered to scripts; it is fixed to null.
int FileUtils_unzipFile(FileUtils*, std::string zip, std::string target) {
    return UiFileUtils::unzip(zip.c_str(), target.c_str(), nullptr);
}
void FileUtils_setDefaultResourceDirectory(FileUtils*, std::string dir) { UiFileUtils::setDefaultResourceDirectory(dir); }
std::string FileUtils_getDefaultResourceDirectory(FileUtils*) { return UiFileUtils::getDefaultResourceDirectory(); }
std::string FileUtils_browseFileName(FileUtils*) { return UiFileUtils::browseFileName(); }
std::string FileUtils_getExternalStoragePath(FileUtils*) {
    FileUtilsAndroid* android = FileUtilsAndroid::getInstance();
    // Without an Android instance the result is an empty string, so a script should check for that
    // before building a path from it.
    return android ? android->getExternalStoragePath() : std::string();
}

// The count line names 1, the count of the binding it was written from, not the two taken.
bool FileUtils_WriteBytesToFile(FileUtils*, Bytes bytes, std::string path) {
    // The size comes from the Lua string itself, so the whole string is written, zero bytes
    // included.
    return UiFileUtils::writeBytesToFile(bytes.data, bytes.size, path);
}

// writeDataToFile(text, count, path): at most the text's bytes are written, so a count beyond
// the string never reads past it; a negative count is refused (false). The count line names 2.
bool FileUtils_writeDataToFile(FileUtils*, Bytes bytes, int count, const char* path) {
    // Must come before the cast below: -1 as an unsigned size would be huge, the minimum would
    // then pick the string's length, and the whole string would be written instead of nothing.
    if (count < 0) return false;
    // The smaller of the two sizes. With a string of 10 bytes, a count of 4 writes 4 bytes and a
    // count of 50 writes 10.
    const std::size_t n = static_cast<std::size_t>(count) < bytes.size ? static_cast<std::size_t>(count) : bytes.size;
    return UiFileUtils::writeDataToFile(bytes.data, n, path);
}

// readFile(path, flag, fromFileSystem) -> the bytes, or nil when the file cannot be read. The
// count line names 1.
std::optional<std::string> FileUtils_readFile(FileUtils* f, std::string path, bool flag, bool fromFileSystem) {
    // Stays empty when the name below cannot be resolved, and the null check then turns that into
    // nil.
    e2d::Data data;
    if (fromFileSystem) {
        // Here the path is used as given; the other branch resolves it through the search paths
        // first.
        data = UiFileUtils::getFileDataFromFileSytem(path.c_str(), flag);
    } else {
        const std::string full = f->fullPathForFilename(path);
        // An empty full path means the lookup found nothing, so no read is attempted.
        if (!full.empty()) data = f->getData(full, flag);
    }
    if (data.isNull()) return std::nullopt;
    // Copies the bytes out before data goes out of scope and takes its buffer with it.
    return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

}  // namespace

// The last template argument on three entries is the count named in the wrong-argument message,
// not the number of arguments taken, so changing it alters the message and not the call.
void registerUiLayerFileUtils(lua_State* L) {
    // There is no constructor entry; scripts reach the object through getInstance.
    registerClass(L, classSpec<e2d::FileUtils>("FileUtils", "lua_uiLayer_FileUtils_", nullptr, false),
                  {
                      {"getInstance", classFn<&FileUtils_getInstance>},
                      {"fullPathForFilename", method<&FileUtils_fullPathForFilename>},
                      {"isFileExist", method<&FileUtils_isFileExist>},
                      {"addSearchPath", methodByArity<2, &FileUtils_addSearchPath1, &FileUtils_addSearchPath2>},
                      {"getSearchPaths", method<&FileUtils::getSearchPaths>},
                      {"setSearchPaths", method<&FileUtils_setSearchPaths>},
                      {"getWritablePath", method<&FileUtils_getWritablePath>},
                      {"setWritablePath", method<&FileUtils_setWritablePath>},
                      {"getStringFromFile", method<&FileUtils_getStringFromFile>},
                      // The system's additions.
                      {"createDirectory", method<&FileUtils_createDirectory>},
                      {"removeDirectory", method<&FileUtils_removeDirectory>},
                      {"removeFile", method<&FileUtils_removeFile>},
                      {"moveFile", method<&FileUtils_moveFile>},
                      {"WriteBytesToFile", method<&FileUtils_WriteBytesToFile, 1>},
                      {"writeDataToFile", method<&FileUtils_writeDataToFile, 2>},
                      {"setDataFromFile", method<&FileUtils_setDataFromFile>},
                      {"getFileLength", method<&FileUtils_getFileLength>},
                      {"unzipFile", method<&FileUtils_unzipFile>},
                      {"setDefaultResourceDirectory", method<&FileUtils_setDefaultResourceDirectory>},
                      {"getDefaultResourceDirectory", method<&FileUtils_getDefaultResourceDirectory>},
                      {"browseFileName", method<&FileUtils_browseFileName>},
                      {"getExternalStoragePath", method<&FileUtils_getExternalStoragePath>},
                      {"readFile", method<&FileUtils_readFile, 1>},
                  });
}

}  // namespace zvb
