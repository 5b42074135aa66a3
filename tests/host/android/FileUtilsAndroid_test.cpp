// The 2D file utilities on the player: an application package made by the `zip` command, read
// through existence, getData and getFileData (which must agree on what each name means), the
// sizes, the copies to disk with their progress, and the batch copy of level files.
#include "host/android/FileUtilsAndroid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/android/ApkReader.h"
#include "platform/android/PlayerJavaBridges.h"
#include "storage/fileutils/UiFileUtils.h"
#include "support/ExternalZipWriters.h"
#include "support/JavaWorldFixture.h"
#include "support/ShellCommand.h"
#include "support/TestFiles.h"
#include "support/VfsFixtures.h"

namespace {

// Reads and copies entries of one real package and compares the results with the files it was
// zipped from. The package is built once for the suite, while each test gets its own output
// folder, a newly installed file utilities object and an empty log. Most tests compare the
// complete list of log lines, so an extra or missing line fails them as surely as a wrong result.
// The asset manager is not set in SetUp; tests that read raw entries set it themselves. The
// package path, the installed object and the asset manager are process-wide, and TearDown undoes
// them.
constexpr int64_t kMiB = 1024 * 1024;

// One call of the progress callback. done is the running total of bytes, not the size of the last
// piece.
struct ProgressCall {
    int64_t done, total;
    bool userNull;
};
// A global, because the copy passes a null user pointer and the callback has no other way to reach
// the test. It is emptied only in SetUp, so it gathers the calls of all copies within one test.
std::vector<ProgressCall> g_progress;
bool recordProgress(int64_t done, int64_t total, void* user) {
    g_progress.push_back({done, total, user == nullptr});
    return false;  // the copy does not look at it
}

// Built from the size and not from a terminator, so zero bytes inside the data count in
// comparisons.
std::string text(const e2d::Data& d) { return std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize()); }

class FileUtilsAndroidTest : public jnitest::JavaWorldTest {
protected:
    // The package is made once for the suite: zipping 9 MiB is the slow part.
    static void SetUpTestSuite() {
        pkgDir = new testfiles::TempDir("zv_apkfiles");
        // 9 MiB is no multiple of the 4 MiB copy piece, so the last piece is a short one.
        big = new testfiles::Bytes(vfstest::patternBytes(9 * kMiB, 7));
        const std::string pkg = *pkgDir / "pkg";
        // The two a.ini entries, one under assets/ and one at the top, hold different texts, which
        // tells the two ways of looking up a name apart. The level and sharedassets files form
        // numbered series with known ends for the batch copy. The chain stops at the first write
        // that fails, and the zip command runs only when all files are there.
        bool ok = testfiles::writeFileText(pkg + "/assets/a.ini", "[system]\nlog=1\n") &&
                  testfiles::writeFileText(pkg + "/a.ini", "top-level a.ini") &&
                  testfiles::writeFileText(pkg + "/assets/sub/x.txt", "x in sub") &&
                  testfiles::writeFileText(pkg + "/assets/empty.bin", "") &&
                  testfiles::writeFileBytes(pkg + "/assets/big.bin", *big) &&
                  testfiles::writeFileText(pkg + "/assets/levels/level0", "level zero") &&
                  testfiles::writeFileText(pkg + "/assets/levels/level1", "level one") &&
                  testfiles::writeFileText(pkg + "/assets/data/level0", "data level zero") &&
                  testfiles::writeFileText(pkg + "/assets/data/sharedassets0.assets", "shared zero") &&
                  testfiles::writeFileText(pkg + "/assets/data/sharedassets1.assets", "shared one") &&
                  zipfix::zipCommand(pkg, *pkgDir / "game.apk", {"assets", "a.ini"}, false);
        // Nothing in this suite has a meaning without the package, so the process ends here
        // instead of going on to a row of misleading failures.
        if (!ok) std::abort();
    }
    static void TearDownTestSuite() {
        delete pkgDir;
        delete big;
    }
    // The base comes first because it provides the Java world and env. The package path is set
    // before install, and the log is cleared last so that lines from these steps do not get into
    // the exact log comparisons.
    void SetUp() override {
        jnitest::JavaWorldTest::SetUp();
        ASSERT_TRUE(testfiles::writeFileText(dir / "disk.txt", "on disk"));
        ASSERT_TRUE(testfiles::makeDirs(dir / "out"));
        ASSERT_TRUE(apkSetPackagePath((*pkgDir / "game.apk").c_str()));
        FileUtilsAndroid::install();
        files = FileUtilsAndroid::getInstance();
        ASSERT_NE(nullptr, files);
        g_progress.clear();
        android::clearLog();
    }
    // Undoes the process-wide state before the base takes down the Java world.
    void TearDown() override {
        FileUtilsAndroid::uninstall();
        FileUtilsAndroid::releaseAssetManager();
        apkSetPackagePath(nullptr);
        rt::ResetPlayerJavaInfo();
        jnitest::JavaWorldTest::TearDown();
    }
    // Path of the unzipped original, for comparing a copy with what went into the package.
    std::string source(const std::string& relative) { return *pkgDir / ("pkg/assets/" + relative); }
    void setAssetManager() { FileUtilsAndroid::setassetmanager(AAssetManager_fromJava(env, world->assetManager())); }
    // Only the texts, in order; tags and priorities are left out.
    std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (const android::LogEntry& e : android::logEntries()) out.push_back(e.text);
        return out;
    }
    // cmp -s prints nothing and exits with 0 only when both files exist and have equal bytes, so a
    // missing file counts as different.
    bool sameFile(const std::string& a, const std::string& b) {
        return zvtest::runShell("cmp -s '" + a + "' '" + b + "'") == 0;
    }

    static testfiles::TempDir* pkgDir;
    static testfiles::Bytes* big;
    // The test framework makes a new fixture object for each test, so files written here are not
    // seen by the next one.
    testfiles::TempDir dir{"zv_apkout"};
    FileUtilsAndroid* files = nullptr;
};

testfiles::TempDir* FileUtilsAndroidTest::pkgDir = nullptr;
testfiles::Bytes* FileUtilsAndroidTest::big = nullptr;

TEST_F(FileUtilsAndroidTest, ExistenceAndBothReadsAgreeOnEveryName) {
    setAssetManager();
    // Some rows look odd but are the rule. empty.bin exists, yet getData reports a failed read
    // because it gets no bytes. "assets/a.ini" is found by getFileData alone, since the other road
    // puts a second "assets/" in front. A folder does not count as a file, in the package or on
    // disk, and an empty name fails without a log line.
    struct Case {
        std::string name;
        bool exists;
        std::string data;      // getData's bytes
        std::string log;       // getData's line ("" for none)
        std::string fileData;  // getFileData's bytes, "<null>" for none
    } cases[] = {
        // A relative name is "assets/" + name for existence and getData, the entry as given
        // for getFileData.
        {"a.ini", true, "[system]\nlog=1\n", "", "top-level a.ini"},
        {"sub/x.txt", true, "x in sub", "", "<null>"},
        {"assets/a.ini", false, "", "getData asset is nullptr : assets/assets/a.ini", "[system]\nlog=1\n"},
        {"empty.bin", true, "", "Get data from file( empty.bin ) failed!", "<null>"},
        {"missing.txt", false, "", "getData asset is nullptr : assets/missing.txt", "<null>"},
        {"sub", false, "", "getData asset is nullptr : assets/sub", "<null>"},
        {"", false, "", "", "<null>"},
        {dir / "disk.txt", true, "on disk", "", "on disk"},
        {dir / "nothing.txt", false, "", "Get data from file( " + (dir / "nothing.txt") + " ) failed!", "<null>"},
        {dir.path(), false, "", "Get data from file( " + dir.path() + " ) failed!", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name '" + c.name + "'");
        android::clearLog();
        EXPECT_EQ(c.exists, files->isFileExist(c.name));
        // A name that exists is returned unchanged, and one that does not gives an empty string.
        EXPECT_EQ(c.exists ? c.name : "", files->fullPathForFilename(c.name));
        e2d::Data d = files->getData(c.name, false);
        EXPECT_EQ(c.data, text(d));
        // Taken before getFileData runs, so lines from that call stay out. The existence and full
        // path calls above are covered, and must log nothing.
        std::vector<std::string> lines = logTexts();
        if (c.log.empty()) {
            // lines[0] is evaluated only when the expectation fails, which means there is at least
            // one line.
            EXPECT_TRUE(lines.empty()) << lines[0];
        } else {
            EXPECT_EQ(std::vector<std::string>{c.log}, lines);
        }
        // Starts at a value no row expects, so the 0 checked after a failed read must have been
        // written by the call.
        std::size_t size = 99;
        unsigned char* raw = files->getFileData(c.name, "rb", &size);
        EXPECT_EQ(c.fileData, raw ? std::string(reinterpret_cast<char*>(raw), size) : "<null>");
        if (!raw) {
            EXPECT_EQ(0u, size);
        }
        // The buffer belongs to the caller and is released with free; a null from a failed read is
        // harmless there.
        std::free(raw);
        // A name that exists gives its bytes through the whole system's road too (the 2D file
        // read behind the resource service), as getData reads them.
        if (c.exists) {
            EXPECT_EQ(c.data, text(UiFileUtils::getFileDataFromFileSytem(c.name.c_str(), false)));
        }
    }
}

TEST_F(FileUtilsAndroidTest, TextReadsCarryATerminatorOutsideTheSize) {
    e2d::Data d = files->getData("sub/x.txt", true);
    // "x in sub" is 8 bytes. The terminator sits at index 8, outside the size, so the capacity
    // must be at least 9.
    ASSERT_EQ(8u, d.getSize());
    EXPECT_GE(d.getCapacity(), 9u);
    EXPECT_EQ('\0', d.getBytes()[8]);
    e2d::Data b = files->getData("big.bin", false);
    // The sizes must match before the comparison below, which walks the length of the original and
    // would run past a shorter buffer.
    ASSERT_EQ(big->size(), b.getSize());
    EXPECT_TRUE(std::equal(big->begin(), big->end(), b.getBytes()));
}

TEST_F(FileUtilsAndroidTest, RawReadsNeedTheAssetManagerAndAMode) {
    std::size_t size = 0;
    // No asset manager has been set yet in this test. The read fails with a log line even though
    // the entry exists.
    EXPECT_EQ(nullptr, files->getFileData("a.ini", "rb", &size));
    EXPECT_EQ(std::vector<std::string>{"... FileUtilsAndroid::assetmanager is nullptr"}, logTexts());
    setAssetManager();
    EXPECT_EQ(nullptr, files->getFileData("a.ini", nullptr, &size));
    EXPECT_EQ(nullptr, files->getFileData("a.ini", "", &size));
    android::clearLog();
    FileUtilsAndroid::setassetmanager(nullptr);
    EXPECT_EQ(std::vector<std::string>{"setassetmanager : received unexpected nullptr parameter"}, logTexts());
    unsigned char* raw = files->getFileData("a.ini", "rb", &size);  // the old manager stays
    ASSERT_NE(nullptr, raw);
    // 15 is the length of "top-level a.ini": the raw read takes the name as given.
    EXPECT_EQ(15u, size);
    std::free(raw);
    // Only an asset manager object gives a manager.
    EXPECT_EQ(nullptr, AAssetManager_fromJava(env, world->context()));
    EXPECT_EQ(nullptr, AAssetManager_fromJava(env, nullptr));
}

TEST_F(FileUtilsAndroidTest, ApkFileSizes) {
    // An empty entry has size 0, while a missing one, a folder and an empty name give -1, so
    // callers can tell the two apart. big.bin lies only under assets/, so its row shows that the
    // prefix is added to the name.
    struct Case {
        const char* name;
        int64_t size;
    } cases[] = {{"a.ini", 15}, {"big.bin", 9 * kMiB}, {"empty.bin", 0}, {"missing", -1}, {"sub", -1}, {"", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.size, files->getApkFileSize(c.name)) << c.name;
        EXPECT_EQ(c.size, getApkFileSize(c.name)) << c.name;
    }
    EXPECT_EQ(-1, getApkFileSize(nullptr));
}

TEST_F(FileUtilsAndroidTest, CopyApkToDiskResults) {
    const std::string out = dir / "out/";
    // The results are 0 for a finished copy, 1 for a target that cannot be written and 2 for an
    // entry that is not in the package. With 2 no target file is left behind.
    EXPECT_EQ(2, FileUtilsAndroid::copyApkToDisk("missing.bin", out + "m", &recordProgress));
    EXPECT_FALSE(testfiles::fileExists(out + "m"));
    EXPECT_EQ((std::vector<std::string>{"copyApkToDisk missing.bin " + out + "m", "2 not exist\n"}), logTexts());

    android::clearLog();
    // The copy does not make missing folders, so this target cannot be opened.
    EXPECT_EQ(1, FileUtilsAndroid::copyApkToDisk("a.ini", out + "no/such/dir/a.ini", &recordProgress));
    EXPECT_EQ((std::vector<std::string>{"copyApkToDisk a.ini " + out + "no/such/dir/a.ini", "1 write error\n"}),
              logTexts());

    // An empty entry: an empty file, no progress.
    android::clearLog();
    EXPECT_EQ(0, FileUtilsAndroid::copyApkToDisk("empty.bin", out + "empty.bin", &recordProgress));
    EXPECT_TRUE(testfiles::fileExists(out + "empty.bin"));
    EXPECT_EQ("", testfiles::readFileText(out + "empty.bin"));
    // The list has not been emptied since SetUp, so this covers the two failed copies above as
    // well.
    EXPECT_TRUE(g_progress.empty());
    EXPECT_EQ((std::vector<std::string>{"copyApkToDisk empty.bin " + out + "empty.bin", "copy suc\n"}), logTexts());

    // 9 MiB in pieces of 4 MiB: progress after each, with no user pointer.
    EXPECT_EQ(0, FileUtilsAndroid::copyApkToDisk("big.bin", out + "big.bin", &recordProgress));
    ASSERT_EQ(3u, g_progress.size());
    // Pieces of 4, 4 and 1 MiB, reported as running totals: 4194304, 8388608 and 9437184 bytes.
    const int64_t expected[] = {4 * kMiB, 8 * kMiB, 9 * kMiB};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i], g_progress[i].done);
        EXPECT_EQ(9 * kMiB, g_progress[i].total);
        EXPECT_TRUE(g_progress[i].userNull);
    }
    EXPECT_TRUE(sameFile(out + "big.bin", source("big.bin")));
    // Without a progress callback the copy is the same; an existing file is overwritten.
    EXPECT_EQ(0, FileUtilsAndroid::copyApkToDisk("sub/x.txt", out + "big.bin", nullptr));
    // The target held 9 MiB before. It equals the 8-byte source only if the old content was cut
    // off, not just written over at the front.
    EXPECT_TRUE(sameFile(out + "big.bin", source("sub/x.txt")));
}

TEST_F(FileUtilsAndroidTest, AFailedWriteReportsOneAndLeavesNoCutFile) {
    // The device that is always full takes the open and refuses the bytes.
    if (!testfiles::fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(1, FileUtilsAndroid::copyApkToDisk("big.bin", "/dev/full", &recordProgress));
    // Only the last line is compared; it must be the write error even though the open succeeded.
    EXPECT_EQ("1 write error\n", logTexts().back());
    EXPECT_TRUE(testfiles::fileExists("/dev/full")) << "a device is never removed";
}

TEST_F(FileUtilsAndroidTest, BatchCopyOneFilePerCall) {
    const std::string out = dir / "out/";
    // The text differs from the packaged "level zero", so an overwrite of the existing file would
    // show below.
    ASSERT_TRUE(testfiles::writeFileText(out + "level0", "already here"));
    // level0 is on disk, level1 is copied, then nothing is left.
    EXPECT_EQ(0, FileUtilsAndroid::copyBatchRawApkToDisk("levels/", out, &recordProgress));
    // level0 leaves no line of its own: a file already on disk is passed over in silence.
    EXPECT_EQ((std::vector<std::string>{"copyBatchRawApkToDisk levels/ " + out,
                                        "copyApkToDisk levels/level1 " + out + "level1", "copy suc\n"}),
              logTexts());
    EXPECT_TRUE(sameFile(out + "level1", source("levels/level1")));
    EXPECT_EQ("already here", testfiles::readFileText(out + "level0"));
    android::clearLog();
    // Now level0 and level1 are on disk. level2 is missing, which ends the level series, and
    // sharedassets0.assets is missing, which ends the other. With nothing copied the result is 1.
    EXPECT_EQ(1, FileUtilsAndroid::copyBatchRawApkToDisk("levels/", out, &recordProgress));
    EXPECT_EQ((std::vector<std::string>{"copyBatchRawApkToDisk levels/ " + out,
                                        "copyApkToDisk levels/level2 " + out + "level2", "2 not exist\n",
                                        "copyApkToDisk levels/sharedassets0.assets " + out + "sharedassets0.assets",
                                        "2 not exist\n"}),
              logTexts());
}

TEST_F(FileUtilsAndroidTest, BatchCopyWalksBothSeries) {
    // The target is formed by plain joining, so "d_" becomes a prefix of the file name, as in
    // "out/d_level0", and not a folder.
    const std::string out = dir / "out/d_";
    std::vector<std::string> copied;
    // Three files need three calls, and a fourth returns 1. The limit of five keeps a copy that
    // never finishes from looping forever.
    for (int call = 0; call < 5; ++call) {
        int r = FileUtilsAndroid::copyBatchRawApkToDisk("data/", out, nullptr);
        if (r == 1) break;
        EXPECT_EQ(0, r);
        std::vector<std::string> lines = logTexts();
        ASSERT_EQ("copy suc\n", lines.back());
        // The line before "copy suc" names the file just copied. Counting from the end is needed
        // because a call may log a failed try first: the second call finds no level1 before it
        // copies sharedassets0.assets.
        copied.push_back(lines[lines.size() - 2]);
        android::clearLog();
    }
    EXPECT_EQ((std::vector<std::string>{"copyApkToDisk data/level0 " + out + "level0",
                                        "copyApkToDisk data/sharedassets0.assets " + out + "sharedassets0.assets",
                                        "copyApkToDisk data/sharedassets1.assets " + out + "sharedassets1.assets"}),
              copied);
    for (const char* f : {"level0", "sharedassets0.assets", "sharedassets1.assets"})
        EXPECT_TRUE(sameFile(out + f, source(std::string("data/") + f))) << f;
}

TEST_F(FileUtilsAndroidTest, BatchCopyGoesOnPastAFileItCannotWrite) {
    // Every target is in a folder that does not exist: each copy fails and the next n is tried.
    const std::string out = dir / "out/missing/";
    // A write error does not end a series, but a missing entry does. So level1 is tried after
    // level0 fails, and level2 closes the levels. The result is still 1, because no file was
    // copied.
    EXPECT_EQ(1, FileUtilsAndroid::copyBatchRawApkToDisk("levels/", out, nullptr));
    std::vector<std::string> expected = {"copyBatchRawApkToDisk levels/ " + out};
    for (const char* f : {"level0", "level1"}) {
        expected.push_back("copyApkToDisk levels/" + std::string(f) + " " + out + f);
        expected.push_back("1 write error\n");
    }
    for (const char* f : {"level2", "sharedassets0.assets"}) {
        expected.push_back("copyApkToDisk levels/" + std::string(f) + " " + out + f);
        expected.push_back("2 not exist\n");
    }
    EXPECT_EQ(expected, logTexts());
}

TEST_F(FileUtilsAndroidTest, PathsFromThePlayerLayer) {
    rt::PlayerJavaInfo info;
    info.contextIsActivity = false;
    info.filesDir = "/data/data/com.zorvane.game/files";
    info.externalStorageDir = "/storage/emulated/0";
    info.packageName = "com.zorvane.game";
    rt::SetPlayerJavaInfo(info);
    // Not an activity yet: empty, and asked again next time.
    EXPECT_EQ("", files->getWritablePath());
    info.contextIsActivity = true;
    rt::SetPlayerJavaInfo(info);
    EXPECT_EQ("/data/data/com.zorvane.game/files/", files->getWritablePath());
    info.filesDir = "/elsewhere";
    rt::SetPlayerJavaInfo(info);
    EXPECT_EQ("/data/data/com.zorvane.game/files/", files->getWritablePath()) << "kept once known";
    EXPECT_EQ("/storage/emulated/0/Android/data/com.zorvane.game/", files->getExternalStoragePath());
    EXPECT_EQ(1, rt::JavaBridgeQueryCount("GetExternalStorageDir"));
    // The result is of no interest here; the unchanged count below shows that the second call did
    // not ask Java again.
    files->getExternalStoragePath();
    EXPECT_EQ(1, rt::JavaBridgeQueryCount("GetExternalStorageDir"));
    // The variant looks names up as given.
    EXPECT_EQ(std::vector<std::string>{""}, files->getSearchPaths());
    EXPECT_EQ("", files->getDefaultResourceRootPath());
}

}  // namespace
