// unzip over archives made by outside tools: what lands where, what is skipped, the progress
// reports and every result code.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "platform/android/AndroidLog.h"
#include "platform/runtime/files/FileLayer.h"
#include "storage/fileutils/UiFileUtils.h"
#include "support/ExternalZipWriters.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

std::vector<std::pair<int64_t, int64_t>> g_progress;

bool recordProgress(int64_t done, int64_t total, void* user) {
    EXPECT_EQ(nullptr, user);
    g_progress.emplace_back(done, total);
    return true;
}

// Every path below `root` (relative, directories with a trailing '/').
void listTree(const std::string& root, const std::string& rel, std::set<std::string>* out) {
    DIR* d = opendir((root + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = rel + name;
        if (rt::IsDirectoryCreated(root + path)) {
            out->insert(path + "/");
            listTree(root, path + "/", out);
        } else {
            out->insert(path);
        }
    }
    closedir(d);
}

std::set<std::string> tree(const std::string& root) {
    std::set<std::string> out;
    listTree(root, "", &out);
    return out;
}

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        g_progress.clear();
    }
    TempDir dir;
};

TEST_F(UnzipTest, ZipCommandArchivesWithAndWithoutDirectoryEntries) {
    Bytes big = patternBytes(2621440, 5);  // 2.5 MiB: pieces of 1, 1 and 0.5 MiB
    ASSERT_TRUE(writeFileBytes(dir / "src/dir/a.txt", bytesOf("alpha")));
    // One child per folder, so the archive order does not hang on the folder listing's.
    ASSERT_TRUE(writeFileBytes(dir / "src/deep/er/b.txt", bytesOf("beta")));
    ASSERT_TRUE(writeFileBytes(dir / "src/big.bin", big));
    ASSERT_TRUE(makeDirs(dir / "src/empty"));

    for (bool noDirectoryEntries : {false, true}) {
        SCOPED_TRACE(noDirectoryEntries ? "zip -D" : "zip");
        g_progress.clear();
        std::string zip = dir / (noDirectoryEntries ? "nodirs.zip" : "dirs.zip");
        std::string out = dir / (noDirectoryEntries ? "out-nodirs" : "out-dirs");
        ASSERT_TRUE(zipfix::zipCommand(dir / "src", zip, {"dir", "deep", "empty", "big.bin"}, noDirectoryEntries));
        ASSERT_TRUE(makeDirs(out));

        // The destination without its trailing '/' still means the folder.
        EXPECT_EQ(UiFileUtils::kUnzipDone, UiFileUtils::unzip(zip.c_str(), out.c_str(), recordProgress));
        EXPECT_EQ("alpha", readFileText(out + "/dir/a.txt"));
        EXPECT_EQ("beta", readFileText(out + "/deep/er/b.txt"));
        EXPECT_EQ(std::string(big.begin(), big.end()), readFileText(out + "/big.bin"));
        // An empty folder exists only as a directory entry.
        EXPECT_EQ(!noDirectoryEntries, rt::IsDirectoryCreated(out + "/empty"));

        // Only files report: the count runs on over the archive, the total is the entry's.
        const int64_t MiB = 1 << 20, bigSize = static_cast<int64_t>(big.size());
        std::vector<std::pair<int64_t, int64_t>> expected = {
            {5, 5}, {9, 4}, {9 + MiB, bigSize}, {9 + 2 * MiB, bigSize}, {9 + bigSize, bigSize}};
        EXPECT_EQ(expected, g_progress);
    }
}

TEST_F(UnzipTest, NamesReachingOutsideAreSkippedAndNothingIsWrittenThere) {
    std::string zip = dir / "hostile.zip";
    ASSERT_TRUE(zipfix::pythonZip(zip, {{"../x", "up"},
                                        {"/abs", "absolute"},
                                        {"\\\\abs2", "absolute, other separator"},
                                        {"a\\..\\b", "up, other separator"},
                                        {"sub/../../y", "up from below"},
                                        {"..\\z", "up"},
                                        {"sub/..", "the folder itself"},
                                        {"ok/fine.txt", "fine"},
                                        {"dots..name", "dots inside a name are fine"}}));
    std::string root = dir / "root/";
    ASSERT_TRUE(makeDirs(root + "target"));

    EXPECT_EQ(UiFileUtils::kUnzipDone,
              UiFileUtils::unzip(zip.c_str(), (root + "target/").c_str(), recordProgress));
    EXPECT_EQ((std::set<std::string>{"target/", "target/ok/", "target/ok/fine.txt", "target/dots..name"}),
              tree(root));
    EXPECT_TRUE(android::logContains("skipping entry \"../x\""));
    EXPECT_TRUE(android::logContains("skipping entry \"a\\..\\b\""));
    EXPECT_EQ(2u, g_progress.size());
}

TEST_F(UnzipTest, ResultCodes) {
    ASSERT_TRUE(writeFileBytes(dir / "src/a.txt", bytesOf("alpha")));
    ASSERT_TRUE(writeFileBytes(dir / "src/b.txt", bytesOf("beta")));
    std::string good = dir / "good.zip";
    ASSERT_TRUE(zipfix::zipCommand(dir / "src", good, {"a.txt", "b.txt"}, false));
    ASSERT_TRUE(writeFileBytes(dir / "notzip.zip", bytesOf("plain text, not a zip")));
    std::string bzip = dir / "bzip.zip";
    ASSERT_TRUE(zipfix::pythonZip(bzip, {{"first.txt", "1", "ZIP_STORED"}, {"packed.txt", "2", "ZIP_BZIP2"}}));

    // 1: the bytes do not reach the output (a full disk).
    ASSERT_TRUE(makeDirs(dir / "full"));
    ASSERT_EQ(0, symlink("/dev/full", (dir / "full/a.txt").c_str()));
    EXPECT_EQ(UiFileUtils::kUnzipWriteError, UiFileUtils::unzip(good.c_str(), (dir / "full/").c_str(), nullptr));

    // 2: no archive, not an archive, an output file in the way, a destination too long.
    std::string out = dir.pathWithSlash();
    EXPECT_EQ(UiFileUtils::kUnzipOpenError, UiFileUtils::unzip((dir / "none.zip").c_str(), out.c_str(), nullptr));
    EXPECT_EQ(UiFileUtils::kUnzipOpenError, UiFileUtils::unzip((dir / "notzip.zip").c_str(), out.c_str(), nullptr));
    ASSERT_TRUE(makeDirs(dir / "blocked/b.txt"));  // a folder where the file should go
    EXPECT_EQ(UiFileUtils::kUnzipOpenError, UiFileUtils::unzip(good.c_str(), (dir / "blocked/").c_str(), nullptr));
    EXPECT_EQ("alpha", readFileText(dir / "blocked/a.txt"));  // entries before the failure stay
    std::string longDir = out + std::string(256 - out.size(), 'd');
    EXPECT_EQ(UiFileUtils::kUnzipOpenError, UiFileUtils::unzip(good.c_str(), longDir.c_str(), nullptr));

    // 3: an entry this reader cannot open; extraction stops there.
    EXPECT_EQ(UiFileUtils::kUnzipEntryError, UiFileUtils::unzip(bzip.c_str(), (dir / "bz/").c_str(), nullptr));
    EXPECT_EQ("1", readFileText(dir / "bz/first.txt"));
}

TEST_F(UnzipTest, DamagedEntryIsNotReportedAsDone) {
    std::string zip = dir / "stored.zip";
    ASSERT_TRUE(zipfix::pythonZip(zip, {{"s.txt", "stored bytes here", "ZIP_STORED"}}));
    ASSERT_TRUE(zipfix::spoilStoredText(zip, "stored bytes here"));
    EXPECT_EQ(UiFileUtils::kUnzipEntryError, UiFileUtils::unzip(zip.c_str(), (dir / "out/").c_str(), nullptr));
}

}  // namespace
