/*
 * Wraps POSIX and stdio calls so that an empty path or a failed call comes back as false, or as 0
 * for a length. The queries use stat and see through symbolic links, while the deletes use lstat
 * and act on the link itself. No state is kept between calls.
 */
#include "platform/runtime/files/FileLayer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace rt {

namespace {

bool deleteTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    // lstat reports a link to a directory as a link, so it is unlinked here and its target is
    // never entered.
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    bool ok = true;
    while (struct dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // One failure does not stop the loop; the remaining entries are still removed, and the
        // result stays false.
        if (!deleteTree(path + "/" + name)) ok = false;
    }
    ::closedir(dir);
    return ::rmdir(path.c_str()) == 0 && ok;
}

}  // namespace

bool IsDirectoryCreated(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFileCreated(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // mkdir gives EEXIST for a plain file too, hence the directory check. errno is tested first,
    // before stat can change it.
    return errno == EEXIST && IsDirectoryCreated(path);
}

bool DeleteFileOrDirectory(const std::string& path) {
    if (path.empty()) return false;
    // "dir/" names the directory itself; lstat of it would follow a link named so.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return deleteTree(p);
}

bool DeleteFile(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool MoveFileOrDirectory(const std::string& source, const std::string& destination) {
    if (source.empty() || destination.empty()) return false;
    return std::rename(source.c_str(), destination.c_str()) == 0;
}

bool WriteBytesToFile(const void* bytes, std::size_t count, const std::string& path) {
    if (path.empty() || (!bytes && count)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = count == 0 || std::fwrite(bytes, 1, count, f) == count;
    // fclose writes out what is still buffered, so a full disk may show only here, after fwrite
    // has accepted every byte.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

int64_t GetFileLength(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace rt
