#pragma once
// The interface of one package archive: lookups by name, whole-file reads and, on writable
// archives, removal, flush, compaction and merging of a patch archive. Every operation may
// be called from any thread; the implementation serialises them under its own mutex.
//
// Buffers returned by reads are heap buffers owned by the caller, released with free().
#include <cstdint>

namespace zp {

// Called once per entry before compaction copies it; returning false stops the compaction
// and leaves the archive as it was.
typedef bool (*CompactCallback)(const char* name, uint32_t unpackedSize, void* user);
// Called once per merged entry before its bytes are copied.
typedef void (*MergeProgressCallback)(const char* name, uint32_t packedSize, void* user);

class IPackage {
public:
    virtual bool isReadOnly() const = 0;
    virtual const char* getPackagePath() const = 0;
    virtual bool hasFile(const char* name) = 0;
    // When *hashInOut is 0 it receives hashFileName(name), so a caller trying several
    // packages hashes once; otherwise the given hash is looked up. hashInOut may be null.
    // *sizeOut gets the decoded length (without the optional NUL).
    virtual unsigned char* readFileData(const char* name, uint32_t* sizeOut, uint32_t* hashInOut, bool addNul) = 0;
    virtual uint32_t getFileCount() = 0;
    // Index over the whole entry table (deleted entries included); the name is truncated to
    // bufferLength - 1 bytes and NUL-terminated. Null out pointers are skipped.
    virtual bool getFileInfoAt(uint32_t index, char* nameBuffer, uint32_t bufferLength, uint32_t* unpackedSize,
                               uint32_t* packedSize, uint32_t* flags, uint32_t* stamp) = 0;
    virtual bool getFileInfo(const char* name, uint32_t* unpackedSize, uint32_t* packedSize, uint32_t* flags,
                             uint32_t* stamp) = 0;
    virtual int reservedOperation() = 0;
    virtual bool removeFile(const char* name) = 0;
    virtual bool isDirty() = 0;
    virtual void flush() = 0;
    virtual bool compact(CompactCallback callback, void* user) = 0;
    virtual uint32_t getFileUserDataSize() = 0;
    virtual bool writeFileUserData(const char* name, const void* bytes, uint32_t length) = 0;
    virtual bool readFileUserData(const char* name, void* buffer, uint32_t length) = 0;
    virtual bool mergePackage(IPackage* source, MergeProgressCallback progress, void* user, bool onlyIfNewer) = 0;

protected:
    // Packages are destroyed through closePackage, never through this interface.
    ~IPackage() = default;
};

// flags: kOpenReadOnly (bit 0), kOpenNoNames (bit 1; read-only opens only). None on failure.
IPackage* openPackage(const char* path, uint32_t flags);
// Writes a new archive holding only the header (an existing file is truncated), then opens
// it writable. None on failure.
IPackage* createPackage(const char* path, uint32_t chunkSize, uint32_t userDataSize);
// Destroys the package; a writable one drops its deleted entries and flushes first.
void closePackage(IPackage* package);

}  // namespace zp
