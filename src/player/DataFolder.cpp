/*
 * Names, finds and prepares the folder that holds a game's writable data between runs. The name
 * from gameDataName is meant for defaultDataFolder, which only builds a path; prepareDataFolder
 * then makes the folders on disk. In a folder that is not empty, the marker file is what entitles
 * a fresh start to delete data.
 */
#include "player/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

const char kDataFolderMarker[] = ".zorv_player_data";

namespace {

const char* const kSubfolders[] = {"files", "external", "cache"};

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow links, so a dangling link counts as existing and prepareDataFolder refuses
// it as no folder.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// mkdir -p: every missing part of the path, each private to the user.
bool makeFolders(const std::string& path, std::string* error) {
    // Starts at 1 so the root slash is no part of its own: "/a/b" tries "/a", then "/a/b".
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (isDirectory(part)) continue;
        // Another process may make the folder between the check and mkdir; that counts as success.
        if (mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(part))) {
            *error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool isEmptyFolder(const std::string& path) {
    DIR* d = opendir(path.c_str());
    // A folder that cannot be listed counts as not empty, so a fresh start refuses it unless the
    // marker is found.
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(d);
    return empty;
}

bool writeMarker(const std::string& folder, std::string* error) {
    const std::string path = folder + "/" + kDataFolderMarker;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fputs("A game's data kept by zorv_player across runs (files, external, cache).\n", f);
    return std::fclose(f) == 0;
}

}  // namespace

void removeTree(const std::string& path) {
    struct stat st;
    // lstat sees a link itself, so a link to a folder goes to unlink below and its target stays
    // untouched. For a missing path there is nothing to do.
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") removeTree(path + "/" + name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::string gameDataName(const std::string& gamePath, GameKind kind) {
    std::string path = gamePath;
    char resolved[4096];
    // With links and ".." resolved, different spellings of one game's path share a data folder; a
    // path that does not resolve is used as given.
    if (realpath(gamePath.c_str(), resolved)) path = resolved;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (kind == GameKind::Package) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    // Works byte by byte: the package "/games/My Game.v2.zip" has lost ".zip" by now and becomes
    // "My_Game.v2", while a two-byte UTF-8 letter becomes two underscores.
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) c = '_';
    }
    if (!name.empty() && name[0] == '.') name[0] = '_';
    return name.empty() ? "game" : name;
}

bool defaultDataFolder(const std::string& name, std::string* folder, std::string* error) {
    std::string home;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        home = xdg;
    } else {
        const char* user = std::getenv("HOME");
        if (!user || user[0] != '/') {
            *error = "no data folder for the game: neither XDG_DATA_HOME nor HOME is an absolute path (use --data DIR)";
            return false;
        }
        home = std::string(user) + "/.local/share";
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    *folder = home + "/zorv_player/" + name;
    return true;
}

bool prepareDataFolder(const std::string& folder, bool fresh, std::string* error) {
    if (folder.empty()) {
        *error = "no data folder given";
        return false;
    }
    const bool existed = exists(folder);
    if (existed && !isDirectory(folder)) {
        *error = "the data folder " + folder + " is not a folder";
        return false;
    }
    // Marker and emptiness are read before anything is made or removed, since the steps below
    // change what is in the folder.
    const bool marked = exists(folder + "/" + kDataFolderMarker);
    const bool empty = !existed || isEmptyFolder(folder);
    if (fresh && !marked && !empty) {
        *error = "--fresh: " + folder + " holds files but is no data folder of the player (it has no " +
                 kDataFolderMarker + "); nothing was removed";
        return false;
    }
    if (!makeFolders(folder, error)) return false;
    if (fresh) {
        for (const char* sub : kSubfolders) removeTree(folder + "/" + sub);
    }
    // A folder that already held files but no marker is used yet not marked, so --fresh keeps
    // refusing it.
    if (!marked && empty && !writeMarker(folder, error)) return false;
    for (const char* sub : kSubfolders) {
        if (!makeFolders(folder + "/" + sub, error)) return false;
    }
    return true;
}
