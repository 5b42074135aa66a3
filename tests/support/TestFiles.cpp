/*
 * Writes and reads whole files and manages a temporary folder. Both write functions go through
 * writeWhole(), which makes the parent folders first, so TempDir::write() can take a path whose
 * subfolders do not exist yet. Failures come back as return values, except that TempDir stops the
 * program when it gets no folder.
 */
#include "support/TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testfiles {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        // Going on would write the test's files somewhere that is not ours to clean.
        std::fprintf(stderr, "could not make a folder %s: %s\n", pattern.c_str(), std::strerror(errno));
        std::abort();
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // Given an error code, remove_all reports a failure there; an exception leaving a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    if (ec) std::fprintf(stderr, "could not remove %s: %s\n", m_path.c_str(), ec.message().c_str());
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::string full = file(relative);
    return writeFileText(full, bytes) ? full : std::string();
}

bool makeDirs(const std::string& path) {
    // Starting at 1 skips a leading '/': "/tmp/a" makes "/tmp", then "/tmp/a". An empty path makes
    // nothing and succeeds.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

namespace {

bool writeWhole(const std::string& path, const void* data, std::size_t size) {
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(path.substr(0, slash))) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose comes first so the file is closed even after a short write. Its result counts because
    // buffered bytes may fail to be written only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool writeFileBytes(const std::string& path, const Bytes& bytes) {
    return writeWhole(path, bytes.data(), bytes.size());
}

bool writeFileText(const std::string& path, const std::string& text) {
    return writeWhole(path, text.data(), text.size());
}

bool readFileBytes(const std::string& path, Bytes* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    bytes->clear();
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

std::string readFileText(const std::string& path) {
    Bytes bytes;
    if (!readFileBytes(path, &bytes)) return "<none>";
    return std::string(bytes.begin(), bytes.end());
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace testfiles
