/*
 * Checks the file name hash and its word table in two ways: against fixed values, and against a
 * second implementation that builds its own table at run time. The fixed words and hashes anchor
 * both, since two implementations could agree on the same mistake. The reference then covers
 * inputs too many to list, such as every high byte and thousands of random names.
 */
#include "base/FileNameHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// An independent reference, written from the algorithm's words with different code: the
// table is built column-major into a 2-D array, the fold is done arithmetically per byte.
class ReferenceHash {
public:
    // One seed runs through the whole table, so the loop order matters: the five rows of a column
    // are filled before the next column starts.
    ReferenceHash() {
        uint64_t seed = 0x00100001;
        for (int col = 0; col < 256; ++col) {
            for (int row = 0; row < 5; ++row) {
                // Each word takes two steps, high half first. The first step gives 2446790 =
                // 0x2555C6 and the second 0x1036E2, so word 0 is 0x55C636E2.
                seed = (seed * 125 + 3) % 0x2AAAAB;
                uint64_t hi = seed & 0xFFFF;
                seed = (seed * 125 + 3) % 0x2AAAAB;
                uint64_t lo = seed & 0xFFFF;
                rows_[row][col] = static_cast<uint32_t>((hi << 16) | lo);
            }
        }
    }
    uint32_t word(int row, int col) const { return rows_[row][col]; }
    uint32_t operator()(const std::string& s) const {
        uint64_t s1 = 0x7FED7FED, s2 = 0xEEEEEEEE;
        for (unsigned char c : s) {
            unsigned k = c;
            if (k >= 0x41 && k <= 0x5A) k += 0x20;
            // The sums are taken in 64 bits and masked to imitate 32-bit wrapping. The order
            // counts: s2 uses the s1 just computed, and the folded byte.
            s1 = (rows_[0][k] ^ ((s1 + s2) & 0xFFFFFFFFu)) & 0xFFFFFFFFu;
            s2 = (k + s1 + s2 + ((s2 << 5) & 0xFFFFFFFFu) + 3) & 0xFFFFFFFFu;
        }
        return static_cast<uint32_t>(s1);
    }

private:
    uint32_t rows_[5][256];
};

TEST(FileNameHash, CryptTableCheckWords) {
    EXPECT_EQ(cryptTableWord(0), 0x55C636E2u);
    EXPECT_EQ(cryptTableWord(1), 0x02BE0170u);
    EXPECT_EQ(cryptTableWord(256), 0x76F8C1B1u);
    ReferenceHash ref;
    // The flat index runs row by row, so word 256 is row 1, column 0.
    for (unsigned i = 0; i < 1280; ++i) ASSERT_EQ(cryptTableWord(i), ref.word(i / 256, i % 256)) << i;
}

TEST(FileNameHash, KnownValues) {
    struct Case {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0x7FED7FEDu},
        {"abc", 0xD839C6EAu},
        {"ABC", 0xD839C6EAu},
        {"name", 0x1245B642u},
        {"affect_start", 0xA69B3131u},
        {"affect_end", 0xAB89585Fu},
        {"ribbon_width", 0x919CB62Bu},
    };
    for (const Case& c : cases) EXPECT_EQ(hashFileName(c.name), c.hash) << '"' << c.name << '"';
    // A null name hashes like the empty one: no byte is mixed in and the start value comes back.
    EXPECT_EQ(hashFileName(nullptr), 0x7FED7FEDu);
}

TEST(FileNameHash, CaseFoldsLettersOnly) {
    EXPECT_EQ(hashFileName("Scripts/Main.LUA"), hashFileName("scripts/main.lua"));
    // Slash and backslash stay different, so a path must be spelled with the same separators to
    // get the same hash.
    EXPECT_NE(hashFileName("a\\b"), hashFileName("a/b"));
    // '[' (0x5B) and '{' (0x7B) are not letters: no folding around the alphabet's edges.
    EXPECT_NE(hashFileName("["), hashFileName("{"));
    // These two sit just below 'A' and 'a' and are also 0x20 apart, so a range one too wide would
    // fold them together.
    EXPECT_NE(hashFileName("@"), hashFileName("`"));
}

TEST(FileNameHash, HighBytesTakePartUnsigned) {
    ReferenceHash ref;
    const std::string utf8 = "\xE5\x9B\xBE/\xC3\xA9t\xC3\xA9.png";
    EXPECT_EQ(hashFileName(utf8.c_str()), ref(utf8));
    // Taken as a signed char, these bytes would be negative and index outside the table.
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string s(1, static_cast<char>(b));
        ASSERT_EQ(hashFileName(s.c_str()), ref(s)) << b;
    }
    // 0xC1 is not folded to 0xE1 (only ASCII letters fold).
    EXPECT_NE(hashFileName("\xC1"), hashFileName("\xE1"));
}

TEST(FileNameHash, MatchesReferenceOnManyNames) {
    ReferenceHash ref;
    std::mt19937 rng(1234);
    // Bytes start at 1 because a zero would end the C string early, while the reference reads the
    // whole std::string.
    std::uniform_int_distribution<int> len(1, 80), byte(1, 255);
    for (int i = 0; i < 2000; ++i) {
        std::string s;
        int n = len(rng);
        for (int j = 0; j < n; ++j) s.push_back(static_cast<char>(byte(rng)));
        ASSERT_EQ(hashFileName(s.c_str()), ref(s)) << i;
    }
    const char* names[] = {"scripts/main.lua", "UserDefault.kv", "mainData", "sharedassets0.assets",
                           "ui/layout/login.xml", "textures/Atlas_01.zsprite"};
    for (const char* n : names) EXPECT_EQ(hashFileName(n), ref(n)) << n;
}

}  // namespace
