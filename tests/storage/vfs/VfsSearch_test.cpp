// Mounting and whole-file lookups over plain, keyed and application-package directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/android/ApkReader.h"
#include "base/FileNameHash.h"
#include "storage/vfs/Vfs.h"
#include "storage/vfs/VfsSlotPath.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

class VfsSearchTest : public ::testing::Test {
protected:
    // A directory of the temp folder holding files whose content names the directory.
    std::string dirWith(const std::string& dirName, std::initializer_list<const char*> files) {
        std::string d = tmp / (dirName + "/");
        makeDirs(d);
        for (const char* f : files) writeFileBytes(d + f, bytesOf(dirName));
        return d;
    }
    TempDir tmp;
    VfsTestTable table;
};

TEST_F(VfsSearchTest, FrontSlotsInMountOrderThenBackSlotsNewestFirst) {
    // A, B at the front (in that order), C, D at the back (in that order). Each file lives in
    // the directories named in its own name.
    std::string a = dirWith("A", {"ab", "ac", "ad", "a"});
    std::string b = dirWith("B", {"ab", "bc", "bd"});
    std::string c = dirWith("C", {"ac", "bc", "cd", "c"});
    std::string d = dirWith("D", {"ad", "bd", "cd"});
    ASSERT_EQ(vfsMount(table, c.c_str(), true, "", true, false), 1);
    ASSERT_EQ(vfsMount(table, a.c_str(), true, "", false, false), 1);
    ASSERT_EQ(vfsMount(table, d.c_str(), true, "", true, false), 1);
    ASSERT_EQ(vfsMount(table, b.c_str(), true, "", false, false), 1);
    struct Case {
        const char* name;
        const char* from;
    } cases[] = {
        {"ab", "A"}, {"ac", "A"}, {"ad", "A"},  // the first front mount beats everything
        {"bc", "B"}, {"bd", "B"},               // front beats back
        {"cd", "D"},                            // the newer back mount first
        {"c", "C"},  {"a", "A"},  {"zz", "<none>"},
    };
    for (const Case& k : cases) EXPECT_EQ(vfsReadText(table, k.name), k.from) << k.name;
}

TEST_F(VfsSearchTest, KeyedDirectoriesShareOneNameHashWithTheirOwnKeys) {
    const std::string name = "ui/Hero.png";
    std::string k1 = tmp / "k1/";
    std::string k2 = tmp / "k2/";
    makeDirs(k1);
    // Only the second keyed directory has the file; the first must not find it under its key.
    std::string p2 = writeKeyedFile(k2, name, "second key", bytesOf("from k2"));
    ASSERT_NE(keyedRelativePath(name, "first key"), keyedRelativePath(name, "second key"));
    ASSERT_EQ(vfsMount(table, k1.c_str(), true, "first key", false, false), 1);
    ASSERT_EQ(vfsMount(table, k2.c_str(), true, "second key", false, false), 1);

    static int calls;
    calls = 0;
    vfsNameHashFunction = [](const char* n) {
        ++calls;
        return hashFileName(n);
    };
    EXPECT_EQ(vfsReadText(table, name), "from k2");
    EXPECT_EQ(calls, 1);  // both keyed slots used the one hash of the lookup
    // The hash folds case, so another spelling finds the same keyed file.
    EXPECT_EQ(vfsReadText(table, "UI/HERO.PNG"), "from k2");
    EXPECT_EQ(calls, 2);
    vfsNameHashFunction = hashFileName;

    // Once the first keyed directory has it under its own key, that one wins.
    writeKeyedFile(k1, name, "first key", bytesOf("from k1"));
    EXPECT_EQ(vfsReadText(table, name), "from k1");
}

TEST_F(VfsSearchTest, PlainDirectoriesAreCaseSensitive) {
    std::string d = dirWith("P", {"Mixed.txt"});
    ASSERT_EQ(vfsMount(table, d.c_str(), true, nullptr, false, false), 1);
    EXPECT_EQ(vfsReadText(table, "Mixed.txt"), "P");
    EXPECT_EQ(vfsReadText(table, "mixed.txt"), "<none>");
}

TEST_F(VfsSearchTest, KeyedFilesDescrambleExactlyTheirBytes) {
    std::string k = tmp / "keyed/";
    // A 5-byte file uses key bytes 0, 1, 2, 3, 0; asked with a NUL, the byte after it stays 0.
    Bytes five = bytesOf("abcde");
    writeKeyedFile(k, "five.bin", "k", five);
    // A one-character hash text: the file sits in a folder of that one character.
    const std::string oneName = "one/f88821.txt", oneKey = "key5886";
    ASSERT_EQ(keyedRelativePath(oneName, oneKey), "3/3");
    ASSERT_EQ(vfsMount(table, k.c_str(), true, "k", false, false), 1);
    std::string k1 = tmp / "keyed1/";
    writeKeyedFile(k1, oneName, oneKey, bytesOf("single digit"));
    ASSERT_EQ(vfsMount(table, k1.c_str(), true, oneKey.c_str(), false, false), 1);

    std::size_t size = 0;
    unsigned char* data = vfsReadFileData(table, "five.bin", &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(Bytes(data, data + 5), five);
    EXPECT_EQ(data[5], 0);
    std::free(data);
    EXPECT_EQ(vfsReadText(table, oneName), "single digit");
    // And by stream, from offsets in every phase of the key.
    VfsReadStream s;
    ASSERT_TRUE(vfsOpenStream(table, oneName.c_str(), &s));
    for (int at : {0, 1, 2, 3, 5, 11}) {
        char buf[16] = {};
        int64_t want = 12 - at;
        ASSERT_EQ(vfsStreamReadAt(&s, at, buf, sizeof buf), want) << at;
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(want)), std::string("single digit").substr(at)) << at;
    }
    vfsCloseStream(&s);
}

TEST_F(VfsSearchTest, ReadWithNulAddsOneZeroByteNotCounted) {
    std::string d = dirWith("N", {"t.txt"});
    ASSERT_EQ(vfsMount(table, d.c_str(), true, "", false, false), 1);
    std::size_t size = 0;
    unsigned char* data = vfsReadFileData(table, "t.txt", &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1u);
    EXPECT_STREQ(reinterpret_cast<char*>(data), "N");
    std::free(data);
    // An empty file reads as an empty buffer, not as absence.
    writeFileBytes(d + "empty", {});
    data = vfsReadFileData(table, "empty", &size, false);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(data);
}

TEST_F(VfsSearchTest, ADirectoryIsNotAFile) {
    std::string first = dirWith("F", {});
    makeDirs(first + "thing");  // a folder where a file is looked for
    std::string second = dirWith("S", {"thing"});
    ASSERT_EQ(vfsMount(table, first.c_str(), true, "", false, false), 1);
    ASSERT_EQ(vfsMount(table, second.c_str(), true, "", false, false), 1);
    EXPECT_EQ(vfsReadText(table, "thing"), "S");
    VfsReadStream s;
    ASSERT_TRUE(vfsOpenStream(table, "thing", &s));
    EXPECT_EQ(s.size, 1);
    vfsCloseStream(&s);
}

TEST_F(VfsSearchTest, BadNamesFindNothing) {
    std::string d = dirWith("B", {"x"});
    ASSERT_EQ(vfsMount(table, d.c_str(), true, "", false, false), 1);
    std::size_t size = 7;
    EXPECT_EQ(vfsReadFileData(table, "", &size, false), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(vfsReadFileData(table, nullptr, &size, false), nullptr);
    EXPECT_EQ(vfsReadFileData(nullptr, "x", &size, false), nullptr);
    VfsReadStream s = vfsLocateFile(table, "");
    EXPECT_EQ(s.handle, nullptr);
    EXPECT_FALSE(vfsOpenStream(table, "nope", &s));
    EXPECT_EQ(s.handle, nullptr);
}

TEST_F(VfsSearchTest, AFullTableRefusesTheMountAndKeepsItsSlots) {
    std::string first = dirWith("first", {"f"});
    std::string last = dirWith("last", {"l"});
    ASSERT_EQ(vfsMount(table, first.c_str(), true, "", false, false), 1);
    ASSERT_EQ(vfsMount(table, last.c_str(), true, "", true, false), 1);
    std::string other = dirWith("other", {});
    for (int i = 2; i < kVfsSlotCount; ++i)
        ASSERT_EQ(vfsMount(table, other.c_str(), true, "", i % 2 == 0, false), 1) << i;
    android::clearLog();
    std::string extra = dirWith("extra", {"f", "l", "e"});
    EXPECT_EQ(vfsMount(table, extra.c_str(), true, "", false, false), 0);
    EXPECT_EQ(vfsMount(table, extra.c_str(), true, "", true, false), 0);
    EXPECT_TRUE(android::logContains("all 64 slots are in use"));
    EXPECT_EQ(vfsReadText(table, "f"), "first");
    EXPECT_EQ(vfsReadText(table, "l"), "last");
    EXPECT_EQ(vfsReadText(table, "e"), "<none>");
}

TEST_F(VfsSearchTest, OverlongPathsAreRefusedNotCut) {
    // A directory path of 255 bytes fits, one of 256 does not.
    std::string base = tmp.pathWithSlash();
    std::string fits = base + std::string(255 - base.size() - 1, 'd') + "/";
    ASSERT_EQ(fits.size(), 255u);
    std::string tooLong = base + std::string(256 - base.size() - 1, 'e') + "/";
    android::clearLog();
    EXPECT_EQ(vfsMount(table, tooLong.c_str(), true, "", false, false), 0);
    EXPECT_TRUE(android::logContains("longer than 255 bytes"));

    // A composed path past 255 bytes is not looked up, even though its first 255 bytes name
    // a file that exists.
    std::string dir = base + std::string(200, 'p') + "/";
    ASSERT_TRUE(makeDirs(dir));
    ASSERT_EQ(vfsMount(table, dir.c_str(), true, "", false, false), 1);
    std::string name(80, 'n');
    std::string cut = (dir + name).substr(0, 255);
    ASSERT_TRUE(writeFileBytes(cut, bytesOf("wrong file")));
    EXPECT_EQ(vfsReadText(table, name), "<none>");
    EXPECT_EQ(vfsLocateFile(table, name.c_str()).handle, nullptr);
    EXPECT_EQ(vfsReadText(table, cut.substr(dir.size())), "wrong file");
}

TEST_F(VfsSearchTest, KeyTextIsNeverLogged) {
    android::clearLog();
    const char* secret = "s3cr3t-key-text";
    std::string tooLong = tmp.pathWithSlash() + std::string(300, 'x') + "/";
    vfsMount(table, tooLong.c_str(), true, secret, false, false);
    std::string ok = dirWith("K", {});
    vfsMount(table, ok.c_str(), true, secret, true, false);
    vfsReadText(table, std::string(300, 'y'));
    for (const android::LogEntry& e : android::logEntries())
        EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
}

TEST_F(VfsSearchTest, APathWithPakAnywhereIsAPackage) {
    // Not a readable archive: the mount fails instead of making a directory slot.
    std::string d = dirWith("data.pakfiles", {"x"});
    EXPECT_EQ(vfsMount(table, d.c_str(), true, "", false, false), 0);
    EXPECT_EQ(vfsReadText(table, "x"), "<none>");
    EXPECT_EQ(table.get()->frontCount.load(), 0);
}

TEST_F(VfsSearchTest, ApplicationPackageDirectoriesAreReachedByStreamsOnly) {
    std::string apk = tmp / "game.apk";
    Bytes keyed = scrambleBytes(bytesOf("keyed in apk"), "vkey");
    ASSERT_TRUE(writeZipFile(apk, {{"assets/DataMini/plain.txt", bytesOf("plain in apk"), true},
                                   {"assets/DataMini/" + keyedRelativePath("Level0", "vkey"), keyed, false}}));
    ASSERT_TRUE(apkSetPackagePath(apk.c_str()));
    std::string disk = dirWith("disk", {"plain.txt"});
    ASSERT_EQ(vfsMount(table, "assets/DataMini/", true, "", true, true), 1);
    ASSERT_EQ(vfsMount(table, "assets/DataMini/", true, "vkey", true, true), 1);

    EXPECT_EQ(vfsReadText(table, "plain.txt"), "<none>");  // whole-file reads skip them
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"plain.txt", "plain in apk"}, {"LEVEL0", "keyed in apk"}};
    for (const Case& c : cases) {
        VfsReadStream s;
        ASSERT_TRUE(vfsOpenStream(table, c.name, &s)) << c.name;
        EXPECT_EQ(s.kind, kVfsStreamAppPackage);
        EXPECT_EQ(s.size, static_cast<int64_t>(std::strlen(c.text)));
        std::string got(static_cast<std::size_t>(s.size), '\0');
        EXPECT_EQ(vfsStreamRead(&s, &got[0], got.size()), s.size);
        EXPECT_EQ(got, c.text);
        EXPECT_EQ(vfsCloseStream(&s), 1);
        EXPECT_EQ(s.handle, nullptr);
    }
    // A disk directory mounted in front serves the whole-file read and the stream alike.
    ASSERT_EQ(vfsMount(table, disk.c_str(), true, "", false, false), 1);
    EXPECT_EQ(vfsReadText(table, "plain.txt"), "disk");
    VfsReadStream s;
    ASSERT_TRUE(vfsOpenStream(table, "plain.txt", &s));
    EXPECT_EQ(s.kind, kVfsStreamFile);
    vfsCloseStream(&s);
    apkSetPackagePath(nullptr);
}

TEST(VfsProcessTables, StartEmptyAndAreDistinct) {
    EXPECT_EQ(vfsTable2D.frontCount.load(), 0);
    EXPECT_EQ(vfsTable2D.backIndex.load(), kVfsSlotCount);
    EXPECT_EQ(vfsTable3D.frontCount.load(), 0);
    EXPECT_EQ(vfsTable3D.backIndex.load(), kVfsSlotCount);
    TempDir tmp;
    writeFileBytes(tmp / "only2d.txt", bytesOf("2d"));
    ASSERT_EQ(vfsMount(&vfsTable2D, tmp.pathWithSlash().c_str(), true, "", false, false), 1);
    EXPECT_EQ(vfsReadText(&vfsTable2D, "only2d.txt"), "2d");
    EXPECT_EQ(vfsReadText(&vfsTable3D, "only2d.txt"), "<none>");
    vfsInit(&vfsTable2D);
    EXPECT_EQ(vfsReadText(&vfsTable2D, "only2d.txt"), "<none>");
}

}  // namespace
