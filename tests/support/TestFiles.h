#pragma once
// Files for tests and benchmarks: a unique temporary folder removed at the end, and
// whole-file writes and reads of bytes and text. Every fixture that puts files on disk builds
// on these. Header-only, so the benchmarks (which do not link the test support library) share
// it too.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testfiles {

using Bytes = std::vector<unsigned char>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Makes the folder and every missing one above it.
inline bool makeDirs(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

namespace detail {

inline bool writeWhole(const std::string& path, const void* data, std::size_t size) {
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(path.substr(0, slash))) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace detail

// Writes the whole file, making its parent folders.
inline bool writeFileBytes(const std::string& path, const Bytes& bytes) {
    return detail::writeWhole(path, bytes.data(), bytes.size());
}

inline bool writeFileText(const std::string& path, const std::string& text) {
    return detail::writeWhole(path, text.data(), text.size());
}

// The whole file; false when it cannot be opened.
inline bool readFileBytes(const std::string& path, Bytes* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// The whole file as text; "<none>" when it cannot be opened.
inline std::string readFileText(const std::string& path) {
    Bytes bytes;
    if (!readFileBytes(path, &bytes)) return "<none>";
    return std::string(bytes.begin(), bytes.end());
}

inline bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// A unique folder under /tmp, removed with everything in it when the object goes. A test
// cannot go on without its folder, so a failure to make one stops the program.
class TempDir {
public:
    // The folder is /tmp/<prefix>_XXXXXX.
    explicit TempDir(const std::string& prefix = "zv_test") {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            // Going on would write the files somewhere that is not ours to clean.
            std::fprintf(stderr, "could not make a folder %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::abort();
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        if (ec) std::fprintf(stderr, "could not remove %s: %s\n", m_path.c_str(), ec.message().c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, without a trailing '/'.
    const std::string& path() const { return m_path; }
    // The same with a trailing '/', the form mount and search paths name folders in.
    std::string pathWithSlash() const { return m_path + "/"; }
    // path()/relative.
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }
    std::string operator/(const std::string& relative) const { return file(relative); }
    // Writes `bytes` to path()/relative (making the folders on the way); returns the full
    // path, "" when the file could not be written.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::string full = file(relative);
        return writeFileText(full, bytes) ? full : std::string();
    }

private:
    std::string m_path;
};

}  // namespace testfiles
