/*
 * Cuts the key out of the start of an ini file held in the application package. The reader
 * collects the bytes in a stack buffer, the finder copies the key to the caller, and the stack
 * buffer is wiped.
 */
#include "host/player/StartupKey.h"

#include <cstring>

#include "platform/android/ApkReader.h"

namespace {

const char kMarker[] = "vkey=";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;

bool endsKey(char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\0'; }

}  // namespace

void wipeSecret(void* buffer, std::size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (size--) *p++ = 0;
}

std::size_t findStartupKey(const char* bytes, std::size_t size, char* key, std::size_t capacity) {
    if (!key || capacity == 0) return 0;
    key[0] = '\0';
    if (!bytes) return 0;
    // Bytes past the limit are ignored, even when the marker starts inside it and the key runs on.
    if (size > kStartupKeyReadSize) size = kStartupKeyReadSize;
    // The bytes are searched as they are: a NUL before the marker does not hide it.
    const void* found = size >= kMarkerLength ? memmem(bytes, size, kMarker, kMarkerLength) : nullptr;
    if (!found) return 0;
    const char* p = static_cast<const char*>(found) + kMarkerLength;
    const char* end = bytes + size;
    std::size_t n = 0;
    // Stops one short of the capacity to keep room for the terminator: "vkey=abcd" with capacity 3
    // gives "ab" and returns 2.
    while (p + n < end && !endsKey(p[n]) && n + 1 < capacity) {
        key[n] = p[n];
        ++n;
    }
    key[n] = '\0';
    return n;
}

std::size_t readStartupKey(const char* iniPath, char* key, std::size_t capacity) {
    if (key && capacity) key[0] = '\0';
    ApkFile* file = apkOpen(iniPath);
    if (!file) return 0;
    char buffer[kStartupKeyCapacity];
    std::size_t got = 0;
    // One read may return less than asked, so reading goes on until the limit, the end or an
    // error.
    while (got < kStartupKeyReadSize) {
        const int64_t n = apkRead(file, buffer + got, kStartupKeyReadSize - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    apkClose(file);
    buffer[got] = '\0';
    const std::size_t length = findStartupKey(buffer, got, key, capacity);
    // Only the local copy is wiped; the caller wipes `key`.
    wipeSecret(buffer, sizeof buffer);
    return length;
}
