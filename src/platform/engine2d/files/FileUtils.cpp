/*
 * Finds and reads files by name, where a leading slash means the disk and anything else an entry
 * of the application package. A lookup joins the name to each search path in turn, and the full
 * path it yields goes to the readers, which choose disk or package by the same slash. The one
 * instance is made on first use under s_instanceMutex; its paths have their own mutex, so they may
 * be changed from other threads.
 */
#include "platform/engine2d/files/FileUtils.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/android/ApkReader.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileBytes.h"

namespace e2d {

struct FileUtils::Impl {
    mutable std::mutex mutex;
    // The one empty path at the start makes relative names be tried directly under the default
    // root.
    std::vector<std::string> searchPaths{std::string()};
    std::string defaultRoot;
    std::string writablePath;
};

namespace {

std::mutex s_instanceMutex;
// Counts the calls of readFileBytes, failed ones included; getFileData goes past it.
std::atomic<unsigned> s_readCount{0};
FileUtils* s_fileUtils = nullptr;
// Atomic because it is set and loaded without a lock.
std::atomic<FileUtils::FileDataReader> s_fileDataReader{nullptr};
FileUtils::Factory s_factory = nullptr;

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFileAt(const std::string& path) {
    // An empty path has no first character to choose by and names no file.
    if (path.empty()) return false;
    return path[0] == '/' ? isRegularFile(path) : apkExists(path.c_str());
}

unsigned char* readPackageFile(const std::string& name, std::size_t* sizeOut) {
    std::size_t n = 0;
    // Tells an absent entry from an unreadable one, so that each gets its own log line.
    bool missing = false;
    unsigned char* buffer = readWholePackageEntry(name.c_str(), &n, &missing);
    if (sizeOut) *sizeOut = n;
    if (missing)
        log("FileUtils: no \"%s\" in the application package", name.c_str());
    else if (!buffer)
        log("FileUtils: cannot read \"%s\" from the application package", name.c_str());
    return buffer;
}

// "res" becomes "res/", so a file name can be appended directly. An empty path stays empty: a
// slash would turn it into the root of the disk.
std::string withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // The lock is held through the factory and init, and the mutex is not recursive, so neither
    // may call getInstance.
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_fileUtils) {
        s_fileUtils = s_factory ? s_factory() : new FileUtils();
        if (s_fileUtils) s_fileUtils->init();
    }
    return s_fileUtils;
}

void FileUtils::setFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Used at the next creation; an instance that already exists stays.
    s_factory = factory;
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Pointers handed out earlier are dead after this. The next getInstance builds a new instance,
    // without the paths set on this one.
    delete s_fileUtils;
    s_fileUtils = nullptr;
}

FileUtils::FileUtils() : m_impl(new Impl()) {}

FileUtils::~FileUtils() { delete m_impl; }

void FileUtils::addSearchPath(const std::string& path, bool front) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    std::string p = withSlash(path);
    if (front)
        d.searchPaths.insert(d.searchPaths.begin(), p);
    else
        d.searchPaths.push_back(p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    // An empty list leaves no path at all, not even the empty one of the start, and then no
    // relative name is found.
    d.searchPaths.clear();
    for (const std::string& p : paths) d.searchPaths.push_back(withSlash(p));
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.searchPaths;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    // Kept as given, unlike the search and writable paths, so the root must bring its own closing
    // slash.
    d.defaultRoot = path;
}

std::string FileUtils::getDefaultResourceRootPath() const {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.defaultRoot;
}

void FileUtils::setWritablePath(const std::string& path) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.writablePath = withSlash(path);
}

std::string FileUtils::getWritablePath() const {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.writablePath;
}

bool FileUtils::isFileExistInternal(const std::string& path) const { return isFileAt(path); }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (filename[0] == '/') return isFileExistInternal(filename) ? filename : std::string();
    std::vector<std::string> dirs;
    std::string root;
    {
        // The paths are copied so that the file checks below run without the lock. A change made
        // meanwhile counts from the next lookup.
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        dirs = m_impl->searchPaths;
        root = m_impl->defaultRoot;
    }
    for (const std::string& dir : dirs) {
        // The root goes before relative paths only: with root "assets/" and file "a.png", "res/"
        // gives "assets/res/a.png", while "/data/x/" gives "/data/x/a.png". The first path that
        // has the file wins, so the order of the list is the priority.
        std::string candidate = (dir.empty() || dir[0] != '/' ? root + dir : dir) + filename;
        if (isFileExistInternal(candidate)) return candidate;
    }
    return std::string();
}

unsigned char* FileUtils::readFileBytes(const std::string& fullPath, std::size_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    s_readCount.fetch_add(1);
    return getInstance()->readFileBytesInternal(fullPath, sizeOut);
}

unsigned char* FileUtils::readFileBytesInternal(const std::string& fullPath, std::size_t* sizeOut) {
    // An empty path falls through to the disk reader, which cannot open it, logs that and returns
    // null.
    if (!fullPath.empty() && fullPath[0] != '/') return readPackageEntry(fullPath, sizeOut);
    return readDiskFile(fullPath, sizeOut);
}

unsigned char* FileUtils::readPackageEntry(const std::string& name, std::size_t* sizeOut) {
    return readPackageFile(name, sizeOut);
}

unsigned char* FileUtils::readDiskFile(const std::string& fullPath, std::size_t* sizeOut, const char* mode) {
    std::size_t n = 0;
    bool unopened = false;
    unsigned char* buffer = readWholeDiskFile(fullPath.c_str(), mode, &n, &unopened);
    if (sizeOut) *sizeOut = n;
    // errno still holds fopen's reason here; a call put in between could overwrite it.
    if (unopened)
        log("FileUtils: cannot open \"%s\" (%s)", fullPath.c_str(), std::strerror(errno));
    else if (!buffer)
        log("FileUtils: cannot read \"%s\"", fullPath.c_str());
    return buffer;
}

void FileUtils::setFileDataReader(FileDataReader reader) { s_fileDataReader.store(reader); }

Data FileUtils::getDataFromFile(const std::string& filename) const {
    Data data;
    if (filename.empty()) return data;
    std::size_t size = 0;
    unsigned char* bytes = nullptr;
    // Loaded once into a local, so a reader cleared by another thread cannot turn null between the
    // test and the call. An installed reader gets the name as given and replaces both the search
    // and the read.
    if (FileDataReader reader = s_fileDataReader.load()) {
        bytes = reader(filename.c_str(), &size);
    } else {
        std::string fullPath = fullPathForFilename(filename);
        // A name that is not found gives empty data without a read, a count or a log line from
        // here.
        if (!fullPath.empty()) bytes = readFileBytes(fullPath, &size);
    }
    if (bytes) data.fastSet(bytes, size);
    return data;
}

Data FileUtils::getData(const std::string& fullPath, bool forString) {
    Data data;
    std::size_t size = 0;
    // No search is made: a path without a leading slash is taken as the name of a package entry.
    unsigned char* bytes = readFileBytes(fullPath, &size);
    // The buffer always ends in a zero byte, so the text form needs nothing more.
    if (bytes) data.fastSet(bytes, size, forString ? size + 1 : size);
    return data;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, std::size_t* size) {
    if (size) *size = 0;
    // A missing or empty mode is refused for package names too, although only the disk reader uses
    // it.
    if (filename.empty() || !mode || !*mode) return nullptr;
    // The name is used as it stands, without the search paths.
    if (filename[0] != '/') return readPackageEntry(filename, size);
    return readDiskFile(filename, size, mode);
}

unsigned FileUtils::getReadCount() { return s_readCount.load(); }

void FileUtils::resetReadCount() { s_readCount.store(0); }

}  // namespace e2d
