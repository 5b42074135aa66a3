/*
 * Reads a zip through minizip in two stages. Opening walks the central directory once and copies
 * each usable entry into a vector, with a map from name to index, so later lookups do not touch
 * the file. Reading jumps back to an entry's saved directory position, opens it there and decodes
 * it, whole or piece by piece. minizip has one current entry per handle, so the reading methods
 * share that cursor, and entryOpen_ tells whether it is in use; moving to another entry closes the
 * one being read.
 */
#include "platform/android/ZipArchive.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cstdlib>
#include <cstring>

#include "platform/android/AndroidLog.h"

namespace {

const char kTag[] = "ZipArchive";

unzFile asUnz(void* h) { return static_cast<unzFile>(h); }

// Whether the entry's stored bytes, which lie in a file of `fileLength` bytes, can decode to
// its recorded size: stored entries hold exactly that many, deflate expands at most about
// 1032:1. A larger claim is a damaged directory and gets nothing allocated for it.
bool sizePlausible(const ZipEntryInfo& e, uint64_t fileLength) {
    // Checked first so that the product below stays in proportion to the real file. If stat failed
    // at open, fileLength is 0 and an entry with stored bytes is refused here.
    if (e.packedSize > fileLength) return false;
    if (e.method == 0) return e.unpackedSize == e.packedSize;
    // For example, 10 packed bytes may claim up to 10 * 1040 + 1024 = 11424 bytes; the constant
    // leaves slack for tiny entries.
    return e.unpackedSize <= e.packedSize * 1040 + 1024;
}

}  // namespace

ZipArchive::~ZipArchive() { close(); }

bool ZipArchive::open(const char* path) {
    close();
    if (!path || !*path) {
        android::logPrint(android::LOG_ERROR, kTag, "no zip path given");
        return false;
    }
    unzFile z = unzOpen64(path);
    if (!z) {
        android::logPrint(android::LOG_ERROR, kTag, "cannot open zip %s", path);
        return false;
    }
    // Set before the walk so that close() can release the handle if the directory turns out to be
    // damaged.
    handle_ = z;
    path_ = path;
    struct stat st;
    fileLength_ = stat(path, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    int rc = unzGoToFirstFile(z);
    while (rc == UNZ_OK) {
        unz_file_info64 info;
        char name[1024];
        // The buffer must also hold the NUL: a name of 1023 bytes fits, one of 1024 is skipped.
        if (unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            // A name we cannot hold whole would be found under another name: leave it out.
            android::logPrint(android::LOG_WARN, kTag, "skipping an unreadable entry in %s", path);
        } else {
            unz64_file_pos pos;
            unzGetFilePos64(z, &pos);
            ZipEntryInfo e;
            e.name = name;
            e.unpackedSize = info.uncompressed_size;
            e.packedSize = info.compressed_size;
            e.method = static_cast<int>(info.compression_method);
            e.encrypted = (info.flag & 1u) != 0;
            e.isDirectory = !e.name.empty() && e.name.back() == '/';
            e.position = pos.pos_in_zip_directory;
            e.fileNumber = pos.num_of_file;
            // Runs before push_back, so entries_.size() is the index this entry is about to get.
            // With names a, b, a the map keeps 0 for a, and the second a is reachable by index 2
            // but not by name.
            byName_.emplace(e.name, entries_.size());  // the first of duplicate names wins
            entries_.push_back(std::move(e));
        }
        rc = unzGoToNextFile(z);
    }
    // The end-of-list code is the normal way out of the loop. Another code means the walk stopped
    // early, and a partial listing is not kept.
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        android::logPrint(android::LOG_ERROR, kTag, "damaged central directory in %s", path);
        close();
        return false;
    }
    return true;
}

// Can be called repeatedly: after the first call the handle is null and the rest is already empty.
// References obtained from entryAt() or path() must not be used for their old contents afterwards.
void ZipArchive::close() {
    if (handle_) {
        if (entryOpen_) unzCloseCurrentFile(asUnz(handle_));
        unzClose(asUnz(handle_));
    }
    handle_ = nullptr;
    entryOpen_ = false;
    path_.clear();
    entries_.clear();
    byName_.clear();
}

long ZipArchive::findEntry(const char* name) const {
    if (!name) return -1;
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : static_cast<long>(it->second);
}

// Moves minizip's cursor by the position saved at open, without searching by name, so duplicates
// stay distinct. An entry still open is closed first and its checksum result is dropped.
bool ZipArchive::goTo(std::size_t index) {
    if (!handle_ || index >= entries_.size()) return false;
    if (entryOpen_) closeEntry();
    unz64_file_pos pos;
    pos.pos_in_zip_directory = entries_[index].position;
    pos.num_of_file = entries_[index].fileNumber;
    return unzGoToFilePos64(asUnz(handle_), &pos) == UNZ_OK;
}

bool ZipArchive::openEntry(std::size_t index) {
    if (!goTo(index)) return false;
    const ZipEntryInfo& e = entries_[index];
    // Tested before minizip opens the entry, so entryOpen_ stays false and there is nothing to
    // close on this path.
    if (e.encrypted || (e.method != 0 && e.method != Z_DEFLATED)) {
        android::logPrint(android::LOG_ERROR, kTag, "entry %s of %s uses an unsupported method", e.name.c_str(),
                          path_.c_str());
        return false;
    }
    if (unzOpenCurrentFile(asUnz(handle_)) != UNZ_OK) {
        android::logPrint(android::LOG_ERROR, kTag, "cannot open entry %s of %s", e.name.c_str(), path_.c_str());
        return false;
    }
    entryOpen_ = true;
    return true;
}

long ZipArchive::readOpenEntry(void* buffer, std::size_t length) {
    if (!entryOpen_) return -1;
    long total = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // minizip reads at most an unsigned int at a time.
    while (length > 0) {
        // The cap of 1 GiB also keeps the count within minizip's int result. A request for 1.5 GiB
        // is asked for as 1 GiB and then the remaining 0.5 GiB.
        unsigned piece = length > 0x40000000u ? 0x40000000u : static_cast<unsigned>(length);
        int n = unzReadCurrentFile(asUnz(handle_), out, piece);
        if (n < 0) return -1;
        if (n == 0) break;
        total += n;
        out += n;
        length -= static_cast<std::size_t>(n);
    }
    return total;
}

bool ZipArchive::closeEntry() {
    if (!entryOpen_) return true;
    entryOpen_ = false;
    return unzCloseCurrentFile(asUnz(handle_)) == UNZ_OK;
}

unsigned char* ZipArchive::readEntry(std::size_t index, std::size_t* sizeOut, bool addNul) {
    if (sizeOut) *sizeOut = 0;
    if (index >= entries_.size() || entries_[index].isDirectory) return nullptr;
    const ZipEntryInfo& e = entries_[index];
    // Leaves room for the extra byte added below, so that the allocation size cannot wrap to 0.
    if (e.unpackedSize > SIZE_MAX - 1) return nullptr;
    if (!sizePlausible(e, fileLength_)) {
        android::logPrint(android::LOG_ERROR, kTag, "entry %s of %s claims %llu bytes from %llu stored", e.name.c_str(),
                          path_.c_str(), static_cast<unsigned long long>(e.unpackedSize),
                          static_cast<unsigned long long>(e.packedSize));
        return nullptr;
    }
    std::size_t size = static_cast<std::size_t>(e.unpackedSize);
    if (!openEntry(index)) return nullptr;
    // An empty entry still gets a byte, because malloc(0) may return null and would look like a
    // lack of memory. Size 5 with a NUL takes 6 bytes; size 0 without one takes 1.
    unsigned char* data = static_cast<unsigned char*>(std::malloc(size + (addNul ? 1 : 0) + (size == 0 ? 1 : 0)));
    if (!data) {
        android::logPrint(android::LOG_ERROR, kTag, "no memory for entry %s (%llu bytes)", e.name.c_str(),
                          static_cast<unsigned long long>(size));
        closeEntry();
        return nullptr;
    }
    long got = readOpenEntry(data, size);
    // One byte more must yield nothing, or the recorded size is a lie.
    unsigned char extra;
    long more = got == static_cast<long>(size) ? readOpenEntry(&extra, 1) : -1;
    // Closed before the results are judged, so the failure path leaves no entry open. minizip
    // compares the checksum only once the entry has been read to its end.
    bool crcOk = closeEntry();
    if (got != static_cast<long>(size) || more != 0 || !crcOk) {
        android::logPrint(android::LOG_ERROR, kTag, "entry %s of %s is damaged", e.name.c_str(), path_.c_str());
        std::free(data);
        return nullptr;
    }
    if (addNul) data[size] = 0;
    if (sizeOut) *sizeOut = size;
    return data;
}

bool ZipArchive::storedDataOffset(std::size_t index, uint64_t* offset) {
    if (index >= entries_.size()) return false;
    const ZipEntryInfo& e = entries_[index];
    if (e.method != 0 || e.encrypted || e.packedSize != e.unpackedSize) return false;
    if (!openEntry(index)) return false;
    // The position is known only while the entry is open, because minizip must first read the
    // local header that precedes the data. It is taken before a read, since reading would move it
    // forward.
    ZPOS64_T pos = unzGetCurrentFileZStreamPos64(asUnz(handle_));
    closeEntry();
    if (offset) *offset = pos;
    return true;
}
