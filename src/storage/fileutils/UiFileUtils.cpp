/*
 * Gives the UI code its file operations: loading files into e2d::Data, making folders, writing,
 * copying and unpacking zips. Simple operations pass straight to the rt file layer or to
 * ResService, while loading, copying and unzipping work with stdio here. Loading picks its route
 * from the resolved path: absolute paths are opened as disk files, others are read through the
 * engine. unzip checks each entry name with staysInside and builds folders with createDirectory
 * before it writes. The functions report failure through their return value, and the longer ones
 * also log it.
 */
#include "storage/fileutils/UiFileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/android/ApkReader.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/files/ZipFile.h"
#include "platform/runtime/files/FileLayer.h"
#include "storage/res/ResService.h"

namespace {

const std::size_t kUnzipPiece = 1u << 20;
const std::size_t kCopyPiece = 0x400000;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// An entry may only name something below the destination: not absolute, no ".." segment.
// Zips written on other systems separate with '\\', so that counts as a separator too.
bool staysInside(const std::string& name) {
    if (name.empty() || isSeparator(name[0])) return false;
    std::size_t start = 0;
    // The bound includes name.size() so that a name ending in a separator finishes with an empty
    // segment, which is harmless.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Lets FilePtr close the file on every early return. Where the result of fclose matters, the code
// calls release() first, so that the file isn't closed twice.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads the whole open file into `data`, into its own block when that is big enough.
bool readWholeFile(std::FILE* f, e2d::Data* data) {
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    long length = std::ftell(f);
    if (length <= 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
    std::size_t n = static_cast<std::size_t>(length);
    // The capacity is compared, not the current size, so a large block can be reused for a
    // sequence of smaller files.
    if (data->getBytes() && data->getCapacity() >= n) {
        if (std::fread(data->getBytes(), 1, n, f) != n) return false;
        data->setSize(n);
        return true;
    }
    unsigned char* block = static_cast<unsigned char*>(std::malloc(n));
    if (!block) return false;
    if (std::fread(block, 1, n, f) != n) {
        std::free(block);
        return false;
    }
    data->fastSet(block, n);
    return true;
}

}  // namespace

e2d::Data UiFileUtils::getFileDataFromFileSytem(const char* name, bool addNul) {
    e2d::Data data;
    std::size_t size = 0;
    unsigned char* bytes = ResService::getFileDataFromFileSytem(name, &size, addNul);
    // The size leaves out the added terminator; only the third argument counts it. For 10 bytes
    // with addNul the call passes 10 and 11.
    if (bytes) data.fastSet(bytes, size, size + (addNul ? 1 : 0));
    return data;
}

namespace {
// Adapts the ResService call to the two-argument reader that the engine takes, with the terminator
// switched off.
unsigned char* readThroughResService(const char* name, std::size_t* sizeOut) {
    return ResService::getFileDataFromFileSytem(name, sizeOut, false);
}
}  // namespace

void UiFileUtils::installEngineFileRoute() { e2d::FileUtils::setFileDataReader(readThroughResService); }

// Creates each level from the top down. "/data/a//b" tries "/data", "/data/a" and "/data/a//b";
// the empty segment between the two slashes is skipped. A level that exists as a file makes the
// call fail, and levels created before a failure stay.
bool UiFileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    // Starting after a leading slash keeps the root itself from being treated as a level to
    // create.
    std::size_t pos = path[0] == '/' ? 1 : 0;
    while (pos < path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        if (slash > pos) {
            std::string level = path.substr(0, slash);
            if (!rt::IsDirectoryCreated(level)) {
                if (rt::IsFileCreated(level) || !rt::CreateDirectory(level)) return false;
            }
        }
        pos = slash + 1;
    }
    return true;
}

bool UiFileUtils::removeDirectory(const std::string& path) { return rt::DeleteFileOrDirectory(path); }

bool UiFileUtils::removeFile(const char* path) {
    if (!path || !*path) return false;
    return rt::DeleteFile(path);
}

bool UiFileUtils::moveFileOrDirectory(const std::string& source, const std::string& destination) {
    return rt::MoveFileOrDirectory(source, destination);
}

bool UiFileUtils::writeBytesToFile(const void* bytes, std::size_t count, const std::string& path) {
    return rt::WriteBytesToFile(bytes, count, path);
}

bool UiFileUtils::writeDataToFile(const void* bytes, std::size_t count, const char* path) {
    // Empty input is refused before fopen, because opening with "wb" would already have truncated
    // an existing file.
    if (!bytes || count == 0 || !path || !*path) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    // A full disk shows only in the write's count or at the close: both must say yes.
    bool ok = std::fwrite(bytes, 1, count, f) == count;
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// For a package file, both a failed open and a negative size give 0, so 0 doesn't tell a missing
// file from an empty one.
int64_t UiFileUtils::getFileLength(const std::string& path, bool inApplicationPackage) {
    if (!inApplicationPackage) return rt::GetFileLength(path);
    ApkFile* file = apkOpen(path.c_str());
    if (!file) return 0;
    int64_t size = apkSize(file);
    apkClose(file);
    return size < 0 ? 0 : size;
}

// Fills data from a name resolved by the engine's search. An unresolved name, a path that is too
// long, a failed read and an empty file all end in the same log line and false.
bool UiFileUtils::setDataFromFile(e2d::Data* data, const char* name) {
    if (!data) return false;
    std::string fullPath = name ? e2d::FileUtils::getInstance()->fullPathForFilename(name) : std::string();
    bool ok = false;
    if (fullPath.size() > kMaxPathLength) {
        e2d::log("setDataFromFile: the path of %s is longer than %u bytes", name, unsigned(kMaxPathLength));
    } else if (!fullPath.empty() && fullPath[0] == '/') {
        FilePtr f(std::fopen(fullPath.c_str(), "rb"));
        ok = f && readWholeFile(f.get(), data);
    } else if (!fullPath.empty()) {
        // Found in the application package, which the standard file calls cannot open.
        std::size_t size = 0;
        unsigned char* bytes = e2d::FileUtils::readFileBytes(fullPath, &size);
        if (bytes && size > 0) {
            // Same choice as in readWholeFile: copy into the existing block if it has room and
            // free the new one, or hand the new one over without freeing it.
            if (data->getBytes() && data->getCapacity() >= size) {
                std::memcpy(data->getBytes(), bytes, size);
                data->setSize(size);
                std::free(bytes);
            } else {
                data->fastSet(bytes, size, size + 1);
            }
            ok = true;
        } else {
            // bytes may be null here, which free accepts.
            std::free(bytes);
        }
    }
    if (!ok) e2d::log("Get data from file( %s ) failed!", name ? name : "");
    return ok;
}

void UiFileUtils::setDefaultResourceDirectory(const std::string& directory) {
    std::string dir = directory;
    // Ensures a trailing slash: "res" becomes "res/", while "res/" stays as it is.
    if (dir.empty() || dir.back() != '/') dir += '/';
    e2d::FileUtils::getInstance()->setDefaultResourceRootPath(dir);
}

std::string UiFileUtils::getDefaultResourceDirectory() {
    return e2d::FileUtils::getInstance()->getDefaultResourceRootPath();
}

// Unpacks the entries in archive order until the first error, whose code is returned. Files
// written before that stay on disk, and a skipped entry doesn't change the result.
int UiFileUtils::unzip(const char* zipPath, const char* destination, ProgressFunc progress) {
    if (!zipPath || !destination) return kUnzipOpenError;
    std::string base = destination;
    if (base.size() > kMaxPathLength) {
        e2d::log("unzip: the destination %s is longer than %u bytes", destination, unsigned(kMaxPathLength));
        return kUnzipOpenError;
    }
    // "dir" must mean the folder, not a prefix glued to every entry name.
    if (!base.empty() && base.back() != '/') base += '/';

    e2d::ZipFile zip;
    if (!zip.open(zipPath)) return kUnzipOpenError;
    // The nothrow form turns a failed allocation into a null pointer, so it can be reported as a
    // return code instead of an exception.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kUnzipPiece]);
    if (!buffer) {
        e2d::log("unzip: no memory for the copy buffer");
        return kUnzipOpenError;
    }

    int result = kUnzipDone;
    int64_t written = 0;
    e2d::ZipEntry entry;
    for (bool more = zip.goToFirstEntry(); more && result == kUnzipDone; more = zip.goToNextEntry()) {
        if (!zip.getCurrentEntry(&entry)) break;
        if (entry.name.size() > kMaxPathLength) {
            e2d::log("unzip: entry name longer than %u bytes in %s", unsigned(kMaxPathLength), zipPath);
            result = kUnzipOpenError;
            break;
        }
        if (!staysInside(entry.name)) {
            e2d::log("unzip: skipping entry \"%s\" of %s: it would land outside %s", entry.name.c_str(), zipPath,
                     destination);
            continue;
        }
        std::string outPath = base + entry.name;
        if (entry.isDirectory) {
            createDirectory(outPath);
            continue;
        }
        // Many zips carry no directory entries: make the folders on the way.
        std::size_t slash = outPath.find_last_of('/');
        // A slash at position 0 means the parent is the root, which needs no creating. For
        // "out/a/b.txt" the folder made is "out/a".
        if (slash != std::string::npos && slash > 0) createDirectory(outPath.substr(0, slash));

        FilePtr out(std::fopen(outPath.c_str(), "wb"));
        if (!out) {
            e2d::log("unzip: cannot create %s", outPath.c_str());
            result = kUnzipOpenError;
            break;
        }
        if (!zip.openCurrentEntry()) {
            result = kUnzipEntryError;
            break;
        }
        for (;;) {
            // A negative count means the data can't be unpacked, 0 means the entry has ended, and
            // anything else is the number of bytes to write.
            long n = zip.readCurrentEntry(buffer.get(), kUnzipPiece);
            if (n < 0) {
                e2d::log("unzip: entry %s of %s is damaged", entry.name.c_str(), zipPath);
                result = kUnzipEntryError;
                break;
            }
            if (n == 0) break;
            if (std::fwrite(buffer.get(), 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n)) {
                e2d::log("unzip: write error on %s", outPath.c_str());
                result = kUnzipWriteError;
                break;
            }
            written += n;
            if (progress) progress(written, static_cast<int64_t>(entry.unpackedSize), nullptr);
        }
        // This also runs after a read or write error, so the entry gets closed either way. The
        // test on result keeps the first error from being replaced by a later one.
        if (!zip.closeCurrentEntry() && result == kUnzipDone) {
            e2d::log("unzip: entry %s of %s fails its checksum", entry.name.c_str(), zipPath);
            result = kUnzipEntryError;
        }
        // Buffered bytes may reach the disk only at the close, so its result is checked like a
        // write. release() gives up ownership first, because the stream can't be closed again even
        // if fclose fails.
        if (std::fclose(out.release()) != 0 && result == kUnzipDone) {
            e2d::log("unzip: write error on %s", outPath.c_str());
            result = kUnzipWriteError;
        }
    }
    zip.close();
    return result;
}

// Copies in pieces of up to 4 MiB and reports progress after each one. A copy that fails partway
// leaves the incomplete destination in place.
int UiFileUtils::copyFile(const char* source, const char* destination, ProgressFunc progress) {
    e2d::log("copyApkToDisk %s %s", source ? source : "", destination ? destination : "");
    FilePtr in(source && *source ? std::fopen(source, "rb") : nullptr);
    if (!in) {
        e2d::log("2 not exist\n");
        return kCopySourceMissing;
    }
    int64_t total = 0;
    // total is used only for progress. If the seek fails it stays 0 and the copy still runs, since
    // the loop stops at the end of the data and not at a byte count.
    if (std::fseek(in.get(), 0, SEEK_END) == 0) total = ftello(in.get());
    std::fseek(in.get(), 0, SEEK_SET);

    // Opening the destination truncates it: when it is the source itself, that would empty
    // the file, and the copy is already there.
    struct stat src, dst;
    // Device and inode together identify a file, so this also catches a destination that reaches
    // the source through a link or another spelling of the path. When the destination doesn't
    // exist yet, stat fails and the copy goes ahead.
    if (destination && ::fstat(fileno(in.get()), &src) == 0 && ::stat(destination, &dst) == 0 &&
        src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) {
        e2d::log("copy suc\n");
        return kCopyDone;
    }

    FilePtr out(destination && *destination ? std::fopen(destination, "wb") : nullptr);
    if (!out) {
        e2d::log("1 write error\n");
        return kCopyWriteError;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyPiece]);
    if (!buffer) {
        e2d::log("1 write error\n");
        return kCopyWriteError;
    }
    int64_t copied = 0;
    for (;;) {
        std::size_t n = std::fread(buffer.get(), 1, kCopyPiece, in.get());
        if (n == 0) break;
        if (std::fwrite(buffer.get(), 1, n, out.get()) != n) {
            e2d::log("1 write error\n");
            return kCopyWriteError;
        }
        copied += static_cast<int64_t>(n);
        if (progress) progress(copied, total, nullptr);
    }
    // A read error, or a flush or close that fails, leaves an incomplete copy.
    bool ok = !std::ferror(in.get());
    if (std::fflush(out.get()) != 0) ok = false;
    if (std::fclose(out.release()) != 0) ok = false;
    if (!ok) {
        e2d::log("1 write error\n");
        return kCopyWriteError;
    }
    e2d::log("copy suc\n");
    return kCopyDone;
}
