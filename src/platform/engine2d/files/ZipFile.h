#pragma once
// The 2D engine's zip reader: walk the entries of a zip in archive order and read one entry
// at a time in pieces. It reads through the same zip code as the application package.
// One object belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/android/ZipArchive.h"

namespace e2d {

struct ZipEntry {
    std::string name;  // as stored ("dir/", "dir/a.txt")
    uint64_t unpackedSize = 0;
    bool isDirectory = false;  // the name ends with '/'
};

class ZipFile {
public:
    ZipFile() = default;
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // False (logged by the zip code) when the file is missing or not a zip.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return m_zip.isOpen(); }

    // Moves to the first / next entry; false when there is none (any open entry is closed).
    bool goToFirstEntry();
    bool goToNextEntry();
    // The entry at the cursor; false when the cursor is not on one.
    bool getCurrentEntry(ZipEntry* entry) const;

    // Opens the entry at the cursor for reading; false for a directory, an encrypted entry or
    // a method other than stored and deflate.
    bool openCurrentEntry();
    // Decoded bytes read (0 at the end of the entry), or -1 when the entry is damaged.
    long readCurrentEntry(void* buffer, std::size_t length);
    // False when the bytes read did not match the entry's checksum.
    bool closeCurrentEntry();

private:
    ZipArchive m_zip;
    std::size_t m_cursor = 0;
};

}  // namespace e2d
