// The system's file operations on the 2D file utilities: directories, files, lengths,
// whole-file reads into data buffers, the default resource directory and copies.
#include "storage/fileutils/UiFileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/android/AndroidLog.h"
#include "platform/android/ApkReader.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/runtime/files/FileLayer.h"
#include "storage/vfs/Vfs.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// Runs the UiFileUtils functions on real files in a temporary folder, on zip packages and on
// folders mounted in the 2D search table. A test builds its files first, calls the function, then
// checks the outcome through separate helpers and the captured log. Some state is global and
// outlives a test: TearDown resets the package path and the file utilities instance, while the
// tests that use the search table or the engine's file reader reset those themselves. Copy reports
// gather in g_progress, which SetUp empties.
std::vector<std::pair<int64_t, int64_t>> g_progress;

bool recordProgress(int64_t done, int64_t total, void*) {
    g_progress.emplace_back(done, total);
    // The 9 MiB copy still expects all its reports and kCopyDone, so false must not act as a
    // request to stop.
    return false;  // not looked at
}

std::string textOf(const e2d::Data& d) {
    // The marker keeps a buffer without a block apart from an empty text. The string is built from
    // the counted size, so a terminator behind the data is not part of it.
    return d.getBytes() ? std::string(reinterpret_cast<char*>(d.getBytes()), d.getSize()) : "<null>";
}

class UiFileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        g_progress.clear();
    }
    void TearDown() override {
        // Runs before the fixture's folder is destroyed, so the package path does not go on naming
        // an archive in a folder that is gone.
        apkSetPackagePath(nullptr);
        e2d::FileUtils::destroyInstance();
    }
    // GoogleTest builds a new fixture for each test, so each one starts with its own folder.
    TempDir dir;
};

TEST_F(UiFileUtilsTest, CreateDirectoryWalksFromTheTop) {
    ASSERT_TRUE(writeFileBytes(dir / "file", bytesOf("f")));
    ASSERT_TRUE(makeDirs(dir / "have"));
    // The cases run in order on one folder, and the second relies on the first having created all
    // three levels.
    struct Case {
        std::string path;
        bool result;
    } cases[] = {
        {dir / "a/b/c", true},        // every level missing
        {dir / "a/b/c/", true},       // again, trailing slash: all there
        {dir / "have/new", true},     // an existing level stays
        {dir / "file/sub", false},    // a file in the way
        {dir / "file", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.result, UiFileUtils::createDirectory(c.path));
        if (c.result) {
            EXPECT_TRUE(rt::IsDirectoryCreated(c.path));
        }
    }
    // Two cases ran into this file; neither may replace or empty it.
    EXPECT_EQ("f", readFileText(dir / "file"));
}

TEST_F(UiFileUtilsTest, RemoveMoveAndWrite) {
    ASSERT_TRUE(writeFileBytes(dir / "tree/x/y.txt", bytesOf("y")));
    ASSERT_TRUE(writeFileBytes(dir / "lone.txt", bytesOf("l")));
    EXPECT_FALSE(UiFileUtils::removeFile(nullptr));
    EXPECT_FALSE(UiFileUtils::removeFile(""));
    EXPECT_FALSE(UiFileUtils::removeFile((dir / "tree").c_str()));  // a directory is not a file
    EXPECT_TRUE(UiFileUtils::removeFile((dir / "lone.txt").c_str()));
    EXPECT_FALSE(rt::IsFileCreated(dir / "lone.txt"));
    // The nested file is checked at its new place below, so the move has to carry the whole tree.
    EXPECT_TRUE(UiFileUtils::moveFileOrDirectory(dir / "tree", dir / "moved"));
    EXPECT_EQ("y", readFileText(dir / "moved/x/y.txt"));
    EXPECT_TRUE(UiFileUtils::removeDirectory(dir / "moved"));
    EXPECT_FALSE(rt::IsDirectoryCreated(dir / "moved"));

    EXPECT_TRUE(UiFileUtils::writeBytesToFile("abc", 3, dir / "w1"));
    EXPECT_EQ("abc", readFileText(dir / "w1"));
    EXPECT_TRUE(UiFileUtils::writeDataToFile("defg", 4, (dir / "w2").c_str()));
    EXPECT_TRUE(UiFileUtils::writeDataToFile("h", 1, (dir / "w2").c_str()));  // truncated first
    EXPECT_EQ("h", readFileText(dir / "w2"));
    // Null data and a zero length are refused before the file is opened, which is why no w3 exists
    // afterwards.
    EXPECT_FALSE(UiFileUtils::writeDataToFile(nullptr, 4, (dir / "w3").c_str()));
    EXPECT_FALSE(UiFileUtils::writeDataToFile("x", 0, (dir / "w3").c_str()));
    EXPECT_FALSE(rt::IsFileCreated(dir / "w3"));
    EXPECT_FALSE(UiFileUtils::writeDataToFile("x", 1, (dir / "none/w3").c_str()));
    // On Linux this device opens normally and fails each write as if the disk were full. With
    // buffered output the error may surface only at the flush or close, so that result counts too.
    EXPECT_FALSE(UiFileUtils::writeDataToFile("x", 1, "/dev/full"));  // lost bytes are a failure
}

TEST_F(UiFileUtilsTest, FileLengthOnDiskAndInThePackage) {
    ASSERT_TRUE(writeFileBytes(dir / "seven.bin", bytesOf("1234567")));
    ASSERT_TRUE(writeZipFile(dir / "game.apk", {{"assets/p.bin", patternBytes(3000), true}}));
    ASSERT_TRUE(apkSetPackagePath((dir / "game.apk").c_str()));
    EXPECT_EQ(7, UiFileUtils::getFileLength(dir / "seven.bin", false));
    // A missing file gives 0, so the length alone cannot tell it from an empty one.
    EXPECT_EQ(0, UiFileUtils::getFileLength(dir / "missing", false));
    EXPECT_EQ(3000, UiFileUtils::getFileLength("assets/p.bin", true));
    EXPECT_EQ(0, UiFileUtils::getFileLength("assets/missing", true));
    // The file does exist on disk; with the flag set only the package is searched, with no
    // fallback to the disk.
    EXPECT_EQ(0, UiFileUtils::getFileLength(dir / "seven.bin", true));  // not in the package
}

TEST_F(UiFileUtilsTest, SetDataFromFileReusesABlockBigEnough) {
    ASSERT_TRUE(writeFileBytes(dir / "big.txt", bytesOf("a longer text")));
    ASSERT_TRUE(writeFileBytes(dir / "small.txt", bytesOf("short")));
    ASSERT_TRUE(writeFileBytes(dir / "empty.txt", {}));
    e2d::FileUtils::getInstance()->setSearchPaths({dir.pathWithSlash()});

    e2d::Data data;
    ASSERT_TRUE(UiFileUtils::setDataFromFile(&data, "big.txt"));
    EXPECT_EQ("a longer text", textOf(data));
    // Kept only to compare addresses after the next read.
    unsigned char* block = data.getBytes();
    ASSERT_TRUE(UiFileUtils::setDataFromFile(&data, "small.txt"));
    EXPECT_EQ("short", textOf(data));
    EXPECT_EQ(block, data.getBytes());  // read into its own storage
    // The size has dropped from 13 to 5 by now, so this read must again make room for all 13
    // bytes, whatever the smaller text left behind.
    ASSERT_TRUE(UiFileUtils::setDataFromFile(&data, "big.txt"));
    EXPECT_EQ("a longer text", textOf(data));

    EXPECT_FALSE(UiFileUtils::setDataFromFile(nullptr, "big.txt"));
    // An absent file, a file of zero bytes and an empty name all count as failures.
    for (const char* name : {"missing.txt", "empty.txt", ""}) {
        SCOPED_TRACE(name);
        // Without this, the message logged for the previous name would still be in the log during
        // this round.
        android::clearLog();
        EXPECT_FALSE(UiFileUtils::setDataFromFile(&data, name));
        EXPECT_TRUE(android::logContains(std::string("Get data from file( ") + name + " ) failed!"));
    }
    EXPECT_EQ("a longer text", textOf(data));  // a failed read leaves the buffer alone
}

TEST_F(UiFileUtilsTest, SetDataFromFileRefusesAPathTooLongForItsBuffer) {
    std::string deep = dir.pathWithSlash();
    while (deep.size() < 200) deep += "sub_folder/";
    // Full paths of exactly 255 bytes (fits the 256-byte buffer) and of 256 (does not).
    std::string fits = std::string(255 - deep.size(), 'f');
    // Appending 11 characters at a time stops between 200 and 210 when the temporary path starts
    // shorter than that. With 205, the two names are 50 and 51 characters long, well below the
    // usual limit for one name, so only the full path length differs in kind.
    std::string over = std::string(256 - deep.size(), 'o');
    ASSERT_TRUE(writeFileBytes(deep + fits, bytesOf("fits")));
    // The file really exists, so the refusal below can come only from the path length.
    ASSERT_TRUE(writeFileBytes(deep + over, bytesOf("over")));
    e2d::FileUtils::getInstance()->setSearchPaths({deep});
    e2d::Data data;
    EXPECT_TRUE(UiFileUtils::setDataFromFile(&data, fits.c_str()));
    EXPECT_EQ("fits", textOf(data));
    EXPECT_FALSE(UiFileUtils::setDataFromFile(&data, over.c_str()));  // never read under a cut path
    EXPECT_EQ("fits", textOf(data));
}

TEST_F(UiFileUtilsTest, SetDataFromFileReadsThePackage) {
    ASSERT_TRUE(writeZipFile(dir / "game.apk", {{"assets/t.txt", bytesOf("packaged"), true}}));
    ASSERT_TRUE(apkSetPackagePath((dir / "game.apk").c_str()));
    e2d::Data data;
    // No search path is set in this test; the name matches the archive entry in full, "assets/"
    // included.
    ASSERT_TRUE(UiFileUtils::setDataFromFile(&data, "assets/t.txt"));
    EXPECT_EQ("packaged", textOf(data));
}

TEST_F(UiFileUtilsTest, WholeFileReadsSeeThe2DSearchTableFirst) {
    ASSERT_TRUE(writeFileBytes(dir / "mounted/same.txt", bytesOf("from the table")));
    ASSERT_TRUE(writeFileBytes(dir / "plain/same.txt", bytesOf("from the search path")));
    ASSERT_TRUE(writeFileBytes(dir / "plain/only.txt", bytesOf("only here")));
    e2d::FileUtils::getInstance()->setSearchPaths({dir / "plain"});
    // The table is global, so it is emptied before mounting and again at the end, when the mounted
    // folder is about to vanish.
    vfsInit(&vfsTable2D);
    ASSERT_EQ(1, vfsMount(&vfsTable2D, (dir / "mounted/").c_str(), true, "", false, false));

    e2d::Data a = UiFileUtils::getFileDataFromFileSytem("same.txt", false);
    EXPECT_EQ("from the table", textOf(a));
    // This name is not in the mounted folder, so the read has to fall back to the ordinary search
    // path.
    e2d::Data b = UiFileUtils::getFileDataFromFileSytem("only.txt", true);
    EXPECT_EQ("only here", textOf(b));
    EXPECT_EQ(0, b.getBytes()[b.getSize()]);  // the terminator after the counted bytes
    EXPECT_TRUE(UiFileUtils::getFileDataFromFileSytem("missing.txt", true).isNull());
    vfsInit(&vfsTable2D);
}

TEST_F(UiFileUtilsTest, TheEngineRouteSendsImageReadsThroughTheTable) {
    // A 1x1 grey TGA, only in a folder mounted in the 2D search table.
    const std::vector<unsigned char> tga = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 42};
    ASSERT_TRUE(writeFileBytes(dir / "mounted/ui/dot.tga", tga));
    vfsInit(&vfsTable2D);
    ASSERT_EQ(1, vfsMount(&vfsTable2D, (dir / "mounted/").c_str(), true, "", false, false));
    e2d::Image* image = new e2d::Image();
    // This miss gives the later success its meaning: nothing but the installed route changes
    // between the two calls.
    EXPECT_FALSE(image->initWithImageFileThreadSafe("ui/dot.tga"));  // the engine's own search misses it
    UiFileUtils::installEngineFileRoute();
    EXPECT_TRUE(image->initWithImageFileThreadSafe("ui/dot.tga"));
    // The reader is global to the engine, so it is removed before the checks that follow. The
    // image already holds its own pixels.
    e2d::FileUtils::setFileDataReader(nullptr);
    // 42 is the last byte of the table above, the single grey pixel.
    EXPECT_EQ(42, image->getData()[0]);
    image->release();
    vfsInit(&vfsTable2D);
}

TEST_F(UiFileUtilsTest, DefaultResourceDirectoryGetsItsSlash) {
    const std::pair<std::string, std::string> cases[] = {
        {"res", "res/"}, {"res/", "res/"}, {"/sd/game", "/sd/game/"}};
    for (const auto& c : cases) {
        // A slash is added only where the name lacks one, so "res" and "res/" both end up as
        // "res/".
        UiFileUtils::setDefaultResourceDirectory(c.first);
        EXPECT_EQ(c.second, UiFileUtils::getDefaultResourceDirectory());
    }
    EXPECT_EQ("", UiFileUtils::browseFileName());
}

TEST_F(UiFileUtilsTest, CopyOf9MiBReportsEachPiece) {
    const int64_t MiB = 1 << 20;
    Bytes bytes = patternBytes(9 * MiB, 11);
    ASSERT_TRUE(writeFileBytes(dir / "src.bin", bytes));
    // The destination already has content, so the copy must replace it and not append.
    ASSERT_TRUE(writeFileBytes(dir / "dst.bin", bytesOf("old content that is longer than nothing")));
    EXPECT_EQ(UiFileUtils::kCopyDone,
              UiFileUtils::copyFile((dir / "src.bin").c_str(), (dir / "dst.bin").c_str(), recordProgress));
    // Pieces are 4 MiB, so 9 MiB arrives as 4 + 4 + 1. The first number is the running total and
    // the second stays at the source size.
    EXPECT_EQ((std::vector<std::pair<int64_t, int64_t>>{{4 * MiB, 9 * MiB}, {8 * MiB, 9 * MiB}, {9 * MiB, 9 * MiB}}),
              g_progress);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 9 MiB of bytes.
    EXPECT_TRUE(readFileText(dir / "dst.bin") == std::string(bytes.begin(), bytes.end()));
    // The / binds tighter than +, so the space after "src.bin" belongs to the first path and
    // separates the two in the logged line.
    EXPECT_TRUE(android::logContains("copyApkToDisk " + dir / "src.bin " + dir / "dst.bin"));
    EXPECT_TRUE(android::logContains("copy suc"));
}

TEST_F(UiFileUtilsTest, CopyFailures) {
    ASSERT_TRUE(writeFileBytes(dir / "src.txt", bytesOf("source")));
    EXPECT_EQ(UiFileUtils::kCopySourceMissing,
              UiFileUtils::copyFile((dir / "none").c_str(), (dir / "dst").c_str(), recordProgress));
    // The source is checked before the destination is opened, so a failed copy leaves no empty
    // file behind.
    EXPECT_FALSE(rt::IsFileCreated(dir / "dst"));  // nothing created
    EXPECT_TRUE(android::logContains("2 not exist"));

    // A destination that cannot be opened gives the same code as one that fails while being
    // written.
    EXPECT_EQ(UiFileUtils::kCopyWriteError,
              UiFileUtils::copyFile((dir / "src.txt").c_str(), (dir / "no/such/dst").c_str(), nullptr));
    EXPECT_EQ(UiFileUtils::kCopyWriteError, UiFileUtils::copyFile((dir / "src.txt").c_str(), "/dev/full", nullptr));
    EXPECT_TRUE(android::logContains("1 write error"));
    // Only the call with the missing source passed a callback, so this says that it reported
    // nothing.
    EXPECT_TRUE(g_progress.empty());

    // Onto itself: the file must keep its bytes, not be emptied by the destination's open.
    EXPECT_EQ(UiFileUtils::kCopyDone,
              UiFileUtils::copyFile((dir / "src.txt").c_str(), (dir / "./src.txt").c_str(), nullptr));
    // The "./" makes the two paths differ as text though they name one file, so comparing the
    // strings would not be enough to notice it.
    EXPECT_EQ("source", readFileText(dir / "src.txt"));
}

}  // namespace
