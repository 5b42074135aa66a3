// The 2D engine's file utilities beyond the disk: relative names live in the application
// package, relative search paths hang under the default resource root; the writable path;
// the data buffer handing its bytes over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/android/AndroidLog.h"
#include "platform/android/ApkReader.h"
#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/files/FileUtils.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// Puts a small package and one loose disk file into a temporary folder, makes that package the
// current one, and checks which of the two a relative name leads to. A name goes through
// fullPathForFilename under the search paths and root set so far, and readText then fetches the
// bytes of the result. The file utilities are a singleton, so each fixture test destroys it and
// unsets the package path at its end. The last test needs none of this and follows one heap block
// through the data buffer.
class FileUtilsPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        ASSERT_TRUE(writeZipFile(dir / "game.apk", {{"assets/", {}, false},
                                                    {"assets/ui/a.txt", bytesOf("in package"), true},
                                                    {"top.txt", bytesOf("top"), false}}));
        ASSERT_TRUE(apkSetPackagePath((dir / "game.apk").c_str()));
        // The relative name ui/a.txt exists in the package too, with other text, so the text read
        // back tells which file was reached.
        ASSERT_TRUE(writeFileBytes(dir / "disk/ui/a.txt", bytesOf("on disk")));
        files = e2d::FileUtils::getInstance();
    }
    void TearDown() override {
        apkSetPackagePath(nullptr);
        e2d::FileUtils::destroyInstance();
    }
    std::string readText(const std::string& full) {
        std::size_t size = 0;
        unsigned char* bytes = e2d::FileUtils::readFileBytes(full, &size);
        std::string s = bytes ? std::string(reinterpret_cast<char*>(bytes), size) : "<none>";
        std::free(bytes);
        return s;
    }
    TempDir dir;
    e2d::FileUtils* files = nullptr;
};

TEST_F(FileUtilsPackageTest, RelativeNamesAreLookedUpInThePackageAsGiven) {
    EXPECT_EQ(std::vector<std::string>{""}, files->getSearchPaths());
    EXPECT_EQ("", files->getDefaultResourceRootPath());
    EXPECT_EQ("assets/ui/a.txt", files->fullPathForFilename("assets/ui/a.txt"));
    EXPECT_EQ("in package", readText("assets/ui/a.txt"));
    EXPECT_EQ("top", readText(files->fullPathForFilename("top.txt")));
    EXPECT_EQ("", files->fullPathForFilename("assets"));  // a directory entry is no file
    EXPECT_EQ("", files->fullPathForFilename("assets/missing"));
    EXPECT_EQ("<none>", readText("assets/missing"));
}

TEST_F(FileUtilsPackageTest, SearchPathsUnderTheRoot) {
    files->setSearchPaths({"ui", dir / "disk/ui"});
    files->setDefaultResourceRootPath("assets/");
    // Root, search path and name are joined: "assets/" + "ui/" + "a.txt". The absolute entry would
    // match as well, but it stands second.
    EXPECT_EQ("assets/ui/a.txt", files->fullPathForFilename("a.txt"));
    // An absolute search path ignores the root; the root may itself be a disk folder.
    files->setDefaultResourceRootPath(dir / "disk/");
    // The same name now gives another answer, so a result found under the old root must not be
    // reused.
    EXPECT_EQ(dir / "disk/ui/a.txt", files->fullPathForFilename("a.txt"));
    EXPECT_EQ("on disk", readText(files->fullPathForFilename("a.txt")));
}

TEST_F(FileUtilsPackageTest, ADirectoryIsReadAsNoFile) {
    // It opens for reading, but its length is no size to allocate.
    EXPECT_EQ("<none>", readText(dir.path()));
    EXPECT_EQ("", files->fullPathForFilename(dir.path()));
    // Starts at a value other than 0, so the check below proves that the failed call writes the
    // size.
    std::size_t size = 7;
    EXPECT_EQ(nullptr, files->getFileData(dir.path(), "rb", &size));
    EXPECT_EQ(0u, size);
}

TEST_F(FileUtilsPackageTest, WritablePathEndsWithASlash) {
    EXPECT_EQ("", files->getWritablePath());
    files->setWritablePath("/data/files");
    EXPECT_EQ("/data/files/", files->getWritablePath());
    files->setWritablePath("/data/x/");
    EXPECT_EQ("/data/x/", files->getWritablePath());
}

TEST(DataTest, BytesAreHandedOverBothWays) {
    unsigned char* block = static_cast<unsigned char*>(std::malloc(8));
    std::memcpy(block, "abcdefgh", 8);
    e2d::Data data;
    EXPECT_TRUE(data.isNull());
    // The buffer adopts the block itself: 5 bytes in use out of 8 allocated. The size may later
    // grow to 8 without reallocation, while 9 is refused and leaves it at 8.
    data.fastSet(block, 5, 8);
    EXPECT_EQ(block, data.getBytes());
    EXPECT_EQ(5u, data.getSize());
    EXPECT_EQ(8u, data.getCapacity());
    EXPECT_TRUE(data.setSize(8));
    EXPECT_FALSE(data.setSize(9));

    e2d::Data copy(data);  // deep: both can be freed
    EXPECT_NE(copy.getBytes(), data.getBytes());
    EXPECT_EQ(0, std::memcmp(copy.getBytes(), "abcdefgh", 8));
    e2d::Data moved(std::move(copy));
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(8u, moved.getSize());

    std::size_t size = 0;
    unsigned char* taken = data.takeBuffer(&size);
    // The original block comes back and the buffer forgets it, so freeing it falls to the caller.
    EXPECT_EQ(block, taken);
    EXPECT_EQ(8u, size);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(0u, data.getCapacity());
    std::free(taken);
}

}  // namespace
