// "UserDefault.kv" files laid out from the file's layout: texts, a blob, numbers, a float.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/FileNameHash.h"

namespace {

void put32(std::string* s, uint32_t v) {
    // Lowest byte first on any host: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) *s += char(v >> (8 * i));
}

// N, the entries, L, the block.
std::string kvFile(const std::vector<std::array<uint32_t, 3>>& entries, const std::string& block) {
    std::string s;
    put32(&s, uint32_t(entries.size()));
    // Three words each: name hash, slot size, offset in the block. With size 0 the third word is
    // the value itself.
    for (const auto& e : entries)
        for (uint32_t w : e) put32(&s, w);
    put32(&s, uint32_t(block.size()));
    return s + block;
}

}  // namespace

ZV_FUZZ_SEEDS(userdefault) {
    float half = 0.5f;
    uint32_t bits;
    std::memcpy(&bits, &half, 4);
    // Slots of 16, 16 and 32 bytes at offsets 0, 16 and 32; the last is full, with no zero after
    // its text.
    const std::string block = std::string("hello") + std::string(11, '\0') + "AAECAw==" + std::string(8, '\0') +
                              std::string(32, 'x');
    const std::string layout = kvFile({{hashFileName("k0"), 16, 0},
                                       {hashFileName("data"), 16, 16},
                                       {hashFileName("k2"), 32, 32},
                                       {hashFileName("volume"), 0, 7},
                                       {hashFileName("ratio"), 0, bits},
                                       {hashFileName("on"), 0, 1}},
                                      block);
    // The target shifts this byte for its text lengths: 0x35 gives k0 13 characters, which fit its
    // 16-byte slot.
    for (uint8_t lengths : {0, 0x35, 0xFF}) {
        seeds.add("layout-" + std::to_string(lengths), std::string(1, char(lengths)) + layout);
    }
    seeds.add("empty-store", std::string(1, '\x11') + kvFile({}, ""));
    // Nothing follows the lengths byte, so the target writes a file of zero bytes, without even N.
    seeds.add("no-file", std::string(1, '\x22'));
}
