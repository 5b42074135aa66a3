// A file of outside bytes in a keyed directory (hashed name, scrambled content), read
// whole and as a stream in pieces, at offsets and after seeks: every read must give the
// file's bytes unscrambled at their own offsets, and nothing past its end.
//
// Input: u8 key choice, u8 read plan, then the file's bytes as stored on disk.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzVfsTable.h"
#include "base/FileNameHash.h"

namespace {

const char* const kKeys[] = {"", "k", "zorvane", "a key text that is rather longer than the others"};
const char kName[] = "data/level.bytes";

// Where a keyed directory keeps `name`: hex of (name hash ^ key) without leading zeros,
// under a folder of its first two characters. A plain directory keeps the name as it is.
std::string storedName(uint32_t key) {
    if (key == 0) return kName;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", hashFileName(kName) ^ key);
    return std::string(hex).substr(0, 2) + "/" + hex;
}

uint8_t plain(const std::vector<uint8_t>& stored, std::size_t at, uint32_t key) {
    return uint8_t(stored[at] ^ uint8_t(key >> (8 * (at % 4))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    zvfuzz::InputReader in(data, size);
    const char* keyText = kKeys[in.byte() % 4];
    uint8_t plan = in.byte();
    const std::vector<uint8_t> stored = in.rest();
    const uint32_t key = *keyText ? hashFileName(keyText) : 0;
    const std::string dir = zvfuzz::scratchFile("keyed/");
    zvfuzz::removeTree(dir);
    const std::string file = dir + storedName(key);
    std::string folder = file.substr(0, file.rfind('/'));
    for (std::size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0755);
    if (!zvfuzz::writeFile(file, stored)) return 0;

    zvfuzz::FuzzVfsTable table;
    ZV_FUZZ_CHECK(vfsMount(table, dir.c_str(), true, keyText, plan & 1, false) == 1);

    size_t got = 0;
    unsigned char* whole = vfsReadFileData(table, kName, &got, (plan & 2) != 0);
    ZV_FUZZ_CHECK(whole != nullptr && got == stored.size());
    for (std::size_t i = 0; i < got; ++i) ZV_FUZZ_CHECK(whole[i] == plain(stored, i, key));
    if (plan & 2) ZV_FUZZ_CHECK(whole[got] == 0);
    std::free(whole);

    VfsReadStream s;
    ZV_FUZZ_CHECK(vfsOpenStream(table, kName, &s));
    ZV_FUZZ_CHECK(vfsStreamSize(&s) == int64_t(stored.size()));
    // Pieces of 1 to 64 bytes in turn, from the start.
    std::vector<unsigned char> buffer(80);
    std::size_t at = 0;
    for (std::size_t piece = 1 + plan % 64;; piece = 1 + (piece * 7 + 3) % 64) {
        int64_t n = vfsStreamRead(&s, buffer.data(), piece);
        ZV_FUZZ_CHECK(n >= 0 && std::size_t(n) <= piece);
        for (int64_t i = 0; i < n; ++i) ZV_FUZZ_CHECK(buffer[std::size_t(i)] == plain(stored, at + std::size_t(i), key));
        at += std::size_t(n);
        if (n == 0) break;
    }
    ZV_FUZZ_CHECK(at == stored.size());
    // Reads at offsets, and a seek back before a sequential read.
    for (std::size_t offset = plan % 7; offset < stored.size() + 3; offset += 1 + stored.size() / 5) {
        int64_t n = vfsStreamReadAt(&s, int64_t(offset), buffer.data(), 9);
        std::size_t want = offset < stored.size() ? std::min<std::size_t>(9, stored.size() - offset) : 0;
        ZV_FUZZ_CHECK(n == int64_t(want));
        for (std::size_t i = 0; i < want; ++i) ZV_FUZZ_CHECK(buffer[i] == plain(stored, offset + i, key));
    }
    if (!stored.empty()) {
        std::size_t back = plan % stored.size();
        ZV_FUZZ_CHECK(vfsStreamSeek(&s, int64_t(back), SEEK_SET) == 0);
        ZV_FUZZ_CHECK(vfsStreamTell(&s) == int64_t(back));
        ZV_FUZZ_CHECK(vfsStreamRead(&s, buffer.data(), 1) == 1 && buffer[0] == plain(stored, back, key));
    }
    vfsCloseStream(&s);
    zvfuzz::clearLogs();
    return 0;
}
