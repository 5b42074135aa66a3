// The 2D engine's zip reader over an archive made by the real zip command.
#include "platform/engine2d/files/ZipFile.h"

#include <gtest/gtest.h>

#include <map>

#include "support/ExternalZipWriters.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// Walks archives entry by entry and reads each file's content between openCurrentEntry and
// closeCurrentEntry. readEntry drains the open entry in reads of at most the given size and counts
// those that brought data; 0 ends the entry, and a negative result turns the whole text into
// "<damaged>". A wrong checksum shows only when the entry is closed, so a caller must check the
// close as well as the reads.
std::string readEntry(e2d::ZipFile& zip, std::size_t piece, int* pieces) {
    std::string out;
    std::string buf(piece, '\0');
    long n;
    *pieces = 0;
    while ((n = zip.readCurrentEntry(&buf[0], piece)) > 0) {
        out.append(buf.data(), static_cast<std::size_t>(n));
        ++*pieces;
    }
    return n < 0 ? "<damaged>" : out;
}

TEST(ZipFileTest, WalksEntriesInOrderAndReadsThemInPieces) {
    TempDir dir;
    Bytes big = patternBytes(300000, 7);
    ASSERT_TRUE(writeFileBytes(dir / "src/dir/a.txt", bytesOf("alpha")));
    ASSERT_TRUE(writeFileBytes(dir / "src/big.bin", big));
    ASSERT_TRUE(zipfix::zipCommand(dir / "src", dir / "t.zip", {"dir", "big.bin"}, false));

    e2d::ZipFile zip;
    ASSERT_TRUE(zip.open(dir / "t.zip"));
    // Kept beside the map because the map sorts by name and would lose the archive's order.
    std::vector<std::string> names;
    std::map<std::string, std::string> contents;
    e2d::ZipEntry e;
    for (bool more = zip.goToFirstEntry(); more; more = zip.goToNextEntry()) {
        ASSERT_TRUE(zip.getCurrentEntry(&e));
        names.push_back(e.name);
        EXPECT_EQ(e.name.back() == '/', e.isDirectory);
        if (e.isDirectory) {
            // A directory has no content to open, so there is nothing to close before moving on.
            EXPECT_FALSE(zip.openCurrentEntry());
            continue;
        }
        ASSERT_TRUE(zip.openCurrentEntry());
        int pieces = 0;
        contents[e.name] = readEntry(zip, 100000, &pieces);
        EXPECT_EQ(e.unpackedSize, contents[e.name].size());
        EXPECT_TRUE(zip.closeCurrentEntry());
        if (e.name == "big.bin") {
            // 300000 bytes in reads of 100000 make three pieces; the fourth read returns 0 and is
            // not counted.
            EXPECT_EQ(3, pieces);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"dir/", "dir/a.txt", "big.bin"}), names);
    EXPECT_EQ("alpha", contents["dir/a.txt"]);
    EXPECT_EQ(std::string(big.begin(), big.end()), contents["big.bin"]);
    EXPECT_FALSE(zip.getCurrentEntry(&e));  // past the end
}

TEST(ZipFileTest, DamagedEntryIsTold) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir / "src/s.txt", bytesOf("stored bytes here")));
    ASSERT_TRUE(zipfix::zipCommand(dir / "src", dir / "s.zip", {"s.txt"}, false));
    // zip stores a file this short; flip one of its bytes so only the checksum can tell.
    ASSERT_TRUE(zipfix::spoilStoredText(dir / "s.zip", "stored bytes here"));

    e2d::ZipFile zip;
    ASSERT_TRUE(zip.open(dir / "s.zip"));
    ASSERT_TRUE(zip.goToFirstEntry());
    ASSERT_TRUE(zip.openCurrentEntry());
    int pieces;
    // The spoiled byte keeps the length at 17, so reading succeeds and hands over the altered
    // text.
    EXPECT_EQ("Stored bytes here", readEntry(zip, 64, &pieces));
    EXPECT_FALSE(zip.closeCurrentEntry());

    e2d::ZipFile none;
    EXPECT_FALSE(none.open(dir / "missing.zip"));
    // A reader whose open failed can still be asked for entries; it answers false.
    EXPECT_FALSE(none.goToFirstEntry());
}

}  // namespace
