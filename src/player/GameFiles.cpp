#include "player/GameFiles.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "storage/package/IPackage.h"
#include "storage/package/PackageFormat.h"

namespace {

// When the file cannot be opened, out keeps its old content; after a read error it holds the part
// read so far. The result has to be checked before out is used.
bool readWholeFile(const std::string& path, std::vector<char>* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Every regular file below `root`, relative to it, in name order.
void collectFiles(const std::string& root, const std::string& rel, std::vector<std::string>* out) {
    const std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes the order of the zip entries the same from run
    // to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string r = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        // stat follows links, so linked files and folders are collected like real ones. An entry
        // that cannot be examined, such as a dangling link, is left out.
        if (stat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            collectFiles(root, r, out);
        } else if (S_ISREG(st.st_mode)) {
            out->push_back(r);
        }
    }
}

// Owns one open zip for writing. Callers check isOpen before add or close; the destructor closes
// the handle on early returns, while close is the way to learn whether finishing worked.
class ZipWriter {
public:
    explicit ZipWriter(const std::string& path) : m_zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {}
    ~ZipWriter() {
        if (m_zip) zipClose(m_zip, nullptr);
    }
    bool isOpen() const { return m_zip != nullptr; }
    // A stored entry: the library reads stored entries straight from the zip.
    bool add(const std::string& name, const void* bytes, std::size_t size) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        // Method 0 and level 0 store the bytes uncompressed. The last argument asks for zip64
        // sizes once the length no longer fits the 32-bit fields.
        if (zipOpenNewFileInZip64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, size >= 0xFFFFFFFFu) !=
            ZIP_OK)
            return false;
        const char* p = static_cast<const char*>(bytes);
        while (size > 0) {
            // The library takes an unsigned length per write, so large data goes in pieces of at
            // most 1 GiB: 2.5 GiB is written as 1, 1 and 0.5. An empty file skips the loop and
            // still gets its entry.
            const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
            if (zipWriteInFileInZip(m_zip, p, piece) != ZIP_OK) {
                zipCloseFileInZip(m_zip);
                return false;
            }
            p += piece;
            size -= piece;
        }
        return zipCloseFileInZip(m_zip) == ZIP_OK;
    }
    bool close() {
        const bool ok = zipClose(m_zip, nullptr) == ZIP_OK;
        // Cleared even when closing failed, so the destructor does not close the same handle
        // again.
        m_zip = nullptr;
        return ok;
    }

private:
    zipFile m_zip;
};

}  // namespace

GameKind examineGame(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return GameKind::Missing;
    if (S_ISDIR(st.st_mode)) return GameKind::Folder;
    if (!S_ISREG(st.st_mode)) return GameKind::Unknown;
    // The kind is decided by the first four bytes, not by the file's extension; a file shorter
    // than that is Unknown.
    unsigned char sign[4] = {0, 0, 0, 0};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return GameKind::Unknown;
    const std::size_t n = std::fread(sign, 1, sizeof sign, f);
    std::fclose(f);
    if (n != sizeof sign) return GameKind::Unknown;
    const uint32_t word = zp::loadLE32(sign);
    return word == zp::kSignKapy || word == zp::kSignZpak ? GameKind::Package : GameKind::Unknown;
}

// Only puts the working directory in front: "." and ".." parts stay, and the file need not exist.
// If the working directory cannot be had, the path comes back still relative.
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

namespace {

// Reads one of the game's own files by its name in the game (as "scripts/main.lua").
bool readGameFile(const std::string& game, GameKind kind, const std::string& name, std::vector<char>* out) {
    if (kind == GameKind::Folder) return readWholeFile(game + "/" + name, out);
    zp::IPackage* package = zp::openPackage(game.c_str(), zp::kOpenReadOnly);
    if (!package) return false;
    uint32_t size = 0;
    unsigned char* bytes = package->readFileData(name.c_str(), &size, nullptr, false);
    if (bytes) out->assign(reinterpret_cast<char*>(bytes), reinterpret_cast<char*>(bytes) + size);
    std::free(bytes);
    zp::closePackage(package);
    return bytes != nullptr;
}

}  // namespace

bool writeApplicationPackage(const std::string& game, GameKind kind, const std::string& zipPath, int* fileCount,
                             std::string* error, const std::string& standIns) {
    *fileCount = 0;
    std::set<std::string> written;
    ZipWriter zip(zipPath);
    if (!zip.isOpen()) {
        *error = "cannot write the application package " + zipPath;
        return false;
    }
    if (kind == GameKind::Folder) {
        std::vector<std::string> files;
        collectFiles(game, "", &files);
        std::vector<char> bytes;
        for (const std::string& rel : files) {
            if (!readWholeFile(game + "/" + rel, &bytes)) {
                *error = "cannot read " + game + "/" + rel;
                return false;
            }
            if (!zip.add("assets/" + rel, bytes.data(), bytes.size())) {
                *error = "cannot write assets/" + rel + " into " + zipPath;
                return false;
            }
            written.insert("assets/" + rel);
            ++*fileCount;
        }
    } else if (kind == GameKind::Package) {
        zp::IPackage* package = zp::openPackage(game.c_str(), zp::kOpenReadOnly);
        if (!package) {
            *error = "cannot open the package archive " + game;
            return false;
        }
        bool ok = true;
        const uint32_t count = package->getFileCount();
        for (uint32_t i = 0; ok && i < count; ++i) {
            char name[zp::kMaxNameLength + 1];
            uint32_t flags = 0;
            // Entries without readable information, deleted ones and nameless ones are neither
            // written nor counted, so fileCount can be lower than the package's own count.
            if (!package->getFileInfoAt(i, name, sizeof name, nullptr, nullptr, &flags, nullptr) ||
                (flags & zp::kEntryDeleted) || name[0] == '\0')
                continue;
            uint32_t size = 0;
            unsigned char* bytes = package->readFileData(name, &size, nullptr, false);
            if (!bytes) {
                *error = std::string("cannot read ") + name + " from " + game;
                ok = false;
                break;
            }
            ok = zip.add(std::string("assets/") + name, bytes, size);
            written.insert(std::string("assets/") + name);
            // The buffer belongs to this loop and is released whether or not the entry could be
            // written.
            std::free(bytes);
            if (!ok) *error = std::string("cannot write assets/") + name + " into " + zipPath;
            ++*fileCount;
        }
        zp::closePackage(package);
        // Checked after closePackage, so the package is closed on failure as well.
        if (!ok) return false;
    } else {
        *error = "not a game: " + game;
        return false;
    }
    if (!standIns.empty()) {
        std::vector<std::string> files;
        collectFiles(standIns, "", &files);
        std::vector<char> bytes;
        // A stand-in is a file of the game's assets like any other: the engine's name
        // "assets/fonts/DroidSansFallback.ttf" is, to the package's file utilities, the entry
        // "assets/assets/fonts/DroidSansFallback.ttf". The game's own file always wins: one
        // it carries under the engine's name ("assets/fonts/..." in the game), or where the
        // game's folder lays it out as the package's assets ("fonts/..."), which then stands
        // under the engine's name too.
        for (const std::string& rel : files) {
            const std::string entry = "assets/" + rel;
            if (written.count(entry)) continue;
            const bool gameHasIt = written.count(rel) != 0;  // rel is "assets/<name in the game>"
            const std::string source = gameHasIt ? rel.substr(std::strlen("assets/")) : standIns + "/" + rel;
            const bool read = gameHasIt ? readGameFile(game, kind, source, &bytes) : readWholeFile(source, &bytes);
            if (!read || !zip.add(entry, bytes.data(), bytes.size())) {
                *error = "cannot add " + (gameHasIt ? game + ": " : std::string()) + source + " to " + zipPath;
                return false;
            }
        }
    }
    // Closing writes the zip's central directory, without which readers cannot find the entries,
    // so a failure here fails the whole package.
    if (!zip.close()) {
        *error = "cannot finish the application package " + zipPath;
        return false;
    }
    return true;
}
