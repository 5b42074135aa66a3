// Main data files from the serialized-file writer: every manager the runtime reads, named
// assets, and near-misses with counts and lengths the bytes cannot hold.
#include "FuzzSeeds.h"
#include "support/SerializedFileWriter.h"

namespace {

// Least significant byte first, the order the target's countedTexts reads; the casts keep the low
// eight bits, and the braces would refuse the narrowing without them.
serfix::Bytes u32(uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}

// Nothing goes between the parts, so a count or length sits directly before what it counts.
serfix::Bytes cat(std::initializer_list<serfix::Bytes> parts) {
    serfix::Bytes out;
    for (const serfix::Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The length counts bytes, with no terminator or padding: "Main" becomes 4, 0, 0, 0 and its four
// letters, 8 bytes.
serfix::Bytes text(const std::string& s) { return cat({u32(static_cast<uint32_t>(s.size())), {s.begin(), s.end()}}); }

}  // namespace

ZV_FUZZ_SEEDS(global_managers) {
    // The entries point at 2 and 3, the numbers of the panel and icon objects in the first seed.
    const serfix::Bytes container =
        serfix::buildContainerBytes({{"ui/panel", "mainData", 2}, {"ui/icon", "mainData", 3}});
    // 4 bytes of count, 8 for "Main" and 10 for "Battle", 22 in all.
    const serfix::Bytes levels = cat({u32(2), text("Main"), text("Battle")});
    seeds.add("all", serfix::buildSerializedFile({{1, 11, container, 0},
                                                  {2, 21, text("panel"), 0},
                                                  {3, 28, text("icon"), 0},
                                                  {4, 13, levels, 0},
                                                  {5, 14, text("scripts"), 0}}));
    seeds.add("levels-only", serfix::buildSerializedFile({{1, 13, cat({u32(1), text("Only")}), 0}}));
    // The count claims 1073741824 levels, but a single 5-byte text follows it.
    seeds.add("level-count-too-large", serfix::buildSerializedFile({{1, 13, cat({u32(0x40000000), text("x")}), 0}}));
    // The level's length says 900 with 6 bytes left, and the second object's says 77 with none.
    seeds.add("name-longer-than-bytes", serfix::buildSerializedFile({{1, 13, cat({u32(1), u32(900), text("ab")}), 0},
                                                                     {2, 21, u32(77), 0}}));
    seeds.add("no-managers", serfix::buildSerializedFile({{1, 28, text("icon"), 0}}));
    // A path that names the main data file itself up to its NUL byte.
    seeds.add("path-with-nul", serfix::buildSerializedFile({{1, 11,
                                                             serfix::buildContainerBytes({{"ui/panel", "mainData", 2},
                                                                                          {"ui/icon", std::string("mainData\0.assets", 16), 3}}),
                                                             0},
                                                            {2, 21, text("panel"), 0},
                                                            {3, 28, text("icon"), 0}}));
}
