// test-labels: tsan
#include "storage/Md5.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "support/TestFiles.h"

namespace {

using testfiles::TempDir;

// Checks the MD5 routines against fixed digests, against the system's md5sum command, and against
// each other in their buffer, piecewise, file and stream forms. Digests are compared as 32
// upper-case hex characters, and digestText and md5sumOf bring both sides to that shape. Random
// input comes from a seeded generator, so a failing length can be repeated exactly. The all-zero
// text in kZero stands for "no data was digested", which these tests keep apart from the real MD5
// of an empty message.
const std::string kZero(32, '0');

std::string digestText(const unsigned char digest[16]) {
    // MD52String writes 32 characters and no terminator, so the zero left in the 33rd place is
    // what ends the string.
    char text[33] = {0};
    MD52String(text, digest);
    return text;
}

std::string md5Of(const std::string& bytes) {
    unsigned char digest[16];
    MD5_buffer(digest, bytes.data(), bytes.size());
    return digestText(digest);
}

std::string randomBytes(std::size_t n, unsigned seed) {
    // The output of mt19937 for a given seed is fixed by the C++ standard, so equal arguments give
    // equal bytes on each run.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}


// Digests of files as the md5sum command reports them, upper-cased, in argument order.
std::vector<std::string> md5sumOf(const std::vector<std::string>& files) {
    std::string cmd = "md5sum";
    // Single quotes keep the shell from splitting or expanding a path.
    for (const std::string& f : files) cmd += " '" + f + "'";
    std::vector<std::string> sums;
    FILE* p = popen(cmd.c_str(), "r");
    // The empty list is not mistaken for success: both callers compare against a non-empty
    // expectation.
    if (!p) return sums;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        // Each output line starts with the 32 hex digits, followed by the file name. A file md5sum
        // cannot read yields no line here, so the list comes out shorter than the arguments.
        std::string s(line, 32);
        // The lambda takes unsigned char because toupper is undefined for negative values other
        // than EOF.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
        sums.push_back(s);
    }
    pclose(p);
    return sums;
}

TEST(Md5, Rfc1321Suite) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) EXPECT_EQ(md5Of(c.message), c.digest) << c.message;

    // The empty message through the reference routines; the buffer form says "no data".
    MD5_CTX ctx;
    MD5Init(&ctx);
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    EXPECT_EQ(digestText(digest), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5Of(""), kZero);
    // The return value is the number of bytes digested, so a zero length gives 0 even with a valid
    // pointer.
    EXPECT_EQ(MD5_buffer(digest, "abc", 0), 0u);
    EXPECT_EQ(MD5_buffer(digest, "abc", 3), 3u);
}

TEST(Md5, FinalClearsTheContextAndTextHasNoTerminator) {
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&ctx);
    // The whole context is zero after MD5Final, so it needs a new MD5Init before it can be used
    // again.
    EXPECT_TRUE(std::all_of(raw, raw + sizeof ctx, [](unsigned char b) { return b == 0; }));

    char text[34];
    std::fill(text, text + sizeof text, '#');
    // Both sides are char pointers, so this checks that the caller's own buffer is returned, not
    // what it holds.
    EXPECT_EQ(MD52String(text, digest), text);
    EXPECT_EQ(std::string(text, 32), "900150983CD24FB0D6963F7D28E17F72");
    // Index 32 is where a terminator would go; the surviving '#' shows that exactly 32 characters
    // were written.
    EXPECT_EQ(text[32], '#');
}

TEST(Md5, PiecewiseUpdatesAndPaddingBoundariesMatchMd5sum) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // Padding adds one byte and an 8-byte length to 64-byte blocks. 55 + 1 + 8 = 64 still fits one
    // block, while 56 spills into a second; 119 and 120 are the same edge one block later.
    const std::size_t lengths[] = {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4097};
    std::vector<std::string> files, ours;
    for (std::size_t n : lengths) {
        std::string bytes = randomBytes(n, static_cast<unsigned>(n));
        files.push_back(dir.write("f" + std::to_string(n), bytes));
        // Fed in uneven pieces, so the pending buffer fills and empties at every offset.
        MD5_CTX ctx;
        MD5Init(&ctx);
        // Piece sizes run 1, 4, 13, 40, 50, 9 and so on, never above 71. The last one is cut to
        // what remains: for n = 55 the pieces are 1, 4, 13 and 37.
        for (std::size_t at = 0, piece = 1; at < n; at += piece, piece = piece * 3 % 71 + 1)
            MD5Update(&ctx, reinterpret_cast<const unsigned char*>(bytes.data()) + at, std::min(piece, n - at));
        unsigned char digest[16];
        MD5Final(digest, &ctx);
        EXPECT_EQ(digestText(digest), md5Of(bytes)) << n;
        ours.push_back(md5Of(bytes));
    }
    EXPECT_EQ(md5sumOf(files), ours);
}

TEST(Md5, FileDigestsOfBothFormsMatchMd5sum) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // Over 1 MiB and not a multiple of either block size.
    const std::string big = dir.write("big.bin", randomBytes(1024 * 1024 + 300 * 1024 + 17, 99));
    const std::string small = dir.write("small.txt", "hello\n");
    std::vector<std::string> sums = md5sumOf({big, small});
    ASSERT_EQ(sums.size(), 2u);

    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& file = i == 0 ? big : small;
        EXPECT_EQ(GetFileMd5(file.c_str()), sums[i]) << file;
        char out[33] = {0};
        // The two-argument form hands back the caller's buffer; this compares addresses, and the
        // next line compares the text.
        EXPECT_EQ(GetFileMd5(file.c_str(), out), out);
        EXPECT_EQ(std::string(out), sums[i]) << file;
    }
}

TEST(Md5, NoDataGivesTheZeroDigest) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    android::setLogEcho(false);
    const std::string empty = dir.write("empty", "");
    const std::string missing = dir.path() + "/missing";
    // A directory opens but cannot be read: no digest of "part of it".
    const std::string folder = dir.path() + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {empty, missing, folder}) {
        EXPECT_EQ(GetFileMd5(path.c_str()), kZero) << path;
        char out[33] = {0};
        EXPECT_EQ(std::string(GetFileMd5(path.c_str(), out)), kZero) << path;
    }
    // Looked up once after the loop, so it shows that at least one of the three paths was logged,
    // not which.
    EXPECT_TRUE(android::logContains("GetFileMd5: cannot read"));
    EXPECT_EQ(GetFileMd5(nullptr), kZero);
}

// Records the size of every read the stream makes of its buffer.
class CountingBuf : public std::stringbuf {
public:
    explicit CountingBuf(const std::string& s) : std::stringbuf(s, std::ios::in) {}
    std::vector<std::streamsize> reads;

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        // Keeps the size asked for, not the count delivered, so a request past the end would show
        // at full size.
        reads.push_back(n);
        return std::stringbuf::xsgetn(s, n);
    }
};

TEST(Md5, StreamRanges) {
    const std::string data = randomBytes(3000, 5);
    unsigned char digest[16];

    CountingBuf buf(data);
    std::istream in(&buf);
    EXPECT_EQ(MD5_stream(digest, in, 100, 2048), 2048u);
    // The 2048 bytes are asked for in blocks of 1024, and the closing request is for zero bytes:
    // the stream is never asked for more than the range.
    EXPECT_EQ(buf.reads, (std::vector<std::streamsize>{1024, 1024, 0}));
    EXPECT_EQ(digestText(digest), md5Of(data.substr(100, 2048)));

    struct Case {
        std::size_t offset, length, hashed;
    } cases[] = {
        {0, 3000, 3000}, {0, 10, 10}, {2500, 1000, 500},  // runs past the end: what is there
        {1000, 1024, 1024},
    };
    for (const Case& c : cases) {
        // A new stream for each case, so no read position carries over from the one before.
        std::stringstream ss(data);
        EXPECT_EQ(MD5_stream(digest, ss, c.offset, c.length), c.hashed) << c.offset << "+" << c.length;
        EXPECT_EQ(digestText(digest), md5Of(data.substr(c.offset, c.hashed))) << c.offset << "+" << c.length;
        // The case at 2500 asks for 1000 bytes where 500 are left, which sets the end and fail
        // bits during the read.
        EXPECT_TRUE(ss.good()) << "the error state is cleared";
    }

    std::stringstream ss(data);
    EXPECT_EQ(MD5_stream(digest, ss, 0, 0), 0u);
    EXPECT_EQ(digestText(digest), kZero);
}

// The download thread digests files while the main thread digests buffers: the routines
// must share nothing.
TEST(Md5, ThreadsDigestSideBySide) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const int kThreads = 4;
    std::vector<std::string> files, bytes, expected;
    for (int t = 0; t < kThreads; ++t) {
        // Lengths and seeds differ per thread (thread 3 gets 153600 + 999 bytes), so a digest
        // mixed up between threads cannot match by chance of equal input.
        bytes.push_back(randomBytes(150 * 1024 + static_cast<std::size_t>(t) * 333, static_cast<unsigned>(t + 20)));
        files.push_back(dir.write("t" + std::to_string(t), bytes.back()));
        // Computed before any thread starts, so the expected values come from undisturbed runs.
        expected.push_back(md5Of(bytes.back()));
    }
    // Each thread writes only its own element and the main thread reads after the joins, so no
    // lock is needed.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it; the vectors are
        // captured by reference and outlive the threads thanks to the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                char out[32];
                if (GetFileMd5(files[t].c_str()) != expected[t]) ++mismatches[t];
                // The buffer has no room for a terminator, so the length 32 must be given when the
                // string is built.
                if (std::string(GetFileMd5(files[t].c_str(), out), 32) != expected[t]) ++mismatches[t];
                if (md5Of(bytes[t]) != expected[t]) ++mismatches[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
