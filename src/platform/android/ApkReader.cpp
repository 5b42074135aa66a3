/*
 * Serves files of one zip as seekable readers. apkOpen looks the name up in the shared archive
 * under a lock and builds a reader with its own file handle or its own decoded memory. From then
 * on reading and seeking use that reader alone, without the lock, which is why it outlives a
 * change of package but must not be shared between threads at the same time.
 */
#include "platform/android/ApkReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/android/ZipArchive.h"

// A stored entry is read straight from its bytes in the zip through the file's own handle, so
// seeking costs nothing; a deflated entry is decoded whole when it is opened (random access
// into a deflate stream would mean decoding from the start on every backward seek).
struct ApkFile {
    std::FILE* file = nullptr;        // stored entries
    uint64_t base = 0;                // offset of the stored bytes in the zip
    unsigned char* memory = nullptr;  // deflated entries, decoded
    int64_t size = 0;
    int64_t pos = 0;
};

namespace {

const char kTag[] = "ApkReader";

struct PackageState {
    std::mutex mutex;
    std::unique_ptr<ZipArchive> zip;
    std::string path;
};

PackageState& state() {
    static PackageState* s = new PackageState();  // outlives every reader, even at exit
    return *s;
}

}  // namespace

bool apkSetPackagePath(const char* zipPath) {
    PackageState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The old package is dropped before the new one is tried, so a failed open leaves none set.
    s.zip.reset();
    s.path.clear();
    if (!zipPath || !*zipPath) return true;
    std::unique_ptr<ZipArchive> zip(new ZipArchive());
    if (!zip->open(zipPath)) {
        android::logPrint(android::LOG_ERROR, kTag, "application package %s cannot be read", zipPath);
        return false;
    }
    s.zip = std::move(zip);
    s.path = zipPath;
    return true;
}

// The pointer leads into the shared string, so it holds only until the next apkSetPackagePath.
const char* apkGetPackagePath() { return state().path.c_str(); }

bool apkExists(const char* name) {
    if (!name || !*name) return false;
    PackageState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.zip) return false;
    long index = s.zip->findEntry(name);
    return index >= 0 && !s.zip->entryAt(static_cast<std::size_t>(index)).isDirectory;
}

ApkFile* apkOpen(const char* name) {
    if (!name || !*name) return nullptr;
    PackageState& s = state();
    // Held to the end, decoding included, so the archive and the entry reference stay valid
    // throughout.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.zip) return nullptr;
    long index = s.zip->findEntry(name);
    if (index < 0) return nullptr;
    std::size_t i = static_cast<std::size_t>(index);
    const ZipEntryInfo& e = s.zip->entryAt(i);
    // Sizes and positions are signed 64-bit in the reader, so a larger entry is refused.
    if (e.isDirectory || e.unpackedSize > static_cast<uint64_t>(INT64_MAX)) return nullptr;

    uint64_t base = 0;
    if (s.zip->storedDataOffset(i, &base)) {
        // A handle of its own gives each reader a separate file position and keeps it working
        // after the archive is closed.
        std::FILE* f = std::fopen(s.path.c_str(), "rb");
        if (!f) {
            android::logPrint(android::LOG_ERROR, kTag, "cannot reopen %s", s.path.c_str());
            return nullptr;
        }
        ApkFile* a = new ApkFile();
        a->file = f;
        a->base = base;
        a->size = static_cast<int64_t>(e.unpackedSize);
        return a;
    }
    std::size_t size = 0;
    unsigned char* data = s.zip->readEntry(i, &size);
    if (!data) return nullptr;
    ApkFile* a = new ApkFile();
    // The reader takes over the decoded block, and apkClose frees it.
    a->memory = data;
    a->size = static_cast<int64_t>(size);
    return a;
}

int64_t apkRead(ApkFile* file, void* buffer, std::size_t length) {
    if (!file || (!buffer && length)) return -1;
    // A seek may have put the position past the end; that reads as the end, and the subtraction
    // below cannot go negative.
    if (file->pos >= file->size || length == 0) return 0;
    uint64_t left = static_cast<uint64_t>(file->size - file->pos);
    // With size 100 and position 90, a request for 64 bytes gives 10.
    std::size_t n = left < length ? static_cast<std::size_t>(left) : length;
    if (file->memory) {
        std::memcpy(buffer, file->memory + file->pos, n);
    } else {
        // apkSeek only changes `pos`, so the handle is placed before each read: base 500 and
        // position 20 read from byte 520 of the zip.
        if (fseeko(file->file, static_cast<off_t>(file->base + static_cast<uint64_t>(file->pos)), SEEK_SET) != 0)
            return -1;
        n = std::fread(buffer, 1, n, file->file);
        if (n == 0 && std::ferror(file->file)) return -1;
    }
    // Moves by what was really read, so after a short read the next call carries on from there.
    file->pos += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
}

int64_t apkSeek(ApkFile* file, int64_t offset, int whence) {
    if (!file) return -1;
    int64_t from;
    switch (whence) {
        case SEEK_SET:
            from = 0;
            break;
        case SEEK_CUR:
            from = file->pos;
            break;
        case SEEK_END:
            from = file->size;
            break;
        default:
            return -1;
    }
    // Refuses a target before the start and a sum that would overflow. A target past the end is
    // accepted.
    if ((offset < 0 && from + offset < 0) || (offset > 0 && from > INT64_MAX - offset)) return -1;
    file->pos = from + offset;
    return file->pos;
}

int64_t apkSize(ApkFile* file) { return file ? file->size : -1; }

void apkClose(ApkFile* file) {
    if (!file) return;
    if (file->file) std::fclose(file->file);
    // Null for a stored entry, which free ignores.
    std::free(file->memory);
    delete file;
}
