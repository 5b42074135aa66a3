/*
 * Keeps many named files in one archive and finds them by name hash through an index over an entry
 * table held in memory. Opening checks the header and loads the tables, or restores them from a
 * .bak file when the header carries the writing mark. Adding writes data into space that the
 * tables on disk do not refer to and changes the tables in memory; a flush then writes new tables
 * and switches the header last. Compaction copies the live data to a second file and renames it
 * over the first. One recursive mutex guards the tables, the file position and the scratch buffer.
 */
#include "storage/package/Package.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"
#include "platform/runtime/files/PersistentManagerMutex.h"
#include "base/FileNameHash.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/PackageCodec.h"

namespace zp {

namespace {

const char* const kTag = kZorvaneLogTag;
constexpr uint32_t kScratchLimit = 0x100000;    // larger entries are read into a temporary buffer
constexpr uint64_t kCompactRunLimit = 0x100000;  // compaction copies contiguous data in runs up to this
// Data offsets and table positions are stored in 32-bit fields, so nothing that is placed or
// written may end beyond this.
constexpr uint64_t kMaxFileOffset = 0xFFFFFFFFull;

// Results are handed to callers who release them with free(), so the buffers come from malloc and
// an early return must release them the same way, not with delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
typedef std::unique_ptr<unsigned char, FreeDeleter> HeapBytes;

// The order matters: fflush moves the bytes from the stdio buffer to the system, and fsync then
// forces them to storage. An fsync alone would miss what stdio still holds.
bool syncFile(FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

// Asks about the opened handle rather than the path, so the length belongs to the file that is
// read afterwards. *length is left untouched on failure.
bool regularFileLength(FILE* file, uint64_t* length) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *length = uint64_t(st.st_size);
    return true;
}

// Inflates one stored table to exactly `expected` bytes.
bool inflateTable(const std::vector<unsigned char>& stored, uint64_t expected, std::vector<unsigned char>* out) {
    // Deflate expands at most about 1032:1; a larger claim is a lie and must not be allocated.
    if (expected > uint64_t(stored.size()) * 1040 + 1024 || expected > 0xFFFFFFFFull) return false;
    // A stored table of 100 bytes may claim up to 100 * 1040 + 1024 = 105024 bytes to get here, so
    // this allocation stays in proportion to what was read from the file.
    out->resize(size_t(expected));
    return inflateExactly(stored.data(), stored.size(), out->data(), out->size());
}

// The stored form of a table: compressed when that is smaller, raw otherwise.
void storedForm(const std::vector<unsigned char>& raw, std::vector<unsigned char>* stored) {
    // An empty table skips compression and is stored as zero bytes.
    if (!raw.empty()) {
        uLongf length = compressBound(uLong(raw.size()));
        stored->resize(length);
        // The length must be strictly smaller. loadTables takes a stored size equal to the raw
        // size as the sign of a raw table, so a 56-byte table that also compresses to 56 bytes has
        // to be stored raw, or it would be read back as garbage.
        if (compress(stored->data(), &length, raw.data(), uLong(raw.size())) == Z_OK && length < raw.size()) {
            stored->resize(length);
            return;
        }
    }
    *stored = raw;
}

// The name block separates names by line breaks and loadTables refuses names above the same
// length, so a name that fails here would make the archive unreadable at its next open with names.
bool nameAcceptable(const char* name) {
    size_t length = std::strlen(name);
    return length <= kMaxNameLength && std::memchr(name, '\n', length) == nullptr;
}

}  // namespace

// ---- Opening ----------------------------------------------------------------------------

Package::Package(const char* path, bool readOnly, bool readNames) : m_path(path ? path : ""), m_readOnly(readOnly) {
    // A constructor cannot return failure, so a null m_file is the sign of it: each early return
    // leaves it null, and openPackage tests that through isOpen.
    if (!path) return;
    if (!readOnly && !readNames) {
        // Every rewrite of the tables writes the name block, so a writable package needs it.
        android::logPrint(android::LOG_ERROR, kTag, "package: %s cannot be opened writable without its names", path);
        return;
    }
    // "r+b" neither creates nor truncates, so a missing file stays missing; createPackage writes
    // new archives itself.
    m_file = std::fopen(path, readOnly ? "rb" : "r+b");
    if (!m_file) {
        android::logPrint(android::LOG_WARN, kTag, "package: cannot open %s: %s", path, std::strerror(errno));
        return;
    }
    // A refused archive must not leave half-loaded tables behind. With the index empty, findEntry
    // returns -1 at once, and with the file gone the reading and changing methods return early.
    if (!openArchive(readNames)) {
        std::fclose(m_file);
        m_file = nullptr;
        m_entries.clear();
        m_names.clear();
        m_index.clear();
        m_committed.clear();
    }
}

namespace {

// Checks a header against the archive's length (steps 3 to 6 of the open); fixes entry size 0.
bool validateHeader(PackageHeader* h, uint64_t archiveLength, bool readOnly, const char* path) {
    const char* problem = nullptr;
    // The sums are taken in 64 bits because two 32-bit fields can exceed 32 bits together: offset
    // 0xFFFFFFF0 plus size 0x20 gives 0x100000010, which fails the length test, where a 32-bit sum
    // would wrap to 0x10 and pass.
    uint64_t entryEnd = uint64_t(h->entryTableOffset) + h->entryTableStoredSize;
    uint64_t nameEnd = uint64_t(h->nameBlockOffset) + h->nameBlockStoredSize;
    // The first failing check names the problem. The name block has to start at or after the end
    // of the entry table, and tablesEnd relies on that order. An archive flushed without entries
    // has both offsets right after the header and both sizes 0, which passes even when the file is
    // nothing but its header.
    if (h->sign != kSignKapy && h->sign != kSignZpak)
        problem = "unknown sign";
    else if (h->headerSize != kHeaderSize)
        problem = "header size is not 64";
    else if (h->entryTableOffset < kHeaderSize || entryEnd > archiveLength || h->nameBlockOffset < entryEnd ||
             nameEnd > archiveLength)
        problem = "tables lie outside the file";
    else if (h->chunkSize < kMinChunkSizeField)
        problem = "chunk size below 4096";
    else if (!readOnly && h->version != kVersion0700)
        problem = "version is not 0700 (the archive opens read-only only)";
    else if (h->entrySize != 0 && h->entrySize < kEntryBaseSize)
        problem = "entry size below 28";
    else if (h->entrySize > kMaxEntrySize)
        problem = "entry size larger than any entry layout with user data";
    else if (h->fileCount > kMaxFileCount)
        problem = "more files than the index can hold";
    if (problem) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: %s", path, problem);
        return false;
    }
    // A stored entry size of 0 stands for the base layout without user data. It is replaced here
    // because later code divides by the entry size and steps through the table with it.
    if (h->entrySize == 0) h->entrySize = kEntryBaseSize;
    return true;
}

}  // namespace

// The steps build on each other: the length bounds the header checks, the checked header bounds
// the table reads, and the entries and index are examined once the tables are in memory. When a
// step fails, the constructor clears whatever was loaded.
bool Package::openArchive(bool readNames) {
    if (!regularFileLength(m_file, &m_fileLength)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s is not a regular file", m_path.c_str());
        return false;
    }
    unsigned char bytes[kHeaderSize];
    if (m_fileLength < kHeaderSize || !readAt(m_file, 0, bytes, kHeaderSize)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s is shorter than its header", m_path.c_str());
        return false;
    }
    PackageHeader header;
    header.load(bytes);
    // A nonzero mark means a flush began and did not finish, so the offsets in this header are not
    // used at all, not even for the checks below.
    if (header.writingMark != 0) return recoverFromBackup(readNames);
    if (!validateHeader(&header, m_fileLength, m_readOnly, m_path.c_str())) return false;
    if (!loadTables(m_file, header, header.entryTableOffset, header.nameBlockOffset, readNames, m_path.c_str()))
        return false;
    // m_header has to be set before the next two calls, since entryCount divides the table by its
    // entry size.
    m_header = header;
    if (!liveEntriesInside(m_path.c_str()) || !buildIndex()) return false;
    // The tables just loaded are the ones on disk, so their live ranges become the data that must
    // survive until the next completed flush.
    commitLiveRanges();
    return true;
}

bool Package::liveEntriesInside(const char* what) const {
    // The data of every live entry must lie in the data area: after the header, which every
    // flush rewrites, and inside the file (and below 4 GiB, where offsets end). Placement and
    // the table position of a flush are taken from these ranges, so one that lies would make
    // the next flush write far past the end, fail for good, or change that entry's bytes.
    const uint64_t end = std::min<uint64_t>(m_fileLength, kMaxFileOffset);
    uint32_t count = entryCount();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t packed = field(i, kEntryPackedSize);
        // Deleted and empty entries own no bytes that anyone reads or protects, so their offsets
        // are not checked.
        if (!isLive(i) || packed == 0) continue;
        // The sum is formed in 64 bits and may equal the end: in a file of 1000 bytes, an entry of
        // 10 bytes at 990 is accepted and one of 11 bytes is refused.
        uint64_t begin = field(i, kEntryDataOffset);
        if (begin < kHeaderSize || begin + packed > end) {
            android::logPrint(android::LOG_ERROR, kTag,
                              "package: %s: entry %u claims %u bytes at %llu, outside the file's data area of %llu "
                              "bytes",
                              what, i, packed, static_cast<unsigned long long>(begin),
                              static_cast<unsigned long long>(m_fileLength));
            return false;
        }
    }
    return true;
}

bool Package::archiveHoldsTables(FILE* backup, const PackageHeader& h) {
    // A flush never writes over the tables it backs up, so after any interrupted flush the
    // archive still holds, byte for byte, the tables its backup restores.
    struct Piece {
        // The backup is laid out as the header, the entry table and the name block without gaps,
        // as writeBackup writes it, while the archive keeps the two tables at the offsets the
        // header names.
        uint64_t archiveAt, backupAt, length;
    } pieces[2] = {{h.entryTableOffset, kHeaderSize, h.entryTableStoredSize},
                   {h.nameBlockOffset, uint64_t(kHeaderSize) + h.entryTableStoredSize, h.nameBlockStoredSize}};
    // Comparing in pieces of 64 KiB keeps memory use fixed for tables of any size. A table of
    // length 0 has nothing to compare and counts as equal.
    std::vector<unsigned char> mine(0x10000), theirs(0x10000);
    for (const Piece& piece : pieces) {
        for (uint64_t done = 0; done < piece.length;) {
            size_t n = size_t(std::min<uint64_t>(piece.length - done, mine.size()));
            if (!readAt(m_file, piece.archiveAt + done, mine.data(), n) ||
                !readAt(backup, piece.backupAt + done, theirs.data(), n) || std::memcmp(mine.data(), theirs.data(), n) != 0)
                return false;
            done += n;
        }
    }
    return true;
}

// Serves both sources: openArchive passes the offsets of the header, recoverFromBackup the gapless
// positions inside the backup. It fills m_entries and m_names but leaves m_header to the caller,
// who sets it once everything has loaded.
bool Package::loadTables(FILE* from, const PackageHeader& h, uint64_t entryTablePos, uint64_t nameBlockPos,
                         bool readNames, const char* what) {
    uint64_t rawSize = uint64_t(h.fileCount) * h.entrySize;
    // The stored sizes were checked against the length of the file they are read from, so these
    // buffers cannot grow beyond it.
    std::vector<unsigned char> stored(h.entryTableStoredSize);
    if (!readAt(from, entryTablePos, stored.data(), stored.size())) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot read the entry table", what);
        return false;
    }
    // Equal sizes mark a table stored raw; anything else has to inflate to exactly the raw size.
    // Three entries of 28 bytes stored in 84 bytes are taken as they are, and in 60 bytes they are
    // inflated to 84.
    if (stored.size() == rawSize) {
        m_entries.swap(stored);
    } else if (!inflateTable(stored, rawSize, &m_entries)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: the entry table does not inflate to %llu bytes", what,
                          static_cast<unsigned long long>(rawSize));
        return false;
    }
    // Without names the list stays empty. Lookups by hash still work, but getFileInfoAt fails for
    // each index and mergePackage refuses such a source.
    m_names.clear();
    if (!readNames) return true;

    // After the swap above, this buffer may hold the former contents of m_entries, so it is
    // refilled to the size of the name block.
    stored.assign(h.nameBlockStoredSize, 0);
    std::vector<unsigned char> text;
    if (!readAt(from, nameBlockPos, stored.data(), stored.size())) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot read the name block", what);
        return false;
    }
    if (stored.size() == h.nameBlockUnpackedSize) {
        text.swap(stored);
    } else if (!inflateTable(stored, h.nameBlockUnpackedSize, &text)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: the name block does not inflate to %u bytes", what,
                          h.nameBlockUnpackedSize);
        return false;
    }
    // One name per line; a longer line or a count that differs from the entries would pair
    // names with the wrong entries.
    m_names.reserve(h.fileCount);
    // The last line may lack its line break: "a\nb\n" and "a\nb" both give the two names a and b.
    // Two breaks in a row give an empty name, which counts as a line and so keeps later names
    // beside their entries.
    size_t start = 0;
    while (start < text.size()) {
        const unsigned char* nl =
            static_cast<const unsigned char*>(std::memchr(text.data() + start, '\n', text.size() - start));
        size_t end = nl ? size_t(nl - text.data()) : text.size();
        if (end - start > kMaxNameLength) {
            android::logPrint(android::LOG_ERROR, kTag, "package: %s: a name is longer than %u bytes", what,
                              kMaxNameLength);
            return false;
        }
        // Reading stops at the first surplus line instead of collecting them all; the extra
        // element makes the comparison after the loop fail.
        if (m_names.size() == h.fileCount) {
            m_names.push_back(std::string());  // one too many: reported below
            break;
        }
        m_names.emplace_back(reinterpret_cast<const char*>(text.data() + start), end - start);
        start = end + 1;
    }
    if (m_names.size() != h.fileCount) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: the name block does not hold %u names", what,
                          h.fileCount);
        return false;
    }
    return true;
}

bool Package::recoverFromBackup(bool readNames) {
    std::string backupPath = m_path + ".bak";
    android::logPrint(android::LOG_WARN, kTag, "package: %s was interrupted while writing its tables; restoring %s",
                      m_path.c_str(), backupPath.c_str());
    FILE* backup = std::fopen(backupPath.c_str(), "rb");
    if (!backup) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot open the backup %s: %s", backupPath.c_str(),
                          std::strerror(errno));
        return false;
    }
    // The backup is closed in one place below, so failures in between clear no state and just
    // leave this false.
    bool ok = false;
    uint64_t backupLength = 0;
    unsigned char bytes[kHeaderSize];
    PackageHeader header;
    if (!regularFileLength(backup, &backupLength) || backupLength < kHeaderSize ||
        !readAt(backup, 0, bytes, kHeaderSize)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: the backup %s is shorter than its header",
                          backupPath.c_str());
    } else {
        header.load(bytes);
        // The restored header must fit the archive it will describe, and its tables the backup.
        header.writingMark = 0;
        // The tables follow the backup's header directly, so its length must cover the header plus
        // both stored sizes. validateHeader compares the offsets with the archive, not with the
        // backup, hence the separate test.
        uint64_t backupNeeds = uint64_t(kHeaderSize) + header.entryTableStoredSize + header.nameBlockStoredSize;
        bool valid = validateHeader(&header, m_fileLength, m_readOnly, backupPath.c_str());
        if (valid && backupLength < backupNeeds)
            android::logPrint(android::LOG_ERROR, kTag, "package: the backup %s is short", backupPath.c_str());
        else if (valid && !archiveHoldsTables(backup, header))
            android::logPrint(android::LOG_ERROR, kTag,
                              "package: the backup %s does not belong to %s: the archive does not hold its tables",
                              backupPath.c_str(), m_path.c_str());
        else if (valid)
            ok = loadTables(backup, header, kHeaderSize, uint64_t(kHeaderSize) + header.entryTableStoredSize,
                            readNames, backupPath.c_str());
    }
    std::fclose(backup);
    if (!ok) return false;
    // From here on the restored header describes the archive itself: its offsets point at the old
    // tables, which archiveHoldsTables has just found intact there.
    m_header = header;
    if (!liveEntriesInside(backupPath.c_str()) || !buildIndex()) return false;
    // A read-only open works from the restored tables in memory and leaves both files as they are,
    // so the mark stays and the next open goes through the backup again.
    if (!m_readOnly) {
        // The unmarked header must be on storage before the backup is removed. In the other order,
        // an interruption could leave a marked archive with no backup to restore.
        if (!writeHeader(m_file, m_header) || fsync(fileno(m_file)) != 0) {
            android::logPrint(android::LOG_ERROR, kTag, "package: cannot write the restored header of %s",
                              m_path.c_str());
            return false;
        }
        std::remove(backupPath.c_str());
    }
    commitLiveRanges();
    return true;
}

bool Package::isOpen() {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    return m_file != nullptr;
}

// ---- Entries and the hash index ---------------------------------------------------------

uint32_t Package::entryCount() const {
    // Deleted entries count too, since they keep their place in the table. The test for 0 covers a
    // package whose header was never loaded.
    return m_header.entrySize ? uint32_t(m_entries.size() / m_header.entrySize) : 0;
}

bool Package::buildIndex() {
    uint32_t count = entryCount();
    // The slot count is a power of two, so a mask can replace the division, and at least four
    // times the entry count: 64 entries fit in 256 slots, 65 need 512. With three quarters of the
    // slots free, a probe always reaches an empty one and ends.
    uint64_t slots = 256;
    while (slots < uint64_t(count) * 4) slots <<= 1;
    if (slots > 0x100000) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: %u entries are too many to index", m_path.c_str(),
                          count);
        return false;
    }
    m_index.assign(size_t(slots), -1);
    m_mask = uint32_t(slots - 1);
    // Two entries with the same hash start probing at the same slot, so the later one must walk
    // past the earlier one; checking the entries met on the way therefore finds each pair. Deleted
    // entries are indexed as well but do not count as duplicates.
    bool duplicate = false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t hash = field(i, kEntryNameHash);
        uint32_t pos = hash & m_mask;
        while (m_index[pos] != -1) {
            uint32_t j = uint32_t(m_index[pos]);
            if (isLive(i) && isLive(j) && field(j, kEntryNameHash) == hash) duplicate = true;
            pos = (pos + 1) & m_mask;
        }
        m_index[pos] = int32_t(i);
    }
    if (duplicate)
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: two live entries have the same name hash",
                          m_path.c_str());
    return !duplicate;
}

// Compares the full hash and never the name, so names with equal hashes mean the same file here.
int32_t Package::findEntry(uint32_t nameHash) const {
    // An empty index has no slot to look at, and the loop below would read outside it.
    if (m_index.empty()) return -1;
    uint32_t pos = nameHash & m_mask;
    while (m_index[pos] != -1) {
        uint32_t i = uint32_t(m_index[pos]);
        // A deleted entry is stepped over rather than ending the search, because after a
        // replacement the deleted old entry and the live new one share one hash and one probe
        // chain.
        if (field(i, kEntryNameHash) == nameHash && isLive(i)) return int32_t(i);
        pos = (pos + 1) & m_mask;
    }
    return -1;
}

uint32_t Package::hashOf(const char* name, uint32_t* hashInOut) const {
    if (!hashInOut) return hashFileName(name);
    // 0 means not hashed yet. A name that really hashes to 0 is merely hashed again at each call,
    // with the same result.
    if (*hashInOut == 0) *hashInOut = hashFileName(name);
    return *hashInOut;
}

// `entry` must hold a full entry of the header's entry size, and `position` may be at most the
// entry count. Names and entries are inserted at the same place, since they are matched by index
// alone.
void Package::insertEntry(uint32_t position, const unsigned char* entry, const std::string& name) {
    size_t entrySize = m_header.entrySize;
    m_entries.insert(m_entries.begin() + ptrdiff_t(size_t(position) * entrySize), entry, entry + entrySize);
    m_names.insert(m_names.begin() + position, name);
    uint32_t count = entryCount();
    // Above a quarter of load the index has to grow: the 65th entry no longer fits in 256 slots.
    // The rebuild already includes the new entry, so nothing is left to do after it.
    if (m_index.size() < uint64_t(count) * 4) {
        buildIndex();  // cannot report a duplicate: a replaced entry is deleted before this
        return;
    }
    // Slots hold entry numbers, and those at or behind the insertion point moved up by one. Their
    // slots stay, as these depend on the hash alone. This must come before the new number is
    // stored, or that would be raised too; empty slots hold -1 and are never touched.
    for (int32_t& slot : m_index)
        if (slot >= int32_t(position)) ++slot;
    uint32_t pos = field(position, kEntryNameHash) & m_mask;
    while (m_index[pos] != -1) pos = (pos + 1) & m_mask;
    m_index[pos] = int32_t(position);
}

// Closes the gaps in place: with entries A, B (deleted) and C, C moves to position 1 and the table
// shrinks to two. The data in the file does not move.
void Package::dropDeletedEntries() {
    uint32_t count = entryCount();
    size_t entrySize = m_header.entrySize;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!isLive(i)) continue;
        // An entry that is already in place is skipped, which also avoids moving a string onto
        // itself.
        if (kept != i) {
            std::memmove(entryAt(kept), entryAt(i), entrySize);
            if (!m_names.empty()) m_names[kept] = std::move(m_names[i]);
        }
        ++kept;
    }
    if (kept == count) return;
    m_entries.resize(size_t(kept) * entrySize);
    if (!m_names.empty()) m_names.resize(kept);
    // The tables on disk still list the dropped entries, so a flush is needed; the index is
    // rebuilt because entry numbers changed.
    m_dirty = true;
    buildIndex();
}

void Package::appendLiveRanges(std::vector<Range>* out) const {
    uint32_t count = entryCount();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t packed = field(i, kEntryPackedSize);
        if (isLive(i) && packed) {
            uint64_t begin = field(i, kEntryDataOffset);
            out->push_back(Range{begin, begin + packed});
        }
    }
}

// To be called when the tables in memory match those on disk: after an open, a completed flush or
// a compaction. At any other time it would release space that the tables on disk still refer to.
void Package::commitLiveRanges() {
    m_committed.clear();
    appendLiveRanges(&m_committed);
}

uint64_t Package::tablesEnd() const { return uint64_t(m_header.nameBlockOffset) + m_header.nameBlockStoredSize; }

// First fit over everything that must not be overwritten: live entries, the data the tables
// on disk still refer to (entries deleted or replaced since the last completed flush) and
// those tables themselves. Without a gap the data goes after the last of them.
bool Package::placeData(uint32_t packedSize, uint64_t* offsetOut) const {
    // The two sets overlap largely, as most unchanged entries are in both. That does no harm: the
    // ranges are sorted, and the cursor moves to the largest end seen so far.
    std::vector<Range> occupied(m_committed);
    appendLiveRanges(&occupied);
    if (m_header.entryTableStoredSize || m_header.nameBlockStoredSize)
        occupied.push_back(Range{m_header.entryTableOffset, tablesEnd()});
    std::sort(occupied.begin(), occupied.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    // With bytes 64 to 100 and 150 to 200 occupied, 40 bytes go to 100, since 140 does not pass
    // 150. 60 bytes do not fit there and go to 200. A size of 0 always fits before the first range
    // and takes the cursor's start.
    uint64_t cursor = kHeaderSize;
    for (const Range& r : occupied) {
        if (cursor + packedSize <= r.begin) break;
        cursor = std::max(cursor, r.end);
    }
    if (cursor + packedSize > kMaxFileOffset) return false;
    *offsetOut = cursor;
    return true;
}

// ---- File access ------------------------------------------------------------------------

bool Package::readAt(FILE* file, uint64_t offset, void* bytes, size_t size) {
    // Nothing to read is a success without touching the file, which also covers empty vectors
    // whose data pointer may be null.
    if (size == 0) return true;
    // Seeking before each access keeps callers independent of the shared file position. It is also
    // what the C library demands between a write and a following read on one stream.
    if (fseeko(file, off_t(offset), SEEK_SET) != 0) return false;
    return std::fread(bytes, 1, size, file) == size;
}

bool Package::writeAt(FILE* file, uint64_t offset, const void* bytes, size_t size) {
    if (fseeko(file, off_t(offset), SEEK_SET) != 0) return false;
    return size == 0 || std::fwrite(bytes, 1, size, file) == size;
}

bool Package::writeHeader(FILE* file, const PackageHeader& header) {
    unsigned char bytes[kHeaderSize];
    header.store(bytes);
    // The flush hands the header to the system but does not force it to storage; a caller that
    // depends on that has to sync afterwards.
    return writeAt(file, 0, bytes, kHeaderSize) && std::fflush(file) == 0;
}

bool Package::findLiveEntry(uint32_t nameHash, EntryLocation* out) {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    int32_t i = findEntry(nameHash);
    if (i < 0) return false;
    // `out` may be null when just the existence matters. The values are copies: a later insertion
    // can shift the entry, so the index holds only while the table is unchanged.
    if (out) {
        out->index = i;
        out->dataOffset = field(uint32_t(i), kEntryDataOffset);
        out->packedSize = field(uint32_t(i), kEntryPackedSize);
        out->unpackedSize = field(uint32_t(i), kEntryUnpackedSize);
        out->flags = field(uint32_t(i), kEntryFlags);
        out->nameHash = nameHash;
    }
    return true;
}

bool Package::storedRangeInside(uint64_t fileOffset, uint64_t size) {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    // Subtracting instead of adding cannot overflow: the first test guarantees that the offset
    // does not exceed the length, so the remainder is never negative.
    if (fileOffset <= m_fileLength && size <= m_fileLength - fileOffset) return true;
    android::logPrint(android::LOG_ERROR, kTag, "package: %s: %llu bytes at %llu lie outside the file", m_path.c_str(),
                      static_cast<unsigned long long>(size), static_cast<unsigned long long>(fileOffset));
    return false;
}

bool Package::readStoredBytes(uint64_t fileOffset, void* destination, size_t size) {
    // The lock spans the range check, the seek and the read, since another thread moving the file
    // position in between would make this read return other bytes. Callers may already hold it, as
    // the mutex is recursive.
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (!m_file || !storedRangeInside(fileOffset, size)) return false;
    if (!readAt(m_file, fileOffset, destination, size)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: short read of %zu bytes at %llu", m_path.c_str(),
                          size, static_cast<unsigned long long>(fileOffset));
        return false;
    }
    return true;
}

// ---- Reading ----------------------------------------------------------------------------

bool Package::hasFile(const char* name) {
    if (!name) return false;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    // An entry without stored bytes counts as present here, although readFileData returns null for
    // it.
    return findEntry(hashFileName(name)) >= 0;
}

// The caller holds the lock, since the scratch buffer is shared. *out and *sizeOut are written on
// success alone; on failure the result buffer is released here.
bool Package::decodeEntry(uint32_t i, unsigned char** out, uint32_t* sizeOut, bool addNul) {
    uint64_t offset = field(i, kEntryDataOffset);
    uint32_t packed = field(i, kEntryPackedSize);
    uint32_t unpacked = field(i, kEntryUnpackedSize);
    uint32_t flags = field(i, kEntryFlags);
    char hashName[16];
    // A package opened without names has no name for its log lines, so the hash stands in, for
    // example #0000002a for 42.
    std::snprintf(hashName, sizeof hashName, "#%08x", field(i, kEntryNameHash));
    const char* what = i < m_names.size() ? m_names[i].c_str() : hashName;

    // What the entry claims is checked against the file before anything is allocated for it.
    if (!storedRangeInside(offset, packed)) return false;
    EntryCodec codec = entryCodecOf(flags, unpacked);
    if (!unpackedSizePlausible(codec, packed, unpacked)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: entry %s claims %u bytes from %u stored (flags 0x%x)",
                          m_path.c_str(), what, unpacked, packed, flags);
        return false;
    }
    // The extra byte keeps the size above 0 even for an empty result, because malloc(0) may return
    // null and would look like a lack of memory. With addNul there is also room for the
    // terminator.
    HeapBytes result(static_cast<unsigned char*>(std::malloc(size_t(unpacked) + (addNul ? 1 : 0) + 1)));
    if (!result) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: no memory for the %u bytes of %s", m_path.c_str(),
                          unpacked, what);
        return false;
    }
    if (codec == EntryCodec::Plain) {
        if (!readStoredBytes(offset, result.get(), packed)) return false;
    } else if (codec == EntryCodec::Lz4Chunked) {
        if (!decodeChunkedEntry(offset, packed, unpacked, result.get(), what)) return false;
    } else {
        unsigned char* stored = nullptr;
        HeapBytes temporary;
        // Up to 1 MiB of stored bytes go through the scratch buffer, which grows and is kept for
        // the next read. Larger ones use a buffer released on return, so a single big entry does
        // not leave the scratch buffer big for good.
        if (packed <= kScratchLimit) {
            if (m_scratch.size() < packed) m_scratch.resize(packed);
            stored = m_scratch.data();
        } else {
            temporary.reset(static_cast<unsigned char*>(std::malloc(packed)));
            if (!temporary) {
                android::logPrint(android::LOG_ERROR, kTag, "package: %s: no memory to read %s", m_path.c_str(), what);
                return false;
            }
            stored = temporary.get();
        }
        if (!readStoredBytes(offset, stored, packed)) return false;
        if (!decodeStoredBytes(stored, packed, flags, result.get(), unpacked, what)) return false;
    }
    // The terminator lies behind the decoded bytes and is not counted in *sizeOut.
    if (addNul) result.get()[unpacked] = 0;
    *sizeOut = unpacked;
    *out = result.release();
    return true;
}

// Chunk by chunk through the scratch buffer, so a large entry is held once (decoded), never
// beside all of its stored bytes.
bool Package::decodeChunkedEntry(uint64_t offset, uint32_t packed, uint32_t unpacked, unsigned char* out,
                                 const char* what) {
    const uint32_t tableBytes = chunkTableBytes(unpacked);
    std::vector<unsigned char> tail;
    std::vector<uint32_t> offsets;
    // The chunk table sits at the end of the stored bytes. An entry too short to contain one
    // leaves `tail` empty and is reported as a bad table below, and the subtraction in the read
    // cannot go below the entry's start.
    if (packed >= tableBytes) {
        tail.resize(tableBytes);
        if (!readStoredBytes(offset + packed - tableBytes, tail.data(), tableBytes)) return false;
    }
    if (tail.empty() || !parseChunkTable(tail.data(), packed, unpacked, &offsets)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: entry %s has a bad chunk table", m_path.c_str(), what);
        return false;
    }
    // The table gives one offset more than there are chunks, so that each chunk's stored size is
    // the difference of two neighbours.
    const uint32_t chunks = uint32_t(offsets.size()) - 1;
    for (uint32_t c = 0; c < chunks; ++c) {
        uint32_t stored = offsets[c + 1] - offsets[c];
        // Each chunk but the last decodes to the full chunk size: data of two and a half chunks
        // has chunk 2 begin at twice that size and decode to half of it.
        uint64_t begin = uint64_t(c) * kLz4ChunkBytes;
        uint32_t length = uint32_t(std::min<uint64_t>(kLz4ChunkBytes, unpacked - begin));
        // Refuses a stored size that no full chunk can need before the scratch buffer grows to it.
        if (stored > lz4StoredBound(kLz4ChunkBytes)) {
            android::logPrint(android::LOG_ERROR, kTag, "package: %s: chunk %u of entry %s claims %u stored bytes",
                              m_path.c_str(), c, what, stored);
            return false;
        }
        if (m_scratch.size() < stored) m_scratch.resize(stored);
        if (!readStoredBytes(offset + offsets[c], m_scratch.data(), stored)) return false;
        if (!decodeLz4Exactly(m_scratch.data(), stored, out + begin, length)) {
            android::logPrint(android::LOG_ERROR, kTag, "package: %s: chunk %u of entry %s does not decode",
                              m_path.c_str(), c, what);
            return false;
        }
    }
    return true;
}

unsigned char* Package::readFileData(const char* name, uint32_t* sizeOut, uint32_t* hashInOut, bool addNul) {
    if (!name) return nullptr;
    // One lock covers the lookup and the decoding, so no other thread can insert an entry and
    // shift the index in between.
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (!m_file) return nullptr;
    // The hash reaches *hashInOut even when the file is not found, which is what lets a caller
    // reuse it for the next package.
    int32_t i = findEntry(hashOf(name, hashInOut));
    if (i < 0 || field(uint32_t(i), kEntryPackedSize) == 0) return nullptr;
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!decodeEntry(uint32_t(i), &data, &size, addNul)) return nullptr;
    if (sizeOut) *sizeOut = size;
    return data;
}

uint32_t Package::getFileCount() {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    return entryCount();
}

bool Package::getFileInfoAt(uint32_t index, char* nameBuffer, uint32_t bufferLength, uint32_t* unpackedSize,
                            uint32_t* packedSize, uint32_t* flags, uint32_t* stamp) {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    // The bound is the number of names rather than of entries, so a package opened without names
    // fails here instead of reading past the list.
    if (!nameBuffer || bufferLength < 1 || index >= m_names.size()) return false;
    const std::string& name = m_names[index];
    // One byte is reserved for the terminator: "textures" in a buffer of 5 bytes becomes "text".
    size_t n = std::min<size_t>(name.size(), bufferLength - 1);
    std::memcpy(nameBuffer, name.data(), n);
    nameBuffer[n] = 0;
    if (unpackedSize) *unpackedSize = field(index, kEntryUnpackedSize);
    if (packedSize) *packedSize = field(index, kEntryPackedSize);
    if (flags) *flags = field(index, kEntryFlags);
    if (stamp) *stamp = field(index, kEntryStamp);
    return true;
}

bool Package::getFileInfo(const char* name, uint32_t* unpackedSize, uint32_t* packedSize, uint32_t* flags,
                          uint32_t* stamp) {
    if (!name) return false;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    int32_t i = findEntry(hashFileName(name));
    if (i < 0) return false;
    if (unpackedSize) *unpackedSize = field(uint32_t(i), kEntryUnpackedSize);
    if (packedSize) *packedSize = field(uint32_t(i), kEntryPackedSize);
    if (flags) *flags = field(uint32_t(i), kEntryFlags);
    if (stamp) *stamp = field(uint32_t(i), kEntryStamp);
    return true;
}

uint32_t Package::getFileUserDataSize() {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    // User data is what an entry holds beyond its base layout: an entry size of 40 with a base of
    // 28 leaves 12 bytes.
    return m_header.entrySize >= kEntryBaseSize ? m_header.entrySize - kEntryBaseSize : 0;
}

bool Package::readFileUserData(const char* name, void* buffer, uint32_t length) {
    if (!name || (length && !buffer)) return false;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    // This call takes the mutex a second time on the same thread, which works because it is
    // recursive.
    if (length > getFileUserDataSize()) return false;
    int32_t i = findEntry(hashFileName(name));
    if (i < 0) return false;
    if (length) std::memcpy(buffer, entryAt(uint32_t(i)) + kEntryUserData, length);
    return true;
}

bool Package::writeFileUserData(const char* name, const void* bytes, uint32_t length) {
    if (!name || (length && !bytes)) return false;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (m_readOnly || !m_file || length > getFileUserDataSize()) return false;
    int32_t i = findEntry(hashFileName(name));
    if (i < 0) return false;
    // Fewer bytes than the user data size change just the beginning; the rest keeps its old
    // contents.
    if (length) std::memcpy(entryAt(uint32_t(i)) + kEntryUserData, bytes, length);
    // User data lives in the entry table, so only a rewrite of the tables keeps it.
    m_dirty = true;
    return true;
}

// Returns the bytes as stored, without decoding them; together with the flags and sizes they have
// the form addPackedFile accepts. The out values are set on success alone, and the caller owns the
// malloc buffer.
unsigned char* Package::readPackedFile(const char* name, uint32_t* hashOut, uint32_t* unpackedSizeOut,
                                       uint32_t* flagsOut, uint32_t* packedSizeOut) {
    if (!name) return nullptr;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (!m_file) return nullptr;
    uint32_t hash = hashFileName(name);
    int32_t i = findEntry(hash);
    if (i < 0) return nullptr;
    uint32_t packed = field(uint32_t(i), kEntryPackedSize);
    if (!storedRangeInside(field(uint32_t(i), kEntryDataOffset), packed)) return nullptr;
    // The extra byte makes an entry without stored bytes return a real pointer, so null always
    // means failure.
    HeapBytes bytes(static_cast<unsigned char*>(std::malloc(size_t(packed) + 1)));
    if (!bytes || !readStoredBytes(field(uint32_t(i), kEntryDataOffset), bytes.get(), packed)) return nullptr;
    if (hashOut) *hashOut = hash;
    if (unpackedSizeOut) *unpackedSizeOut = field(uint32_t(i), kEntryUnpackedSize);
    if (flagsOut) *flagsOut = field(uint32_t(i), kEntryFlags);
    if (packedSizeOut) *packedSizeOut = packed;
    return bytes.release();
}

// ---- Changing ---------------------------------------------------------------------------

bool Package::isDirty() {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    return m_dirty;
}

// The file itself does not change before the next flush. Until then the entry's bytes stay among
// the committed ranges, so nothing new is written over them and the tables on disk remain usable
// if the process ends early.
bool Package::removeFile(const char* name) {
    if (!name) return false;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (m_readOnly || !m_file) return false;
    int32_t i = findEntry(hashFileName(name));
    if (i < 0) return false;
    // The entry stays in the table, marked, until the package is compacted or closed.
    setField(uint32_t(i), kEntryFlags, field(uint32_t(i), kEntryFlags) | kEntryDeleted);
    m_dirty = true;
    return true;
}

// Takes bytes already in their stored form and never encodes them; `flags` must describe the form
// they are in. The data is written at once, but an open sees it only after a flush.
bool Package::addPackedFile(const char* name, uint32_t nameHash, const void* bytes, uint32_t unpackedSize,
                            uint32_t flags, uint32_t packedSize, uint32_t stamp, bool onlyIfNewer) {
    if (!name || (packedSize && !bytes)) return false;
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (m_readOnly || !m_file) {
        android::logPrint(android::LOG_WARN, kTag, "package: %s is read-only; %s not added", m_path.c_str(), name);
        return false;
    }
    // A longer name or one with a line break would shift the name block against the entries.
    if (!nameAcceptable(name)) {
        android::logPrint(android::LOG_ERROR, kTag,
                          "package: %s: refused a name longer than %u bytes or holding a line break",
                          m_path.c_str(), kMaxNameLength);
        return false;
    }
    uint32_t hash = hashFileName(name);
    // A hash of 0 means the caller gives none. Any other must match, since an entry stored under a
    // foreign hash could not be found by its name.
    if (nameHash != 0 && nameHash != hash) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: hash 0x%08x given for %s is not its hash 0x%08x",
                          m_path.c_str(), nameHash, name, hash);
        return false;
    }
    int32_t existing = findEntry(hash);
    // Keeping the newer file counts as success, so a merge goes on to its next entry. Equal stamps
    // replace: with a stored stamp of 5, an incoming 4 is skipped and an incoming 5 is added.
    if (existing >= 0 && onlyIfNewer && stamp < field(uint32_t(existing), kEntryStamp)) return true;
    // Deleted entries count towards this limit until they are dropped, because they still occupy
    // the table and the index.
    if (entryCount() + 1 > kMaxFileCount) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s holds the most entries it can; %s not added",
                          m_path.c_str(), name);
        return false;
    }
    // The replaced entry still counts as occupied here, so a failed write cannot harm it.
    uint64_t offset = 0;
    if (!placeData(packedSize, &offset)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s would grow beyond 4 GiB; %s not added",
                          m_path.c_str(), name);
        return false;
    }
    // The data goes out before any table in memory changes, so a failed write leaves the old entry
    // live and the new one unknown.
    if (packedSize && !writeAt(m_file, offset, bytes, packedSize)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot write the %u bytes of %s: %s", m_path.c_str(),
                          packedSize, name, std::strerror(errno));
        return false;
    }
    // Without this, storedRangeInside would refuse to read data appended behind the old end of the
    // file.
    m_fileLength = std::max(m_fileLength, offset + packedSize);
    m_dirty = true;
    // The old entry is marked before the new one is inserted, so there are never two live entries
    // with one hash when insertEntry rebuilds the index.
    if (existing >= 0)
        setField(uint32_t(existing), kEntryFlags, field(uint32_t(existing), kEntryFlags) | kEntryDeleted);

    // The entry starts as zeros, so its user data is empty; that of a replaced entry is not
    // carried over.
    std::vector<unsigned char> entry(m_header.entrySize, 0);
    storeLE32(entry.data() + kEntryDataOffset, uint32_t(offset));
    storeLE32(entry.data() + kEntryNameHash, hash);
    storeLE32(entry.data() + kEntryPackedSize, packedSize);
    storeLE32(entry.data() + kEntryUnpackedSize, unpackedSize);
    // The deleted bit is removed because an entry carrying it would never be found.
    storeLE32(entry.data() + kEntryFlags, flags & ~kEntryDeleted);
    storeLE32(entry.data() + kEntryStamp, stamp);
    // Keep the table sorted by data offset.
    uint32_t count = entryCount(), position = count;
    // The new entry goes before the first one with a larger offset and behind those with an equal
    // one. The order lets compaction copy neighbouring entries in long runs.
    for (uint32_t i = 0; i < count; ++i) {
        if (field(i, kEntryDataOffset) > offset) {
            position = i;
            break;
        }
    }
    insertEntry(position, entry.data(), name);
    return true;
}

// ---- Flush ------------------------------------------------------------------------------

void Package::flush() {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (m_readOnly || !m_dirty || !m_file) return;
    flushLocked();
}

// Saves the header and tables of the last completed flush, which are still intact in the archive.
// They are read from the file because the tables in memory already contain the changes being
// flushed.
bool Package::writeBackup() {
    std::string backupPath = m_path + ".bak";
    std::vector<unsigned char> tables(size_t(m_header.entryTableStoredSize) + m_header.nameBlockStoredSize);
    unsigned char header[kHeaderSize];
    m_header.store(header);
    bool ok = readAt(m_file, m_header.entryTableOffset, tables.data(), m_header.entryTableStoredSize) &&
              readAt(m_file, m_header.nameBlockOffset, tables.data() + m_header.entryTableStoredSize,
                     m_header.nameBlockStoredSize);
    if (!ok) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot read its tables for the backup",
                          m_path.c_str());
        return false;
    }
    FILE* backup = std::fopen(backupPath.c_str(), "wb");
    if (!backup) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot create the backup %s: %s", backupPath.c_str(),
                          std::strerror(errno));
        return false;
    }
    ok = std::fwrite(header, 1, kHeaderSize, backup) == kHeaderSize &&
         (tables.empty() || std::fwrite(tables.data(), 1, tables.size(), backup) == tables.size()) && syncFile(backup);
    // Closing the file may change errno, so the reason for a failed write is kept for the log.
    int savedErrno = errno;
    // fclose comes first in the condition, so the file is closed even when the writing failed, and
    // its own failure counts as well.
    ok = std::fclose(backup) == 0 && ok;
    if (!ok) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot write the backup %s: %s", backupPath.c_str(),
                          std::strerror(savedErrno));
        std::remove(backupPath.c_str());
    }
    return ok;
}

// The entry table is a parameter so that compaction can pass its copy with new offsets; the names
// are the same for both callers. The name count must match the entries.
bool Package::prepareTables(const std::vector<unsigned char>& entries, std::vector<unsigned char>* entryStored,
                            std::vector<unsigned char>* nameStored, uint32_t* nameUnpacked) const {
    std::vector<unsigned char> text;
    for (const std::string& name : m_names) {
        text.insert(text.end(), name.begin(), name.end());
        text.push_back('\n');
    }
    // The header stores this size in 32 bits, so a longer text cannot be described.
    if (text.size() > kMaxFileOffset) return false;
    *nameUnpacked = uint32_t(text.size());
    storedForm(entries, entryStored);
    storedForm(text, nameStored);
    return true;
}

bool Package::writeTablesAt(FILE* file, uint64_t position, const std::vector<unsigned char>& entryStored,
                            const std::vector<unsigned char>& nameStored, uint32_t nameUnpacked,
                            uint32_t fileCount, PackageHeader* header) {
    // The name block follows the entry table directly: 200 stored entry bytes at 1000 put it at
    // 1200.
    uint64_t nameOffset = position + entryStored.size();
    if (nameOffset + nameStored.size() > kMaxFileOffset) return false;
    if (!writeAt(file, position, entryStored.data(), entryStored.size()) ||
        !writeAt(file, nameOffset, nameStored.data(), nameStored.size()))
        return false;
    // The header is changed after both writes succeeded, so a failure leaves the caller's copy as
    // it was. Nothing is written to the file's header here.
    header->fileCount = fileCount;
    header->entryTableOffset = uint32_t(position);
    header->entryTableStoredSize = uint32_t(entryStored.size());
    header->nameBlockOffset = uint32_t(nameOffset);
    header->nameBlockStoredSize = uint32_t(nameStored.size());
    header->nameBlockUnpackedSize = nameUnpacked;
    return true;
}

// The caller holds the lock and has made sure the package is writable. m_header, m_dirty and
// m_committed change after step 5 alone, so after a failure they still describe the old tables and
// a later flush can try again.
bool Package::flushLocked() {
    std::string backupPath = m_path + ".bak";
    // 1. The consistent state goes to the backup, on disk, before anything is marked.
    if (!writeBackup()) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s is not flushed: no backup could be written",
                          m_path.c_str());
        return false;
    }
    // 2. The writing mark: from here until step 5 an open restores the backup.
    PackageHeader marked = m_header;
    // The mark goes into a copy, as m_header must stay the clean state to return to. It needs no
    // sync of its own: if it never reaches storage, the old header still names the old tables,
    // which step 3 leaves alone.
    marked.writingMark |= 1;
    if (!writeHeader(m_file, marked)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot set the writing mark: %s", m_path.c_str(),
                          std::strerror(errno));
        return false;  // the backup stays: the header on disk may carry the mark
    }
    // 3. The new tables, after all data and never over the old tables or data they refer to.
    PackageHeader next = m_header;
    uint32_t count = entryCount();
    bool written = true;
    // Without entries there are no tables to write; the header alone says so, with both offsets
    // right behind it.
    if (count == 0) {
        next.fileCount = 0;
        next.entryTableOffset = next.nameBlockOffset = kHeaderSize;
        next.entryTableStoredSize = next.nameBlockStoredSize = next.nameBlockUnpackedSize = 0;
    } else {
        std::vector<unsigned char> entryStored, nameStored;
        uint32_t nameUnpacked = 0;
        uint64_t position = kHeaderSize;
        for (uint32_t i = 0; i < count; ++i)
            if (isLive(i) && field(i, kEntryPackedSize))
                position = std::max(position, uint64_t(field(i, kEntryDataOffset)) + field(i, kEntryPackedSize));
        // Data of entries deleted or replaced since the last flush still belongs to the old
        // tables, so the new ones must not start before its end either.
        for (const Range& r : m_committed) position = std::max(position, r.end);
        written = prepareTables(m_entries, &entryStored, &nameStored, &nameUnpacked);
        uint64_t total = entryStored.size() + nameStored.size();
        // Moves the new tables behind the old ones if the two would overlap. With data ending at
        // 5000 and old tables from 5000 to 5300, they go to 5300. At the next flush, with tables
        // from 5300 to 5600 and 250 bytes to write, 5000 to 5250 is free, so they move back.
        if (position < tablesEnd() && m_header.entryTableOffset < position + total) position = tablesEnd();
        written = written && writeTablesAt(m_file, position, entryStored, nameStored, nameUnpacked, count, &next);
        if (written) m_fileLength = std::max(m_fileLength, uint64_t(next.nameBlockOffset) + next.nameBlockStoredSize);
    }
    // 4. Everything the new header will point at reaches the disk before the header does.
    if (!written || !syncFile(m_file)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot write its tables: %s", m_path.c_str(),
                          std::strerror(errno));
        // Puts the old unmarked header back. The backup goes once that is on storage; otherwise it
        // stays, because the file may still carry the mark.
        if (writeHeader(m_file, m_header) && syncFile(m_file)) std::remove(backupPath.c_str());
        return false;
    }
    // 5. Clearing the mark makes the new tables the archive's.
    next.writingMark &= ~0xFFu;
    if (!writeHeader(m_file, next) || !syncFile(m_file)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: cannot clear the writing mark: %s", m_path.c_str(),
                          std::strerror(errno));
        return false;  // the backup stays and restores the old state on the next open
    }
    m_header = next;
    m_dirty = false;
    buildIndex();
    // This ends the protection of the entries deleted or replaced before the flush; from now on
    // placeData may reuse their space.
    commitLiveRanges();
    // 6. The backup is no longer needed.
    std::remove(backupPath.c_str());
    return true;
}

// ---- Compaction -------------------------------------------------------------------------

bool Package::compact(CompactCallback callback, void* user) {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (m_readOnly || !m_file) return false;
    // Compaction builds its file from the tables in memory, so changes have to be flushed first
    // and cannot slip into the archive by this way.
    if (m_dirty) {
        android::logPrint(android::LOG_WARN, kTag, "package: %s has unflushed changes; not compacted", m_path.c_str());
        return false;
    }
    // Entry numbers are final after this, and the loop below meets live entries alone.
    dropDeletedEntries();

    // The temporary file lies beside the archive, so the rename stays within one directory and can
    // replace it in a single step.
    std::string tempPath = m_path + "_";
    FILE* temp = std::fopen(tempPath.c_str(), "w+b");
    if (!temp) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot create %s: %s", tempPath.c_str(),
                          std::strerror(errno));
        return false;
    }
    // Each failure before the temporary file is closed ends here: it is closed and removed, and
    // the archive file stays untouched. A null reason means that the callback stopped the work,
    // which is not logged as an error.
    auto abandon = [&](const char* why) {
        if (why)
            android::logPrint(android::LOG_ERROR, kTag, "package: compaction of %s failed: %s", m_path.c_str(), why);
        std::fclose(temp);
        std::remove(tempPath.c_str());
        return false;
    };

    std::vector<unsigned char> entries(m_entries);  // new offsets go here until everything is written
    std::vector<unsigned char> buffer;
    // A run is a stretch of old data that is copied as one block: where it starts in the old file,
    // where it goes in the new one, and its length.
    uint64_t runOld = 0, runNew = 0, runLength = 0;
    // Writes the pending run in pieces of at most 1 MiB and resets it. With a length of 0 it does
    // nothing, so the first entry needs no special case.
    auto copyRun = [&]() {
        uint64_t done = 0;
        while (done < runLength) {
            size_t piece = size_t(std::min<uint64_t>(runLength - done, kCompactRunLimit));
            buffer.resize(piece);
            if (!readStoredBytes(runOld + done, buffer.data(), piece) || !writeAt(temp, runNew + done, buffer.data(), piece))
                return false;
            done += piece;
        }
        runLength = 0;
        return true;
    };
    uint64_t cursor = kHeaderSize;
    uint32_t count = entryCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (callback && !callback(m_names[i].c_str(), field(i, kEntryUnpackedSize), user)) return abandon(nullptr);
        uint32_t packed = field(i, kEntryPackedSize);
        uint64_t old = field(i, kEntryDataOffset);
        unsigned char* e = entries.data() + size_t(i) * m_header.entrySize;
        // An entry without bytes has nothing to copy but gets the current position, which keeps
        // the offsets in ascending order.
        if (packed == 0) {
            storeLE32(e + kEntryDataOffset, uint32_t(cursor));
            continue;
        }
        // An entry joins the run when its data begins where the run ends. With A at 100 to 200, B
        // at 200 to 250 and C at 400, A and B are copied together to 64, and C starts a new run at
        // 214. The limit is tested before adding, so one entry may take a run past it; copyRun
        // then splits it.
        if (!(runLength && old == runOld + runLength && runLength <= kCompactRunLimit)) {
            if (!copyRun()) return abandon("cannot copy entry data");
            runOld = old;
            runNew = cursor;
        }
        runLength += packed;
        storeLE32(e + kEntryDataOffset, uint32_t(cursor));
        cursor += packed;
    }
    // The last run is still pending after the loop, and without this call its bytes would be
    // missing from the new file.
    if (!copyRun()) return abandon("cannot copy entry data");

    PackageHeader next = m_header;
    next.writingMark = 0;
    std::vector<unsigned char> entryStored, nameStored;
    uint32_t nameUnpacked = 0;
    if (count == 0) {
        next.fileCount = 0;
        next.entryTableOffset = next.nameBlockOffset = kHeaderSize;
        next.entryTableStoredSize = next.nameBlockStoredSize = next.nameBlockUnpackedSize = 0;
    } else if (!prepareTables(entries, &entryStored, &nameStored, &nameUnpacked) ||
               !writeTablesAt(temp, cursor, entryStored, nameStored, nameUnpacked, count, &next)) {
        return abandon("cannot write the tables");
    }
    // The compacted archive is complete on disk before it replaces the old one in one rename.
    if (!writeHeader(temp, next) || !syncFile(temp)) return abandon(std::strerror(errno));
    uint64_t newLength = 0;
    regularFileLength(temp, &newLength);
    // Closing can report a late write error, so the rename waits for its result.
    if (std::fclose(temp) != 0) {
        std::remove(tempPath.c_str());
        return false;
    }
    if (std::rename(tempPath.c_str(), m_path.c_str()) != 0) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot replace %s by %s: %s", m_path.c_str(),
                          tempPath.c_str(), std::strerror(errno));
        std::remove(tempPath.c_str());
        return false;
    }
    // The old handle still refers to the replaced file, which no longer has a name; writes through
    // it would be lost, so the archive is opened again by its path.
    std::fclose(m_file);
    m_file = std::fopen(m_path.c_str(), "r+b");
    // The new offsets become valid together with the new file, and must not be used with the old
    // one.
    m_entries.swap(entries);
    m_header = next;
    m_fileLength = newLength;
    m_dirty = false;
    buildIndex();
    commitLiveRanges();
    // The compacted archive is complete on disk, but with a null m_file this package counts as
    // closed and its reads and changes return early.
    if (!m_file) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot reopen the compacted %s: %s", m_path.c_str(),
                          std::strerror(errno));
        return false;
    }
    return true;
}

// ---- Merge ------------------------------------------------------------------------------

bool Package::mergePackage(IPackage* source, MergeProgressCallback progress, void* user, bool onlyIfNewer) {
    // Merging copies stored bytes and entry fields directly, which the interface does not offer,
    // so the source must be a Package. Merging a package into itself is refused.
    Package* from = dynamic_cast<Package*>(source);
    if (!from || from == this) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s: nothing to merge from", m_path.c_str());
        return false;
    }
    if (isReadOnly() || !isOpen()) {
        android::logPrint(android::LOG_ERROR, kTag, "package: %s is read-only; %s not merged", m_path.c_str(),
                          from->getPackagePath());
        return false;
    }
    // Entries flagged global belong to the global package; without one the patch cannot be
    // applied as it is meant, so nothing is merged at all.
    Package* global = nullptr;
    {
        rt::RecursiveMutex::AutoLock lock(from->m_mutex);
        uint32_t count = from->entryCount();
        // Names are needed because addPackedFile stores them and checks the hash against them.
        if (from->m_names.size() != count) {
            android::logPrint(android::LOG_ERROR, kTag, "package: %s was opened without names; cannot merge it",
                              from->getPackagePath());
            return false;
        }
        bool wantsGlobal = false;
        // Looks at the same entries the loop below will copy, live and with stored bytes, so a
        // deleted global entry does not make the merge fail.
        for (uint32_t i = 0; i < count && !wantsGlobal; ++i)
            wantsGlobal = from->isLive(i) && from->field(i, kEntryPackedSize) && (from->field(i, kEntryFlags) & kEntryGlobal);
        if (wantsGlobal) {
            global = dynamic_cast<Package*>(getGlobalPackage());
            if (!global) {
                android::logPrint(android::LOG_ERROR, kTag,
                                  "package: %s holds global entries but there is no global package; not merged",
                                  from->getPackagePath());
                return false;
            }
        }
    }

    std::vector<unsigned char> bytes;
    bytes.reserve(0x100000);
    std::vector<unsigned char> inflated;
    bool anyGlobal = false;
    // Works by index and takes the source's lock for one entry at a time, so it is not held by
    // this loop while the callback runs or the target is written.
    for (uint32_t i = 0;; ++i) {
        std::string name;
        uint32_t hash, packed, unpacked, flags, stamp;
        uint64_t offset;
        {
            rt::RecursiveMutex::AutoLock lock(from->m_mutex);
            if (i >= from->entryCount() || i >= from->m_names.size()) break;
            if (!from->isLive(i) || from->field(i, kEntryPackedSize) == 0) continue;
            // The fields are copied while the lock is held, because the table may change once it
            // is released.
            name = from->m_names[i];
            hash = from->field(i, kEntryNameHash);
            packed = from->field(i, kEntryPackedSize);
            unpacked = from->field(i, kEntryUnpackedSize);
            flags = from->field(i, kEntryFlags);
            stamp = from->field(i, kEntryStamp);
            offset = from->field(i, kEntryDataOffset);
        }
        if (progress) progress(name.c_str(), packed, user);
        // The claimed size is checked before the buffer is sized to it.
        if (!from->storedRangeInside(offset, packed)) return false;
        bytes.resize(packed);
        if (!from->readStoredBytes(offset, bytes.data(), packed)) return false;

        bool added;
        if (flags & kEntryGlobal) {
            const unsigned char* data = bytes.data();
            if (entryCodecOf(flags, unpacked) == EntryCodec::Zlib) {
                // The global package holds zlib entries inflated: every codec bit goes, since
                // with bit 0x2 gone a remaining LZ4 bit would claim the plain bytes were LZ4.
                if (!unpackedSizePlausible(EntryCodec::Zlib, packed, unpacked)) {
                    android::logPrint(android::LOG_ERROR, kTag, "package: %s: entry %s claims %u bytes from %u stored",
                                      from->getPackagePath(), name.c_str(), unpacked, packed);
                    return false;
                }
                inflated.resize(unpacked);
                if (!decodeStoredBytes(bytes.data(), packed, flags, inflated.data(), unpacked, name.c_str())) return false;
                data = inflated.data();
                flags &= ~kEntryCodecBits;
                // The bytes are plain now, so the stored size equals the unpacked size: 40 stored
                // bytes that inflate to 100 are added with 100 for both.
                packed = unpacked;
            }
            // This mutex is taken before the global package's own, which addPackedFile locks, and
            // the flush at the end uses the same order. Reversing it in one place could let two
            // threads block each other.
            rt::RecursiveMutex::AutoLock lock(rt::GetPersistentManagerMutex());
            added = global->addPackedFile(name.c_str(), hash, data, unpacked, flags, packed, stamp, onlyIfNewer);
            anyGlobal = true;
        } else {
            added = addPackedFile(name.c_str(), hash, bytes.data(), unpacked, flags, packed, stamp, onlyIfNewer);
        }
        // The merge ends at the first failure without a flush; entries added before it stay in the
        // tables in memory, and the packages stay dirty.
        if (!added) {
            android::logPrint(android::LOG_ERROR, kTag, "package: merge of %s into %s stopped at %s",
                              from->getPackagePath(), m_path.c_str(), name.c_str());
            return false;
        }
    }
    bool ok;
    {
        rt::RecursiveMutex::AutoLock lock(m_mutex);
        // Nothing is dirty when each entry was skipped as older, and then no flush is needed.
        ok = !m_dirty || flushLocked();
    }
    if (anyGlobal) {
        rt::RecursiveMutex::AutoLock pmLock(rt::GetPersistentManagerMutex());
        rt::RecursiveMutex::AutoLock lock(global->m_mutex);
        // The flush stands before `ok` in the condition, so the global package is written even
        // when flushing this one failed.
        ok = (!global->m_dirty || global->flushLocked()) && ok;
    }
    return ok;
}

// ---- Closing ----------------------------------------------------------------------------

Package::~Package() {
    rt::RecursiveMutex::AutoLock lock(m_mutex);
    if (!m_file) return;
    if (!m_readOnly) {
        // Dropping comes before the dirty test because it sets the flag itself: removed entries
        // leave the tables here even if an earlier flush had already saved their deleted marks.
        dropDeletedEntries();
        if (m_dirty && !flushLocked())
            android::logPrint(android::LOG_ERROR, kTag, "package: %s closed with unflushed changes", m_path.c_str());
    }
    std::fclose(m_file);
    m_file = nullptr;
}

IPackage* openPackage(const char* path, uint32_t flags) {
    if (!path) return nullptr;
    // The second flag means without names, so it is inverted for the constructor, which asks
    // whether to read them.
    Package* package = new Package(path, (flags & kOpenReadOnly) != 0, (flags & kOpenNoNames) == 0);
    if (!package->isOpen()) {
        delete package;
        return nullptr;
    }
    return package;
}

IPackage* createPackage(const char* path, uint32_t chunkSize, uint32_t userDataSize) {
    if (!path) return nullptr;
    // Refused before anything is truncated: such a header could never be opened again.
    if (chunkSize < kMinChunkSizeField || userDataSize > kMaxEntrySize - kEntryBaseSize) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot create %s with chunk size %u and %u bytes of user data",
                          path, chunkSize, userDataSize);
        return nullptr;
    }
    // Fields not set here keep the defaults of PackageHeader.
    PackageHeader header;
    header.chunkSize = chunkSize;
    // 12 bytes of user data on a base of 28 give entries of 40 bytes, and getFileUserDataSize
    // later returns the 12 again.
    header.entrySize = kEntryBaseSize + userDataSize;
    unsigned char bytes[kHeaderSize];
    header.store(bytes);
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot create %s: %s", path, std::strerror(errno));
        return nullptr;
    }
    bool ok = std::fwrite(bytes, 1, kHeaderSize, file) == kHeaderSize;
    // The file is closed even after a short write, and a failure to close counts as a failed
    // write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        android::logPrint(android::LOG_ERROR, kTag, "package: cannot write %s", path);
        return nullptr;
    }
    // A new archive goes through the same checks as an existing one, with flags 0 for writable and
    // with names.
    return openPackage(path, 0);
}

void closePackage(IPackage* package) {
    if (!package) return;
    // The interface's destructor is protected and not virtual, so the object has to be deleted
    // through its concrete type.
    Package* p = dynamic_cast<Package*>(package);
    if (p) delete p;
}

}  // namespace zp
