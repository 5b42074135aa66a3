#pragma once
// The in-memory handle of one package archive (layout in PackageFormat.h).
//
// Crash safety: a flush copies the consistent header and tables to a backup file (the path
// followed by ".bak"), sets a writing mark in the header, writes the new tables and clears
// the mark. Nothing written between two completed flushes touches bytes the last completed
// flush's tables refer to: the old tables and the data of entries deleted or replaced since
// then stay occupied until the next flush completes. So after a crash at any moment the
// archive opens with either the old or the new file set, byte for byte.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime/core/RecursiveMutex.h"
#include "storage/package/IPackage.h"
#include "storage/package/PackageFormat.h"

namespace zp {

class Package : public IPackage {
public:
    Package(const char* path, bool readOnly, bool readNames);

    bool isReadOnly() const override { return m_readOnly; }
    const char* getPackagePath() const override { return m_path.c_str(); }
    bool hasFile(const char* name) override;
    unsigned char* readFileData(const char* name, uint32_t* sizeOut, uint32_t* hashInOut, bool addNul) override;
    uint32_t getFileCount() override;
    bool getFileInfoAt(uint32_t index, char* nameBuffer, uint32_t bufferLength, uint32_t* unpackedSize,
                       uint32_t* packedSize, uint32_t* flags, uint32_t* stamp) override;
    bool getFileInfo(const char* name, uint32_t* unpackedSize, uint32_t* packedSize, uint32_t* flags,
                     uint32_t* stamp) override;
    int reservedOperation() override { return 0; }
    bool removeFile(const char* name) override;
    bool isDirty() override;
    void flush() override;
    bool compact(CompactCallback callback, void* user) override;
    uint32_t getFileUserDataSize() override;
    bool writeFileUserData(const char* name, const void* bytes, uint32_t length) override;
    bool readFileUserData(const char* name, void* buffer, uint32_t length) override;
    bool mergePackage(IPackage* source, MergeProgressCallback progress, void* user, bool onlyIfNewer) override;

    virtual ~Package();

    // The stored bytes of a live entry (heap buffer, free()) with its hash, sizes and flags.
    virtual unsigned char* readPackedFile(const char* name, uint32_t* hashOut, uint32_t* unpackedSizeOut,
                                          uint32_t* flagsOut, uint32_t* packedSizeOut);
    // Adds already encoded bytes under `name`. nameHash must be hashFileName(name) or 0 (then
    // it is computed). With onlyIfNewer a live entry with a higher stamp is kept (and true is
    // returned); otherwise a live entry of that name is replaced.
    virtual bool addPackedFile(const char* name, uint32_t nameHash, const void* bytes, uint32_t unpackedSize,
                               uint32_t flags, uint32_t packedSize, uint32_t stamp, bool onlyIfNewer);

    // True when the constructor opened and validated the archive (and no compaction lost
    // the reopened file since).
    bool isOpen();

    // ---- Entry access for the virtual file system's streams --------------------------
    // Stream code reads an entry's stored bytes through the package's file and scratch
    // buffer. Hold the package mutex around every use of these (lock()/unlock(), or an
    // rt::RecursiveMutex::AutoLock on mutex()); the mutex is recursive.
    struct EntryLocation {
        int32_t index;          // position in the entry table
        uint64_t dataOffset;    // absolute offset of the stored bytes
        uint32_t packedSize;    // stored bytes (for chunked entries including the chunk table)
        uint32_t unpackedSize;  // decoded bytes
        uint32_t flags;
        uint32_t nameHash;
    };
    rt::RecursiveMutex& mutex() { return m_mutex; }
    void lock() { m_mutex.Lock(); }
    void unlock() { m_mutex.Unlock(); }
    // The live entry with this name hash; false when there is none.
    bool findLiveEntry(uint32_t nameHash, EntryLocation* out);
    // True when the range lies inside the archive file; false with a log line otherwise.
    // Callers check a claimed range with it before they allocate anything for it.
    bool storedRangeInside(uint64_t fileOffset, uint64_t size);
    // Reads exactly `size` stored bytes at an absolute file offset; false (and a log line)
    // when the range lies outside the file or the read comes up short.
    bool readStoredBytes(uint64_t fileOffset, void* destination, size_t size);
    // The reusable byte buffer of reads; callers may resize it or release its memory.
    std::vector<unsigned char>& scratchBuffer() { return m_scratch; }

private:
    struct Range {
        uint64_t begin;
        uint64_t end;
    };

    bool openArchive(bool readNames);
    bool loadTables(FILE* from, const PackageHeader& header, uint64_t entryTablePos, uint64_t nameBlockPos,
                    bool readNames, const char* what);
    bool recoverFromBackup(bool readNames);
    bool liveEntriesInside(const char* what) const;
    bool archiveHoldsTables(FILE* backup, const PackageHeader& header);

    // Entry table fields (the table keeps the on-disk layout).
    unsigned char* entryAt(uint32_t i) { return m_entries.data() + size_t(i) * m_header.entrySize; }
    const unsigned char* entryAt(uint32_t i) const { return m_entries.data() + size_t(i) * m_header.entrySize; }
    uint32_t entryCount() const;
    uint32_t field(uint32_t i, size_t offset) const { return loadLE32(entryAt(i) + offset); }
    void setField(uint32_t i, size_t offset, uint32_t v) { storeLE32(entryAt(i) + offset, v); }
    bool isLive(uint32_t i) const { return (field(i, kEntryFlags) & kEntryDeleted) == 0; }

    bool buildIndex();
    int32_t findEntry(uint32_t nameHash) const;
    uint32_t hashOf(const char* name, uint32_t* hashInOut) const;

    bool decodeEntry(uint32_t i, unsigned char** out, uint32_t* sizeOut, bool addNul);
    bool decodeChunkedEntry(uint64_t offset, uint32_t packed, uint32_t unpacked, unsigned char* out, const char* what);
    bool placeData(uint32_t packedSize, uint64_t* offsetOut) const;
    void insertEntry(uint32_t position, const unsigned char* entry, const std::string& name);
    void dropDeletedEntries();
    void commitLiveRanges();
    // Adds the data range of every live entry that has data.
    void appendLiveRanges(std::vector<Range>* out) const;

    bool writeAt(FILE* file, uint64_t offset, const void* bytes, size_t size);
    bool readAt(FILE* file, uint64_t offset, void* bytes, size_t size);
    bool writeHeader(FILE* file, const PackageHeader& header);
    bool writeBackup();
    bool prepareTables(const std::vector<unsigned char>& entries, std::vector<unsigned char>* entryStored,
                       std::vector<unsigned char>* nameStored, uint32_t* nameUnpacked) const;
    bool writeTablesAt(FILE* file, uint64_t position, const std::vector<unsigned char>& entryStored,
                       const std::vector<unsigned char>& nameStored, uint32_t nameUnpacked, uint32_t fileCount,
                       PackageHeader* header);
    bool flushLocked();
    uint64_t tablesEnd() const;

    FILE* m_file = nullptr;
    std::string m_path;
    PackageHeader m_header;           // as on disk after the last completed flush (mark 0)
    std::vector<unsigned char> m_entries;
    std::vector<std::string> m_names;  // empty when opened without names
    std::vector<int32_t> m_index;      // entry indices, -1 for an empty slot
    uint32_t m_mask = 0;
    uint64_t m_fileLength = 0;
    // Data ranges the tables on disk refer to; kept occupied until the next flush completes.
    std::vector<Range> m_committed;
    std::vector<unsigned char> m_scratch;
    bool m_readOnly = true;
    bool m_dirty = false;
    rt::RecursiveMutex m_mutex;
};

}  // namespace zp
