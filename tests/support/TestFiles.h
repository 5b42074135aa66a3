#pragma once
// Files for tests: a unique temporary folder removed at the end, and whole-file writes and
// reads of bytes and text. Every fixture that puts files on disk builds on these.
#include <string>
#include <vector>

namespace testfiles {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text);

// A unique folder under /tmp, removed with everything in it when the object goes. A test
// cannot go on without its folder, so a failure to make one stops the program.
class TempDir {
public:
    // The folder is /tmp/<prefix>_XXXXXX.
    explicit TempDir(const std::string& prefix = "zv_test");
    ~TempDir();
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
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_path;
};

// Makes the folder and every missing one above it.
bool makeDirs(const std::string& path);
// Writes the whole file, making its parent folders.
bool writeFileBytes(const std::string& path, const Bytes& bytes);
bool writeFileText(const std::string& path, const std::string& text);
// The whole file; false when it cannot be opened.
bool readFileBytes(const std::string& path, Bytes* bytes);
// The whole file as text; "<none>" when it cannot be opened.
std::string readFileText(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace testfiles
