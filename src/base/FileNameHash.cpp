#include "base/FileNameHash.h"

namespace {

struct CryptTable {
    uint32_t words[1280];
    unsigned char fold[256];

    CryptTable() {
        uint32_t seed = 0x00100001;
        for (unsigned i = 0; i < 256; ++i) {
            for (unsigned r = 0; r < 5; ++r) {
                seed = (seed * 125 + 3) % 0x2AAAAB;
                uint32_t high = seed & 0xFFFF;
                seed = (seed * 125 + 3) % 0x2AAAAB;
                uint32_t low = seed & 0xFFFF;
                words[r * 256 + i] = high << 16 | low;
            }
        }
        for (unsigned b = 0; b < 256; ++b)
            fold[b] = static_cast<unsigned char>((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b);
    }
};

// A function-local static is built once, thread-safely, before its first use, so the
// hash is ready even when called from another static initialiser or a worker thread.
const CryptTable& table() {
    static const CryptTable t;
    return t;
}

}  // namespace

void initCryptTable() { (void)table(); }

uint32_t cryptTableWord(unsigned index) { return index < 1280 ? table().words[index] : 0; }

uint32_t hashFileName(const char* name) {
    const CryptTable& t = table();
    uint32_t seed1 = 0x7FED7FED;
    uint32_t seed2 = 0xEEEEEEEE;
    if (!name) return seed1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        uint32_t k = t.fold[*p];
        seed1 = t.words[k] ^ (seed1 + seed2);
        seed2 = k + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}
