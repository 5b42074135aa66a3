// The directory sources: plain directories, keyed directories (hashed names, scrambled content)
// and directories inside the application package. They share one way of reading: a handle on
// the file, read at the stream's position, with the bytes unscrambled at the file offset they
// come from, and the position kept with the handle's.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/android/AndroidLog.h"
#include "platform/android/ApkReader.h"
#include "storage/vfs/VfsSlotPath.h"
#include "storage/vfs/VfsSource.h"

namespace {

class DirectorySource : public VfsSource {
public:
    bool locate(const VfsSlot& slot, const char* name, uint32_t* nameHash, VfsReadStream* stream) const override {
        char path[kVfsPathCapacity];
        if (!pathFor(slot, name, nameHash, path)) return false;
        void* handle = openHandle(path);
        if (!handle) return false;
        stream->handle = handle;
        stream->kind = streamKind();
        stream->key = slot.key;
        stream->position = 0;
        return true;
    }

    int64_t read(VfsReadStream* stream, void* buffer, std::size_t length) const override {
        const int64_t start = stream->position;
        const int64_t n = readHandle(stream->handle, buffer, length);
        if (n < 0) return -1;
        unscramble(stream->key, buffer, n, start);
        stream->position = start + n;
        return n;
    }

    int64_t readAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length) const override {
        stream->position = offset;
        if (seekHandle(stream->handle, offset, SEEK_SET) < 0) return -1;
        return read(stream, buffer, length);
    }

    int seek(VfsReadStream* stream, int64_t offset, int whence) const override {
        const int64_t p = seekHandle(stream->handle, offset, whence);
        if (p < 0) return -1;
        stream->position = p;
        return 0;
    }

protected:
    virtual uint32_t streamKind() const = 0;
    virtual void* openHandle(const char* path) const = 0;
    // The bytes read (0 at the end), -1 on failure.
    virtual int64_t readHandle(void* handle, void* buffer, std::size_t length) const = 0;
    // The new position, -1 on failure.
    virtual int64_t seekHandle(void* handle, int64_t offset, int whence) const = 0;

    // How the slot names a file on disk (false: the path would not fit), and what the stored
    // bytes need to read as the file's: nothing unless a kind says otherwise.
    virtual bool composePath(const VfsSlot& slot, const char* name, uint32_t* nameHash,
                             char (&path)[kVfsPathCapacity]) const = 0;
    virtual void unscramble(uint32_t, void*, int64_t, int64_t) const {}

    bool pathFor(const VfsSlot& slot, const char* name, uint32_t* nameHash, char (&path)[kVfsPathCapacity]) const {
        if (composePath(slot, name, nameHash, path)) return true;
        // A shortened path would name another file.
        android::logPrint(android::LOG_WARN, kVfsLogTag,
                          "vfs: path of %.64s in %.64s is longer than %d bytes: not looked up", name, slot.directory,
                          kVfsPathCapacity - 1);
        return false;
    }
    static void unscrambleWithKey(uint32_t key, void* buffer, int64_t n, int64_t fileOffset) {
        vfsDescramble(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(n),
                      static_cast<uint64_t>(fileOffset), key);
    }
};

std::FILE* fileOf(void* handle) { return static_cast<std::FILE*>(handle); }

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

// Files on disk under the slot's directory, named as the scripts name them.
class PlainDirectorySource : public DirectorySource {
public:
    unsigned char* readFile(const VfsSlot& slot, const char* name, uint32_t* nameHash, std::size_t* sizeOut,
                            bool addNul, bool* failed) const override {
        char path[kVfsPathCapacity];
        if (!pathFor(slot, name, nameHash, path)) return nullptr;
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
        unscramble(slot.key, data, static_cast<int64_t>(n), 0);
        if (addNul) data[n] = 0;
        *sizeOut = n;
        return data;
    }

    int64_t size(VfsReadStream* stream) const override {
        struct stat st;
        return fstat(fileno(fileOf(stream->handle)), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }

    void close(VfsReadStream* stream) const override { std::fclose(fileOf(stream->handle)); }

protected:
    bool composePath(const VfsSlot& slot, const char* name, uint32_t*,
                     char (&path)[kVfsPathCapacity]) const override {
        return vfsComposePlainPath(slot, name, path);
    }
    uint32_t streamKind() const override { return kVfsStreamFile; }
    void* openHandle(const char* path) const override {
        struct stat st;
        return openRegularFile(path, &st);
    }
    int64_t readHandle(void* handle, void* buffer, std::size_t length) const override {
        std::size_t n = std::fread(buffer, 1, length, fileOf(handle));
        if (n == 0 && std::ferror(fileOf(handle))) return -1;
        return static_cast<int64_t>(n);
    }
    int64_t seekHandle(void* handle, int64_t offset, int whence) const override {
        if (fseeko(fileOf(handle), static_cast<off_t>(offset), whence) != 0) return -1;
        return static_cast<int64_t>(ftello(fileOf(handle)));
    }
};

// A plain directory whose files are stored under the hashed name (hash XOR the slot's key) and
// scrambled with the key, so neither names nor content read as they are.
class KeyedDirectorySource final : public PlainDirectorySource {
protected:
    bool composePath(const VfsSlot& slot, const char* name, uint32_t* nameHash,
                     char (&path)[kVfsPathCapacity]) const override {
        return vfsComposeKeyedPath(slot, name, nameHash, path);
    }
    void unscramble(uint32_t key, void* buffer, int64_t n, int64_t fileOffset) const override {
        unscrambleWithKey(key, buffer, n, fileOffset);
    }
};

// A directory inside the application package, plain or keyed as its slot says. Whole-file reads
// do not reach it: only streams do.
class AppPackageSource final : public DirectorySource {
public:
    unsigned char* readFile(const VfsSlot&, const char*, uint32_t*, std::size_t*, bool, bool*) const override {
        return nullptr;
    }
    int64_t size(VfsReadStream* stream) const override { return apkSize(apkOf(stream->handle)); }
    void close(VfsReadStream* stream) const override { apkClose(apkOf(stream->handle)); }

protected:
    static ApkFile* apkOf(void* handle) { return static_cast<ApkFile*>(handle); }
    bool composePath(const VfsSlot& slot, const char* name, uint32_t* nameHash,
                     char (&path)[kVfsPathCapacity]) const override {
        return vfsComposeSlotPath(slot, name, nameHash, path);
    }
    uint32_t streamKind() const override { return kVfsStreamAppPackage; }
    void* openHandle(const char* path) const override { return apkOpen(path); }
    int64_t readHandle(void* handle, void* buffer, std::size_t length) const override {
        return apkRead(apkOf(handle), buffer, length);
    }
    int64_t seekHandle(void* handle, int64_t offset, int whence) const override {
        return apkSeek(apkOf(handle), offset, whence);
    }
    void unscramble(uint32_t key, void* buffer, int64_t n, int64_t fileOffset) const override {
        unscrambleWithKey(key, buffer, n, fileOffset);  // key 0 in a plain directory: nothing to undo
    }
};

}  // namespace

const VfsSource& vfsPlainDirectorySource() {
    static const PlainDirectorySource source;
    return source;
}

const VfsSource& vfsKeyedDirectorySource() {
    static const KeyedDirectorySource source;
    return source;
}

const VfsSource& vfsAppPackageSource() {
    static const AppPackageSource source;
    return source;
}
