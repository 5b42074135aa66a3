#pragma once
// Read access to one zip file on disk (an application package is a zip), over minizip. The
// application-package reader and the 2D engine's zip reader both read zips through this.
// One object is used by one thread at a time: callers that share it hold their own lock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct ZipEntryInfo {
    std::string name;  // as stored in the archive ("assets/a.txt", "assets/dir/")
    uint64_t unpackedSize;
    uint64_t packedSize;
    int method;  // 0 stored, 8 deflated (others cannot be read)
    bool encrypted;
    bool isDirectory;   // the name ends with '/'
    uint64_t position;  // where minizip finds the entry again (opaque)
    uint64_t fileNumber;
};

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the zip and reads its central directory once. False (and logged) when the file is
    // missing or not a zip; the object is then closed.
    bool open(const char* path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }

    std::size_t entryCount() const { return entries_.size(); }
    const ZipEntryInfo& entryAt(std::size_t index) const { return entries_[index]; }
    // Index of the entry with exactly this name (zip names are case-sensitive), or -1.
    long findEntry(const char* name) const;

    // The whole decoded entry as a new heap block of unpackedSize bytes (plus one NUL when
    // asked; released with free). None when the entry cannot be read completely, does not
    // match its recorded size or checksum, or the memory is not there.
    unsigned char* readEntry(std::size_t index, std::size_t* sizeOut, bool addNul = false);

    // Piecewise reading of one entry at a time.
    bool openEntry(std::size_t index);
    // Decoded bytes delivered (0 at the end), or -1 on a damaged entry.
    long readOpenEntry(void* buffer, std::size_t length);
    // False when the entry's checksum did not match what was read.
    bool closeEntry();

    // For a stored, unencrypted entry: the absolute offset of its bytes in the zip file, so a
    // reader can seek within it without decoding. False for any other entry.
    bool storedDataOffset(std::size_t index, uint64_t* offset);

private:
    bool goTo(std::size_t index);

    void* handle_ = nullptr;  // minizip's unzFile
    std::string path_;
    uint64_t fileLength_ = 0;  // of the zip file, taken at open
    std::vector<ZipEntryInfo> entries_;
    std::unordered_map<std::string, std::size_t> byName_;
    bool entryOpen_ = false;
};
