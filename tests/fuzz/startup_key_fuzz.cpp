// The start-up key reader on outside bytes: the key it finds is terminated, fits the buffer,
// holds no blank or line end, and sits right after a "vkey=" within the first 1024 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/player/StartupKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks a buffer size: small ones cut the key.
    const std::size_t capacity = data[0] == 0 ? kStartupKeyCapacity : data[0];
    std::vector<char> bytes(data + 1, data + size);
    std::vector<char> key(capacity);
    const std::size_t n = findStartupKey(bytes.data(), bytes.size(), key.data(), capacity);
    if (n >= capacity || key[n] != '\0' || std::strlen(key.data()) != n) std::abort();
    for (std::size_t i = 0; i < n; ++i)
        if (key[i] == ' ' || key[i] == '\n' || key[i] == '\r') std::abort();
    if (n > 0) {
        const std::size_t searched = bytes.size() < kStartupKeyReadSize ? bytes.size() : kStartupKeyReadSize;
        const void* marker = memmem(bytes.data(), searched, "vkey=", 5);
        if (!marker) std::abort();
        const char* after = static_cast<const char*>(marker) + 5;
        if (std::memcmp(after, key.data(), n) != 0) std::abort();
    }
    return 0;
}
