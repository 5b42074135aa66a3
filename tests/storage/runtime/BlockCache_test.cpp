// The runtime's block cache policy that the serialized-file readers rely on: blocks read on
// first lock, the least recently used unlocked block freed when the cache is full, locked
// blocks never freed, surplus blocks freed as they are unlocked; and the memory reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/files/CacheReaderBase.h"
#include "platform/runtime/files/MemoryCacherReadBlocks.h"

namespace {

// A file of `blocks` blocks of 16 bytes; every byte of block b is b.
class CountingReader : public rt::CacheReaderBase {
public:
    // The file length is a multiple of the block size, so a block is either whole or past the end.
    // With 8 blocks the length is 128.
    CountingReader(std::size_t cacheSize, std::size_t blocks) : CacheReaderBase(16, cacheSize), m_Length(blocks * 16) {}
    // These tests reach the file through locked blocks only, so a direct read simply reports
    // failure.
    int64_t DirectRead(void*, std::size_t, std::size_t) override { return -1; }
    std::size_t GetFileLength() const override { return m_Length; }
    std::vector<std::size_t> reads;

protected:
    int64_t ReadBlock(std::size_t block, uint8_t* memory) override {
        // Recorded before the range check, so an attempt to read past the end counts as a read
        // too. Hits in the cache never get here, which is how the tests tell a hit from a miss.
        reads.push_back(block);
        if (block * 16 >= m_Length) return 0;
        std::memset(memory, int(block), 16);
        return 16;
    }

private:
    std::size_t m_Length;
};

struct PolicyCase {
    const char* label;
    std::size_t cacheSize;
    const char* ops;     // "L3" locks block 3, "U3" unlocks it
    // Compared as a set, so the order written here doesn't matter.
    const char* cached;  // blocks in memory at the end
    const char* reads;   // block reads in order
};

std::string join(const std::vector<std::size_t>& v) {
    std::string s;
    for (std::size_t b : v) s += (s.empty() ? "" : " ") + std::to_string(b);
    return s;
}

// Runs each line of operations on a new reader and compares what stays cached and what was read.
// In the refresh case, blocks 0 and 1 fill the cache, locking 0 again makes 1 the oldest, and
// loading 2 frees 1. In the nested case, one unlock leaves block 0 locked, so loading 1 takes the
// cache past its size of 1, and unlocking 1 frees it as surplus.
TEST(BlockCache, LeastRecentlyUsedPolicy) {
    const PolicyCase cases[] = {
        {"a full cache frees the oldest", 2, "L0 U0 L1 U1 L2 U2", "1 2", "0 1 2"},
        {"a hit refreshes its stamp", 2, "L0 U0 L1 U1 L0 U0 L2 U2", "0 2", "0 1 2"},
        {"a hit reads nothing", 2, "L4 U4 L4 U4 L4 U4", "4", "4"},
        {"locked blocks stay, the cache grows past its size", 2, "L0 L1 L2", "0 1 2", "0 1 2"},
        {"the surplus goes when a block is unlocked", 2, "L0 L1 L2 U1", "0 2", "0 1 2"},
        {"unlocking within the size keeps blocks", 2, "L0 L1 L2 U1 U0 U2", "0 2", "0 1 2"},
        {"nested locks must all be undone", 1, "L0 L0 U0 L1 U1", "0", "0 1"},
        {"then the block may go", 1, "L0 L0 U0 U0 L1 U1", "1", "0 1"},
        {"an unlock of a block not cached does nothing", 1, "U5 L0 U0 U0 U0", "0", "0"},
        {"a cache of 0 keeps nothing unlocked", 0, "L0 U0 L0 U0", "", "0 0"},
        {"evicted blocks are read again", 2, "L0 U0 L1 U1 L2 U2 L0 U0", "2 0", "0 1 2 0"},
    };
    for (const PolicyCase& c : cases) {
        CountingReader r(c.cacheSize, 8);
        std::istringstream ops(c.ops);
        std::string op;
        std::vector<std::size_t> locked;
        while (ops >> op) {
            std::size_t b = std::stoul(op.substr(1));
            if (op[0] == 'L') {
                uint8_t *begin = nullptr, *end = nullptr;
                uint8_t* m = r.LockCacheBlock(b, &begin, &end);
                ASSERT_EQ(m, begin) << c.label;
                ASSERT_EQ(end - begin, 16) << c.label;
                // A block's bytes all equal its number, so the last byte shows both that the right
                // block came and that it was filled to the end.
                EXPECT_EQ(begin[15], b) << c.label;
            } else {
                r.UnlockCacheBlock(b);
            }
        }
        // Collected by asking for each of the 8 blocks in turn, which gives ascending order. The
        // expected list goes through a set to reach the same order, so "2 0" matches "0 2".
        std::vector<std::size_t> cached;
        for (std::size_t b = 0; b < 8; ++b)
            if (r.IsBlockCached(b)) cached.push_back(b);
        std::set<std::size_t> expectCached;
        std::istringstream ec(c.cached);
        std::size_t b;
        while (ec >> b) expectCached.insert(b);
        EXPECT_EQ(join(cached), join(std::vector<std::size_t>(expectCached.begin(), expectCached.end()))) << c.label;
        EXPECT_EQ(join(r.reads), c.reads) << c.label;
        EXPECT_EQ(r.GetBlockReadCount(), r.reads.size()) << c.label;
    }
}

// Block 9 would start at byte 144 of a 32 byte file, so ReadBlock returns 0. The lock still yields
// memory, but an empty range: callers must compare begin with end instead of testing for null. It
// is paired with an unlock like any other lock.
TEST(BlockCache, BlockPastTheEndHoldsNothing) {
    CountingReader r(2, 2);
    uint8_t *begin = nullptr, *end = nullptr;
    r.LockCacheBlock(9, &begin, &end);
    EXPECT_NE(begin, nullptr);
    EXPECT_EQ(begin, end);
    r.UnlockCacheBlock(9);
}

TEST(MemoryCacherReadBlocks, BlocksAndRangesOverALineOfBlocks) {
    // 40 bytes in blocks of 16: 16, 16, 8.
    std::vector<uint8_t> file(40);
    // The values run from 1 to 118 without repeating, so bytes taken from a wrong offset can't
    // match by accident.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 3 + 1);
    std::vector<uint8_t*> blocks;
    for (std::size_t at = 0; at < file.size(); at += 16) {
        uint8_t* b = static_cast<uint8_t*>(std::malloc(16));
        // The last block gets only 8 of its 16 bytes filled. The reader must take the end from the
        // file length, not from the block size.
        std::memcpy(b, file.data() + at, std::min<std::size_t>(16, file.size() - at));
        blocks.push_back(b);
    }
    rt::MemoryCacherReadBlocks r(blocks, file.size(), 16);
    EXPECT_EQ(r.GetFileLength(), 40u);
    struct Block {
        std::size_t index;
        long length;
    } bl[] = {{0, 16}, {1, 16}, {2, 8}};
    for (const Block& b : bl) {
        uint8_t *begin = nullptr, *end = nullptr;
        r.LockCacheBlock(b.index, &begin, &end);
        ASSERT_EQ(end - begin, b.length);
        EXPECT_EQ(0, std::memcmp(begin, file.data() + b.index * 16, std::size_t(b.length)));
        r.UnlockCacheBlock(b.index);
    }
    uint8_t *begin = nullptr, *end = nullptr;
    // Unlike the caching reader above, this one returns null for a block past the end.
    EXPECT_EQ(r.LockCacheBlock(3, &begin, &end), nullptr);
    struct Range {
        std::size_t position, size;
        int64_t expected;
    } ranges[] = {{0, 40, 40}, {10, 20, 20}, {30, 20, 10}, {40, 1, 0}, {100, 4, 0}, {15, 1, 1}};
    // The cases cover the whole file, a range from block 0 into block 1 (bytes 10 to 29), a range
    // cut at the end (40 - 30 = 10 bytes), starts at and past the end, and the last byte of the
    // first block.
    for (const Range& c : ranges) {
        // One byte longer than the request and filled with 0xCC, a value the file never contains.
        // The byte right after the expected count must still hold it, so a read that writes too
        // much is noticed even when the range is cut short.
        std::vector<uint8_t> out(c.size + 1, 0xCC);
        EXPECT_EQ(r.DirectRead(out.data(), c.position, c.size), c.expected) << c.position;
        if (c.expected > 0) {
            EXPECT_EQ(0, std::memcmp(out.data(), file.data() + c.position, std::size_t(c.expected)));
        }
        EXPECT_EQ(out[std::size_t(c.expected)], 0xCC);
    }
}

}  // namespace
