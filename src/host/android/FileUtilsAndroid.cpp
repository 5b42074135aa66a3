/*
 * Serves the engine's file requests from two places, chosen by the first character of the name: a
 * leading '/' means the disk, anything else the application package. Whole reads, sizes and copies
 * go through the package reader with "assets/" put in front, while getFileData uses the Java
 * side's asset manager and so needs setassetmanager to have run first. Blocks from the raw reads
 * belong to the caller; getData hands its block to the Data it returns. Paths from the player
 * layer are kept once they are non-empty.
 */
#include "host/android/FileUtilsAndroid.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/android/PlayerLayerHelpers.h"
#include "platform/android/ApkReader.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileBytes.h"

namespace {

const char kAssets[] = "assets/";

// Atomic because the Java side stores it while another thread may be reading a file.
std::atomic<AAssetManager*> s_assetManager{nullptr};

std::string packageName(const std::string& name) { return kAssets + name; }

// Opening the file also proves that it can be read, which stat alone would not. The type check is
// still needed because fopen with "rb" can succeed on a directory.
bool isReadableFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    std::fclose(f);
    return regular;
}

// The whole package entry with one zero byte after it; null with *missing unset when the
// entry exists but gave no bytes.
unsigned char* readEntry(const std::string& entry, std::size_t* size, bool* missing) {
    unsigned char* buffer = e2d::readWholePackageEntry(entry.c_str(), size, missing);
    if (buffer && *size == 0) {
        std::free(buffer);
        buffer = nullptr;
    }
    return buffer;
}

// The whole disk file opened with `mode`, with one zero byte after it; null when it cannot be
// opened or read (the callers write their own log lines).
unsigned char* readDisk(const std::string& path, const char* mode, std::size_t* size) {
    return e2d::readWholeDiskFile(path.c_str(), mode, size);
}

// Anything at the path counts, even a directory or a file that cannot be read, unlike
// isReadableFile.
bool targetExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void FileUtilsAndroid::install() {
    // The old instance goes first, since the factory is only used when the next getInstance has to
    // create one.
    e2d::FileUtils::destroyInstance();
    e2d::FileUtils::setFactory(&FileUtilsAndroid::create);
}

void FileUtilsAndroid::uninstall() {
    e2d::FileUtils::destroyInstance();
    e2d::FileUtils::setFactory(nullptr);
}

e2d::FileUtils* FileUtilsAndroid::create() { return new FileUtilsAndroid(); }

FileUtilsAndroid* FileUtilsAndroid::getInstance() {
    // The cast gives null while the plain variant is the current instance.
    return dynamic_cast<FileUtilsAndroid*>(e2d::FileUtils::getInstance());
}

bool FileUtilsAndroid::init() {
    // Relative names are looked up as given: no resource root, the one empty search path.
    setDefaultResourceRootPath(std::string());
    setSearchPaths({std::string()});
    return true;
}

bool FileUtilsAndroid::isFileExistInternal(const std::string& path) const {
    if (path.empty()) return false;
    if (path[0] == '/') return isReadableFile(path);
    return apkExists(packageName(path).c_str());
}

e2d::Data FileUtilsAndroid::getData(const std::string& filename, bool forString) {
    e2d::Data data;
    if (filename.empty()) return data;
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (filename[0] == '/') {
        bytes = readDisk(filename, "rb", &size);
    } else {
        std::string entry = packageName(filename);
        bool missing = false;
        bytes = readEntry(entry, &size, &missing);
        if (missing) {
            e2d::log("getData asset is nullptr : %s", entry.c_str());
            return data;
        }
    }
    // An empty file counts as a failure here, whereas readFileBytesInternal returns a lone
    // terminator for an empty entry. A block with no data bytes still has to be freed, and free
    // accepts null.
    if (!bytes || size == 0) {
        std::free(bytes);
        e2d::log("Get data from file( %s ) failed!", filename.c_str());
        return data;
    }
    // Both reads leave a zero byte after the data, which the text form keeps.
    data.fastSet(bytes, size, forString ? size + 1 : size);
    return data;
}

unsigned char* FileUtilsAndroid::getFileData(const std::string& filename, const char* mode, std::size_t* size) {
    // Cleared before any check, so each failing path leaves the caller a size of 0.
    if (size) *size = 0;
    if (filename.empty() || !mode || !*mode) return nullptr;
    if (filename[0] == '/') {
        std::size_t n = 0;
        unsigned char* bytes = readDisk(filename, mode, &n);
        if (size) *size = n;
        return bytes;
    }
    AAssetManager* manager = s_assetManager.load();
    if (!manager) {
        e2d::log("... FileUtilsAndroid::assetmanager is nullptr");
        return nullptr;
    }
    // No "assets/" prefix here: the asset manager's names are already relative to that directory.
    AAsset* asset = AAssetManager_open(manager, filename.c_str(), AASSET_MODE_UNKNOWN);
    if (!asset) return nullptr;
    int64_t length = AAsset_getLength64(asset);
    unsigned char* buffer = nullptr;
    // A 64-bit length may not fit size_t on a 32-bit device, so it is checked before the cast.
    if (length >= 0 && static_cast<uint64_t>(length) < SIZE_MAX) {
        std::size_t n = static_cast<std::size_t>(length);
        // malloc(0) may return null, which would look like a failure, so an empty asset gets one
        // byte. No terminator is added on this branch; callers must go by the size.
        buffer = static_cast<unsigned char*>(std::malloc(n ? n : 1));
        std::size_t got = 0;
        while (buffer && got < n) {
            int r = AAsset_read(asset, buffer + got, n - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        // A read that stopped early is dropped whole, so the caller gets the complete asset or
        // null.
        if (buffer && got == n) {
            if (size) *size = n;
        } else {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    AAsset_close(asset);
    return buffer;
}

unsigned char* FileUtilsAndroid::readFileBytesInternal(const std::string& fullPath, std::size_t* sizeOut) {
    if (fullPath.empty() || fullPath[0] == '/') return readDiskFile(fullPath, sizeOut);
    // A relative full path is what fullPathForFilename found under "assets/".
    std::size_t size = 0;
    bool missing = false;
    unsigned char* bytes = readEntry(packageName(fullPath), &size, &missing);
    if (!bytes && !missing) {
        // An empty entry still reads as the terminator alone.
        bytes = static_cast<unsigned char*>(std::calloc(1, 1));
    }
    if (!bytes) e2d::log("FileUtils: cannot read \"%s\" from the application package", fullPath.c_str());
    if (sizeOut) *sizeOut = size;
    return bytes;
}

std::string FileUtilsAndroid::getWritablePath() const {
    std::string path = e2d::FileUtils::getWritablePath();
    if (!path.empty()) return path;
    // This is the player layer's free function, which differs from the member only in its capital
    // G. An empty answer is not stored, so the next call asks again; a stored one is found by the
    // base class at the top.
    path = GetWritablePath();
    if (!path.empty()) const_cast<FileUtilsAndroid*>(this)->setWritablePath(path);
    return path;
}

std::string FileUtilsAndroid::getExternalStoragePath() const {
    // The path is filled in lazily by a const method, so the lock covers both the test and the
    // assignment, and the caller gets a copy.
    std::lock_guard<std::mutex> lock(m_pathMutex);
    if (m_externalPath.empty()) m_externalPath = GetCachesDir();
    return m_externalPath;
}

// The leading :: is essential: the bare name would find this member, convert the pointer back to a
// string and recurse without end.
int64_t FileUtilsAndroid::getApkFileSize(const std::string& name) const { return ::getApkFileSize(name.c_str()); }

int64_t getApkFileSize(const char* name) {
    if (!name) return -1;
    ApkFile* file = apkOpen(packageName(name).c_str());
    if (!file) return -1;
    int64_t size = apkSize(file);
    apkClose(file);
    return size;
}

int FileUtilsAndroid::copyApkToDisk(const std::string& name, const std::string& path,
                                    UiFileUtils::ProgressFunc progress) {
    e2d::log("copyApkToDisk %s %s", name.c_str(), path.c_str());
    // The entry is opened before the target because "wb" truncates at once; a missing entry thus
    // leaves an existing target untouched.
    ApkFile* entry = apkOpen(packageName(name).c_str());
    if (!entry) {
        e2d::log("2 not exist\n");
        return kCopyNoEntry;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        apkClose(entry);
        e2d::log("1 write error\n");
        return kCopyWriteError;
    }
    // Only a regular file of ours is taken away again after a failed copy, never a device.
    struct stat st;
    const bool regular = ::fstat(fileno(out), &st) == 0 && S_ISREG(st.st_mode);
    int64_t size = apkSize(entry);
    // A size of 0 skips the buffer and the loop and ends as a successful copy with an empty file.
    bool ok = size >= 0;
    unsigned char* buffer = nullptr;
    if (ok && size > 0) {
        buffer = static_cast<unsigned char*>(
            std::malloc(static_cast<uint64_t>(size) < kCopyChunk ? static_cast<std::size_t>(size) : kCopyChunk));
        ok = buffer != nullptr;
    }
    int64_t copied = 0;
    while (ok && copied < size) {
        // With a chunk of 4 MB, a 10 MB entry is copied as 4, 4 and 2 MB, and progress is called
        // three times.
        std::size_t want = static_cast<uint64_t>(size - copied) < kCopyChunk ? static_cast<std::size_t>(size - copied)
                                                                              : kCopyChunk;
        std::size_t got = 0;
        // One read may return less than was asked, so the piece is gathered until it is full or
        // the reader stops. If the entry ends early, the bytes gathered are written and the next
        // round, getting none, fails the copy.
        while (got < want) {
            int64_t r = apkRead(entry, buffer + got, want - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        if (got == 0 || std::fwrite(buffer, 1, got, out) != got) {
            ok = false;
            break;
        }
        copied += static_cast<int64_t>(got);
        if (progress) progress(copied, size, nullptr);
    }
    std::free(buffer);
    apkClose(entry);
    // The data is on disk only once the flush and the close said so.
    if (std::fflush(out) != 0) ok = false;
    // The file is closed even after a failed flush, and before it may be removed.
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        // A cut copy would pass for a finished one with every later check of its existence.
        if (regular) std::remove(path.c_str());
        e2d::log("1 write error\n");
        return kCopyWriteError;
    }
    e2d::log("copy suc\n");
    return kCopyDone;
}

int FileUtilsAndroid::copyBatchRawApkToDisk(const std::string& sourcePrefix, const std::string& targetPrefix,
                                            UiFileUtils::ProgressFunc progress) {
    e2d::log("copyBatchRawApkToDisk %s %s", sourcePrefix.c_str(), targetPrefix.c_str());
    static const char* const kSeries[][2] = {{"level", ""}, {"sharedassets", ".assets"}};
    for (const auto& series : kSeries) {
        // Each call copies at most one file. With level0 and level1 already at the target and
        // level2 in the package, it copies level2 and returns 0. The first number missing from the
        // package ends its series, unless its target exists, in which case the package is not
        // asked. A write error goes on to the next number.
        for (int n = 0; n < 100; ++n) {
            std::string file = std::string(series[0]) + std::to_string(n) + series[1];
            std::string target = targetPrefix + file;
            if (targetExists(target)) continue;
            int r = copyApkToDisk(sourcePrefix + file, target, progress);
            if (r == kCopyDone) return 0;
            if (r == kCopyNoEntry) break;
        }
    }
    return 1;
}

void FileUtilsAndroid::setassetmanager(AAssetManager* manager) {
    if (!manager) {
        e2d::log("setassetmanager : received unexpected nullptr parameter");
        return;
    }
    s_assetManager.store(manager);
}

AAssetManager* FileUtilsAndroid::getAssetManager() { return s_assetManager.load(); }

// After this, getFileData returns null for package names until a manager is stored again; the
// other reads do not depend on it.
void FileUtilsAndroid::releaseAssetManager() { s_assetManager.store(nullptr); }
