// Sizes a zip's directory claims against the bytes its entries hold: nothing is allocated
// for an entry whose claimed size its stored bytes cannot give.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/android/ApkReader.h"
#include "platform/android/ZipArchive.h"
#include "support/AllocationWatch.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

void put32(Bytes* b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

// Sets the uncompressed size of the zip's only entry in its local and central headers.
void claimUnpacked(Bytes* zip, uint32_t size) {
    put32(zip, 22, size);  // local header
    for (std::size_t i = 0; i + 4 <= zip->size(); ++i)
        if ((*zip)[i] == 'P' && (*zip)[i + 1] == 'K' && (*zip)[i + 2] == 1 && (*zip)[i + 3] == 2) put32(zip, i + 24, size);
}

TEST(ZipClaims, AnEntryClaimingMoreThanItsStoredBytesCanGiveIsNotRead) {
    TempDir dir;
    const std::string path = dir / "claims.zip";
    struct Case {
        const char* what;
        bool deflate;
        uint32_t claimed;  // 0: the true size
        bool reads;
    } cases[] = {
        {"deflated, true size", true, 0, true},
        {"stored, true size", false, 0, true},
        {"deflated, 4 GiB claimed", true, 0xFF000000u, false},
        {"stored, 3 GiB claimed", false, 0xC0000000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes content = bytesOf(std::string(3000, 'z') + "end");
        ASSERT_TRUE(writeZipFile(path, {{"assets/d.bin", content, c.deflate}}));
        Bytes zip;
        ASSERT_TRUE(testfiles::readFileBytes(path, &zip));
        if (c.claimed) claimUnpacked(&zip, c.claimed);
        ASSERT_TRUE(writeFileBytes(path, zip));

        zvtest::AllocationWatch watch;
        ZipArchive archive;
        ASSERT_TRUE(archive.open(path.c_str()));
        std::size_t size = 0;
        unsigned char* data = archive.readEntry(0, &size);
        EXPECT_EQ(c.reads, data != nullptr);
        if (data) {
            EXPECT_EQ(content, Bytes(data, data + size));
        }
        std::free(data);
        ASSERT_TRUE(apkSetPackagePath(path.c_str()));
        ApkFile* f = apkOpen("assets/d.bin");
        EXPECT_EQ(c.reads, f != nullptr);
        apkClose(f);
        apkSetPackagePath(nullptr);
        if (zvtest::AllocationWatch::available()) {
            EXPECT_LT(watch.largestRequest(), std::size_t(16) << 20);
        }
    }
}

}  // namespace
