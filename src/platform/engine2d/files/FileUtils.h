#pragma once
// The 2D engine's file utilities: full-path lookup over its own search paths, whole-file
// reads, the writable path and the default resource root. As on the device, a relative path
// names a file of the application package (an entry such as "assets/ui/a.png") and an
// absolute one a file on disk. A relative search path is taken under the default resource
// root, which is empty at the start; the only search path at the start is the empty one, so
// a relative name is looked up in the package as given.
//
// The resource service's loader thread calls these, so the paths are guarded by a lock and
// the instance may be first reached from any thread.
#include <cstddef>
#include <string>
#include <vector>

namespace e2d {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // A path that does not end in '/' gets one (the empty path stays empty). `front` puts it
    // before the others.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // Stored as given: callers that want a folder pass the trailing '/'.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // The application's writable folder, ending with '/' (empty until the host sets it).
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // An absolute path that names a regular file is returned as it is; a relative name is
    // tried under each search path in order, on disk or in the application package. Empty
    // when no file is found.
    std::string fullPathForFilename(const std::string& filename) const;

    // The whole file at `fullPath` (a disk path, or an application-package name when
    // relative) in a new heap buffer (release with free), always followed by one zero byte
    // that *sizeOut does not count, so text can be parsed in place. Null, with a log line,
    // when it cannot be read; an empty file gives a buffer of just the zero.
    static unsigned char* readFileBytes(const std::string& fullPath, std::size_t* sizeOut);
    // How many files readFileBytes has opened since the count was last reset (for tests).
    static unsigned getReadCount();
    static void resetReadCount();

private:
    FileUtils();
    ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;
    struct Impl;
    Impl* m_impl;
};

}  // namespace e2d
