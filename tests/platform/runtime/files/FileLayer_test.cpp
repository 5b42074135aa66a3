// The 3D runtime's file layer: what each call reports and what it leaves on disk.
#include "platform/runtime/files/FileLayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// Runs the file layer's calls against real files in a temporary directory, each test starting from
// its own. A test lays out files with the fixture helpers or the layer itself, makes a call, then
// checks both the returned bool and what the disk holds afterwards. The query calls double as the
// probes for the deleting, moving and writing ones, so a wrong answer from them can also fail the
// later tests.
TEST(FileLayerTest, KindsOfPathAreTold) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir / "f.txt", bytesOf("12345")));
    ASSERT_TRUE(makeDirs(dir / "d"));
    struct Case {
        std::string path;
        bool isDir, isFile;
        int64_t length;
    } cases[] = {
        {dir / "f.txt", false, true, 5},
        {dir / "d", true, false, 0},
        {dir / "missing", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.isDir, rt::IsDirectoryCreated(c.path));
        EXPECT_EQ(c.isFile, rt::IsFileCreated(c.path));
        // A length of 0 stands for a directory, a missing path and an empty path alike, so callers
        // need the two kind checks to tell these apart.
        EXPECT_EQ(c.length, rt::GetFileLength(c.path));
    }
}

TEST(FileLayerTest, CreateDirectoryMakesOneLevel) {
    TempDir dir;
    EXPECT_TRUE(rt::CreateDirectory(dir / "a"));
    EXPECT_TRUE(rt::CreateDirectory(dir / "a"));  // already there
    EXPECT_FALSE(rt::CreateDirectory(dir / "x/y"));  // parent missing
    ASSERT_TRUE(writeFileBytes(dir / "file", bytesOf("f")));
    // A plain file holding the name is not "already there": success means a directory exists at
    // the path.
    EXPECT_FALSE(rt::CreateDirectory(dir / "file"));
}

TEST(FileLayerTest, DeleteTreeRemovesLinksWithoutFollowingThem) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir / "outside/keep.txt", bytesOf("keep")));
    ASSERT_TRUE(writeFileBytes(dir / "tree/a/b/c.txt", bytesOf("c")));
    ASSERT_TRUE(writeFileBytes(dir / "tree/top.txt", bytesOf("t")));
    // The link sits inside the tree and leads to a directory outside it. A delete that descended
    // through it would take keep.txt along.
    ASSERT_EQ(0, symlink((dir / "outside").c_str(), (dir / "tree/a/link").c_str()));

    // The trailing slash is deliberate: the path must still name the directory itself.
    EXPECT_TRUE(rt::DeleteFileOrDirectory(dir / "tree/"));
    EXPECT_FALSE(rt::IsDirectoryCreated(dir / "tree"));
    EXPECT_TRUE(rt::IsFileCreated(dir / "outside/keep.txt"));
    EXPECT_FALSE(rt::DeleteFileOrDirectory(dir / "tree"));  // nothing left to delete
    EXPECT_TRUE(rt::DeleteFileOrDirectory(dir / "outside/keep.txt"));
    EXPECT_FALSE(rt::IsFileCreated(dir / "outside/keep.txt"));
}

TEST(FileLayerTest, DeleteFileLeavesDirectories) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir / "d/f", bytesOf("f")));
    EXPECT_FALSE(rt::DeleteFile(dir / "d"));
    EXPECT_TRUE(rt::IsDirectoryCreated(dir / "d"));
    EXPECT_TRUE(rt::DeleteFile(dir / "d/f"));
    // The first call removed the file, so repeating it reports failure rather than passing as
    // done.
    EXPECT_FALSE(rt::DeleteFile(dir / "d/f"));
}

TEST(FileLayerTest, MoveAndWholeFileWrite) {
    TempDir dir;
    ASSERT_TRUE(rt::WriteBytesToFile("hello", 5, dir / "a"));
    ASSERT_TRUE(rt::WriteBytesToFile("hi", 2, dir / "a"));  // truncates
    EXPECT_EQ(2, rt::GetFileLength(dir / "a"));
    EXPECT_TRUE(rt::WriteBytesToFile(nullptr, 0, dir / "empty"));
    EXPECT_TRUE(rt::IsFileCreated(dir / "empty"));
    EXPECT_FALSE(rt::WriteBytesToFile("x", 1, dir / "no/such/dir/f"));
    // On Linux this device opens normally and fails writes with "no space left", an error that
    // buffered output may show only on flush or close.
    EXPECT_FALSE(rt::WriteBytesToFile("x", 1, "/dev/full"));  // the lost bytes are told

    ASSERT_TRUE(makeDirs(dir / "d1"));
    ASSERT_TRUE(rt::MoveFileOrDirectory(dir / "a", dir / "d1/b"));
    EXPECT_FALSE(rt::IsFileCreated(dir / "a"));
    EXPECT_EQ(2, rt::GetFileLength(dir / "d1/b"));
    // A directory moves with its contents, so b is found under the new name.
    EXPECT_TRUE(rt::MoveFileOrDirectory(dir / "d1", dir / "d2"));
    EXPECT_TRUE(rt::IsFileCreated(dir / "d2/b"));
    EXPECT_FALSE(rt::MoveFileOrDirectory(dir / "missing", dir / "x"));
}

}  // namespace
