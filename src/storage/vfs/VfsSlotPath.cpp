/*
 * Turns a name looked up in a directory slot into a path on disk, and undoes the content scramble
 * of keyed files. vfsComposeSlotPath picks the form by the slot's flag; the keyed form draws on
 * the caller's shared name hash, so the value computed for one slot serves the next. Both forms
 * check the full length before they write, so a false result leaves the output buffer untouched.
 */
#include "storage/vfs/VfsSlotPath.h"

#include <cstring>

#include "base/FileNameHash.h"
#include "base/LogTag.h"

const char* const kVfsLogTag = kZorvaneLogTag;

uint32_t (*vfsNameHashFunction)(const char* name) = hashFileName;

namespace {

// "%x" without the formatting machinery: this runs for every keyed slot of every lookup.
std::size_t hexText(uint32_t v, char* out) {
    static const char digits[] = "0123456789abcdef";
    char tmp[8];
    std::size_t n = 0;
    // The body runs at least once, so 0 gives "0" and not an empty text. Digits come out lowest
    // first, hence the reversed copy below.
    do {
        tmp[n++] = digits[v & 0xF];
        v >>= 4;
    } while (v);
    for (std::size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

}  // namespace

bool vfsComposePlainPath(const VfsSlot& slot, const char* name, char (&out)[kVfsPathCapacity]) {
    std::size_t dirLen = std::strlen(slot.directory);
    std::size_t nameLen = std::strlen(name);
    // Equality is refused too, because the NUL needs a byte: 255 characters fit, 256 do not.
    if (dirLen + nameLen >= kVfsPathCapacity) return false;
    std::memcpy(out, slot.directory, dirLen);
    std::memcpy(out + dirLen, name, nameLen + 1);
    return true;
}

bool vfsComposeKeyedPath(const VfsSlot& slot, const char* name, uint32_t* nameHash, char (&out)[kVfsPathCapacity]) {
    std::size_t dirLen = std::strlen(slot.directory);
    char hex[8];
    // Eight digits is the most a 32-bit value needs. The text has no NUL, so its length n must
    // travel with it.
    std::size_t n = hexText(vfsSharedNameHash(name, nameHash) ^ slot.key, hex);
    // For example, 0x1a2b becomes "1a/1a2b" after the directory, and 0x7 becomes "7/7".
    std::size_t head = n < 2 ? n : 2;  // a one-character text is its own folder
    std::size_t total = dirLen + head + 1 + n;
    if (total >= kVfsPathCapacity) return false;
    char* p = out;
    std::memcpy(p, slot.directory, dirLen);
    p += dirLen;
    std::memcpy(p, hex, head);
    p += head;
    *p++ = '/';
    std::memcpy(p, hex, n);
    p[n] = '\0';
    return true;
}

bool vfsComposeSlotPath(const VfsSlot& slot, const char* name, uint32_t* nameHash, char (&out)[kVfsPathCapacity]) {
    return (slot.flags & kVfsSlotKeyed) ? vfsComposeKeyedPath(slot, name, nameHash, out)
                                        : vfsComposePlainPath(slot, name, out);
}

void vfsDescramble(unsigned char* data, std::size_t n, uint64_t fileOffset, uint32_t key) {
    if (key == 0 || n == 0) return;
    unsigned char k[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                          static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
    std::size_t i = 0;
    // The key byte depends on the place in the file, not in the buffer, so a file can be read in
    // pieces. With offset 6 and 7 bytes, the first two take k[2] and k[3], the next four a whole
    // word, and the last one k[0].
    unsigned phase = static_cast<unsigned>(fileOffset & 3u);
    // Bring the file offset to a multiple of 4, then go word by word.
    while (i < n && phase != 0) {
        data[i++] ^= k[phase];
        phase = (phase + 1) & 3u;
    }
    uint32_t word;
    std::memcpy(&word, k, 4);  // the key bytes in file order, whatever the host's byte order
    for (; i + 4 <= n; i += 4) {
        uint32_t v;
        std::memcpy(&v, data + i, 4);
        v ^= word;
        std::memcpy(data + i, &v, 4);
    }
    // Any bytes left start at a file offset that is a multiple of 4, so the key restarts at its
    // first byte.
    for (unsigned j = 0; i < n; ++i, ++j) data[i] ^= k[j];
}
