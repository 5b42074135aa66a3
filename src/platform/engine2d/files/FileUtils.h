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
//
// A platform variant (the Android one of the host) derives from this class and is made by
// getInstance once its factory is set; the virtual members are what it changes.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine2d/base/Data.h"

namespace e2d {

class FileUtils {
public:
    // Creates the instance on first use: the platform variant when a factory is set, else this
    // class; then runs its init.
    static FileUtils* getInstance();
    static void destroyInstance();
    // The maker of the platform variant; null goes back to this class. Takes effect at the
    // next creation (set it before the first getInstance, or destroy the instance first).
    typedef FileUtils* (*Factory)();
    static void setFactory(Factory factory);

    virtual ~FileUtils();
    virtual bool init() { return true; }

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
    virtual std::string getWritablePath() const;

    // An absolute path that names a regular file is returned as it is; a relative name is
    // tried under each search path in order, on disk or in the application package. Empty
    // when no file is found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }
    // Whether one candidate path names a file: here a regular file on disk when absolute, else
    // a file entry of the application package as given.
    virtual bool isFileExistInternal(const std::string& path) const;

    // The whole file behind a full path, as readFileBytes reads it; with `forString` the buffer
    // carries one zero byte after the data (not in its size). Empty when it cannot be read.
    virtual Data getData(const std::string& fullPath, bool forString);
    // The raw bytes of a file in a new heap block (release with free) and their count: an
    // absolute path opened with `mode`, else an application-package entry as given. Null when
    // the name or the mode is missing or the file cannot be read.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, std::size_t* size);

    // The whole file at `fullPath` (a disk path, or an application-package name when
    // relative) in a new heap buffer (release with free), always followed by one zero byte
    // that *sizeOut does not count, so text can be parsed in place. Null, with a log line,
    // when it cannot be read; an empty file gives a buffer of just the zero.
    // The instance decides how a relative name is read (readFileBytesInternal).
    static unsigned char* readFileBytes(const std::string& fullPath, std::size_t* sizeOut);
    // Whole-file reads of the 2D layer (images, also on the loader threads). The system sends
    // them through its own file layer by installing a reader, which returns a malloc'd block
    // (or null) and its size; without one, the name is looked up with fullPathForFilename and
    // read with readFileBytes. Safe from any thread.
    typedef unsigned char* (*FileDataReader)(const char* name, std::size_t* sizeOut);
    static void setFileDataReader(FileDataReader reader);
    // The whole file in a buffer that owns it; an empty buffer when it cannot be read.
    Data getDataFromFile(const std::string& filename) const;

    // How many files readFileBytes has opened since the count was last reset (for tests).
    static unsigned getReadCount();
    static void resetReadCount();

protected:
    FileUtils();
    // readFileBytes of one instance; the same contract.
    virtual unsigned char* readFileBytesInternal(const std::string& fullPath, std::size_t* sizeOut);
    // The plain reads of this class, for variants that keep them for some names.
    // A disk file opened with `mode`, whole, with a zero byte after it; null (logged) when it
    // cannot be read. A package entry as given, the same way.
    static unsigned char* readDiskFile(const std::string& path, std::size_t* sizeOut, const char* mode = "rb");
    static unsigned char* readPackageEntry(const std::string& name, std::size_t* sizeOut);

private:
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;
    struct Impl;
    Impl* m_impl;
};

}  // namespace e2d
