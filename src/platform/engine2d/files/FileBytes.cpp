/*
 * Reads a whole disk file or package entry into one malloc'd block. Both readers learn the length
 * first, allocate one byte more for the closing zero, and free the block unless every byte
 * arrived.
 */
#include "platform/engine2d/files/FileBytes.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/android/ApkReader.h"

namespace e2d {

unsigned char* readWholeDiskFile(const char* path, const char* mode, std::size_t* size, bool* unopened) {
    *size = 0;
    if (unopened) *unopened = false;
    std::FILE* f = std::fopen(path, mode);
    if (!f) {
        if (unopened) *unopened = true;
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    // A directory opens too, and its "length" is no size: only a regular file is read.
    struct stat st;
    // The length must stay below SIZE_MAX, or n + 1 would wrap to 0 and the read would overrun the
    // block.
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) < SIZE_MAX) {
        std::size_t n = static_cast<std::size_t>(st.st_size);
        // An empty file still gets a one-byte block, so success with size 0 differs from the null
        // of a failure.
        buffer = static_cast<unsigned char*>(std::malloc(n + 1));
        if (buffer && std::fread(buffer, 1, n, f) == n) {
            buffer[n] = 0;
            *size = n;
        } else {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    std::fclose(f);
    return buffer;
}

unsigned char* readWholePackageEntry(const char* name, std::size_t* size, bool* missing) {
    *size = 0;
    if (missing) *missing = false;
    ApkFile* file = apkOpen(name);
    if (!file) {
        if (missing) *missing = true;
        return nullptr;
    }
    int64_t length = apkSize(file);
    unsigned char* buffer = nullptr;
    if (length >= 0 && static_cast<uint64_t>(length) < SIZE_MAX) {
        std::size_t n = static_cast<std::size_t>(length);
        buffer = static_cast<unsigned char*>(std::malloc(n + 1));
        std::size_t got = 0;
        // An entry may come in pieces: for 10 bytes, reads of 6 and 4 take got to 6, then 10. A
        // zero or negative result stops the loop with got short, and the block is freed.
        while (buffer && got < n) {
            int64_t r = apkRead(file, buffer + got, n - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        if (buffer && got == n) {
            buffer[n] = 0;
            *size = n;
        } else {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    apkClose(file);
    return buffer;
}

}  // namespace e2d
