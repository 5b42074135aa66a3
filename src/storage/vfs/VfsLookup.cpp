#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/android/AndroidLog.h"
#include "platform/android/ApkReader.h"
#include "storage/vfs/Vfs.h"
#include "storage/vfs/VfsPackageSlot.h"
#include "storage/vfs/VfsSlotPath.h"

namespace {

// Calls fn on each slot in search order until it returns true: the front slots in mount
// order, then the back slots from the newest. Lock-free: the acquire loads pair with the
// release stores of vfsMount, so every slot seen is completely written.
template <class Fn>
bool forEachSlot(const VfsSearchPathTable* table, Fn&& fn) {
    const int front = table->frontCount.load(std::memory_order_acquire);
    const int back = table->backIndex.load(std::memory_order_acquire);
    for (int i = 0; i < front; ++i) {
        const VfsSlot& s = table->slots[i];
        if ((s.package || s.directory[0]) && fn(s)) return true;
    }
    for (int i = back; i < kVfsSlotCount; ++i) {
        const VfsSlot& s = table->slots[i];
        if ((s.package || s.directory[0]) && fn(s)) return true;
    }
    return false;
}

bool composeOrRefuse(const VfsSlot& slot, const char* name, uint32_t* hash, char (&path)[kVfsPathCapacity]) {
    if (vfsComposeSlotPath(slot, name, hash, path)) return true;
    android::logPrint(android::LOG_WARN, kVfsLogTag,
                      "vfs: path of %.64s in %.64s is longer than %d bytes: not looked up", name, slot.directory,
                      kVfsPathCapacity - 1);
    return false;
}

// fopen succeeds on a directory here, so a lookup must check it found a regular file.
std::FILE* openRegularFile(const char* path, struct stat* st) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    if (fstat(fileno(f), st) != 0 || !S_ISREG(st->st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// The whole file of one directory slot, or none when it is not there. *failed is set when
// the file is there but cannot be read: the search then stops rather than hand out an older
// copy from a later slot.
unsigned char* readDirectoryFile(const VfsSlot& slot, const char* path, std::size_t* sizeOut, bool addNul,
                                 bool* failed) {
    struct stat st;
    std::FILE* f = openRegularFile(path, &st);
    if (!f) return nullptr;
    std::size_t length = static_cast<std::size_t>(st.st_size);
    unsigned char* data = static_cast<unsigned char*>(std::malloc(length + 1));
    if (!data) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: no memory to read %s (%zu bytes)", path, length);
        std::fclose(f);
        *failed = true;
        return nullptr;
    }
    std::size_t n = std::fread(data, 1, length, f);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: read error in %s", path);
        std::free(data);
        *failed = true;
        return nullptr;
    }
    vfsDescramble(data, n, 0, slot.key);
    if (addNul) data[n] = 0;
    *sizeOut = n;
    return data;
}

}  // namespace

unsigned char* vfsReadFileData(VfsSearchPathTable* table, const char* name, size_t* sizeOut, bool addNul) {
    size_t ignored = 0;
    if (!sizeOut) sizeOut = &ignored;
    *sizeOut = 0;
    if (!table || !name || !*name) return nullptr;
    uint32_t hash = 0;
    unsigned char* result = nullptr;
    bool failed = false;
    forEachSlot(table, [&](const VfsSlot& slot) {
        if (slot.package) {
            result = vfsPackageReadFile(slot.package, name, sizeOut, &hash, addNul);
            return result != nullptr;
        }
        // Directories inside the application package are reached through streams only.
        if (slot.flags & kVfsSlotInAppPackage) return false;
        char path[kVfsPathCapacity];
        if (!composeOrRefuse(slot, name, &hash, path)) return false;
        result = readDirectoryFile(slot, path, sizeOut, addNul, &failed);
        return result != nullptr || failed;
    });
    if (!result) *sizeOut = 0;
    return result;
}

VfsReadStream vfsLocateFile(VfsSearchPathTable* table, const char* name) {
    VfsReadStream stream;
    if (!table || !name || !*name) return stream;
    uint32_t hash = 0;
    forEachSlot(table, [&](const VfsSlot& slot) {
        if (slot.package) return vfsPackageOpenEntry(slot.package, name, &hash, &stream);
        char path[kVfsPathCapacity];
        if (!composeOrRefuse(slot, name, &hash, path)) return false;
        if (slot.flags & kVfsSlotInAppPackage) {
            ApkFile* a = apkOpen(path);
            if (!a) return false;
            stream.handle = a;
            stream.kind = kVfsStreamAppPackage;
        } else {
            struct stat st;
            std::FILE* f = openRegularFile(path, &st);
            if (!f) return false;
            stream.handle = f;
            stream.kind = kVfsStreamFile;
        }
        stream.key = slot.key;
        return true;
    });
    return stream;
}

bool vfsOpenStream(VfsSearchPathTable* table, const char* name, VfsReadStream* stream) {
    if (!stream) return false;
    *stream = vfsLocateFile(table, name);
    if (!stream->handle) return false;
    if (stream->kind == kVfsStreamFile) {
        std::FILE* f = static_cast<std::FILE*>(stream->handle);
        fseeko(f, 0, SEEK_END);
        stream->size = static_cast<int64_t>(ftello(f));
        fseeko(f, 0, SEEK_SET);
    } else if (stream->kind == kVfsStreamAppPackage) {
        stream->size = apkSize(static_cast<ApkFile*>(stream->handle));
    }
    return true;
}
