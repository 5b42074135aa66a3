// "UserDefault.kv": the store against a reader and a writer of the file written here from
// its layout alone, the slot rules, case-folded keys, single-precision doubles, Base64
// blobs, and damaged files that must load as an empty store.
#include "storage/userdefault/UserDefaultStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// The file as its layout says: i32 N, N x (u32 hash, u32 word0, u32 word1), i32 L, L bytes.
struct KvFile {
    // Each entry is hash, word 0, word 1. For a text, word 0 is the slot's size and word 1 its
    // offset in the data block; for a number, word 0 is 0 and word 1 holds the value's bits.
    std::vector<std::array<uint32_t, 3>> entries;
    std::string data;
    std::string trailer;  // bytes after the block
};

// Each byte goes through uint8_t before it is widened: where char is signed, a byte of 0xff would
// otherwise widen to 0xffffffff and flood the higher bytes. There is no range check, so the caller
// must know that four bytes follow `at`.
uint32_t le32(const std::string& s, std::size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// Low byte first, to mirror le32: 0x11 is written as 11 00 00 00.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// Appends to out->entries, so pass a fresh KvFile. On false it may be partly filled, because the
// entries are stored before the block length is checked.
bool parseKv(const std::string& bytes, KvFile* out) {
    if (bytes.size() < 8) return false;
    int32_t n = static_cast<int32_t>(le32(bytes, 0));
    // The sign is tested first, since a negative count cast to size_t would become huge. The 8
    // covers both the count and the length word, so the reads below stay inside the string: one
    // entry needs at least 8 + 12 = 20 bytes.
    if (n < 0 || 8 + 12 * std::size_t(n) > bytes.size()) return false;
    for (int32_t i = 0; i < n; ++i)
        out->entries.push_back({le32(bytes, 4 + 12 * i), le32(bytes, 8 + 12 * i), le32(bytes, 12 + 12 * i)});
    // Offset of the length word, right behind the entries: 4 + 12 = 16 for one entry.
    std::size_t at = 4 + 12 * std::size_t(n);
    int32_t l = static_cast<int32_t>(le32(bytes, at));
    if (l < 0 || at + 4 + std::size_t(l) > bytes.size()) return false;
    out->data = bytes.substr(at + 4, std::size_t(l));
    // May be empty; substr accepts a start equal to the size.
    out->trailer = bytes.substr(at + 4 + std::size_t(l));
    return true;
}

// Writes whatever it is given, without checking slots or order, so the tests can build damaged
// files with it. The trailer is not counted in the length word. One entry and a 16-byte block give
// 4 + 12 + 4 + 16 = 36 bytes.
std::string buildKv(const KvFile& f) {
    std::string s;
    put32(s, static_cast<uint32_t>(f.entries.size()));
    for (const auto& e : f.entries)
        for (uint32_t w : e) put32(s, w);
    put32(s, static_cast<uint32_t>(f.data.size()));
    return s + f.data + f.trailer;
}

// Copies the bits instead of casting the pointer, which the aliasing rules forbid; 0.25f gives
// 0x3E800000.
uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class UserDefaultStoreTest : public ::testing::Test {
protected:
    // Runs before a test first calls getInstance(), so the store finds its file in this test's own
    // directory. The log is cleared because logContains would also match a "damaged" line left by
    // an earlier test.
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        e2d::FileUtils::getInstance()->setWritablePath(dir.pathWithSlash());
        path = dir / "UserDefault.kv";
    }
    // Both singletons outlive a test unless destroyed here; the next test would otherwise get a
    // store still holding this one's entries. This runs before `dir` goes away with the fixture.
    void TearDown() override {
        UserDefaultStore::destroyInstance();
        e2d::FileUtils::destroyInstance();
    }
    std::string fileBytes() const { return readFileText(path); }
    // Flushes first, so the result shows what is on disk and not only what the store has in
    // memory. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    KvFile flushedFile() {
        UserDefaultStore::getInstance()->flush();
        KvFile f;
        EXPECT_TRUE(parseKv(fileBytes(), &f));
        return f;
    }
    // The pointer leads into f.entries, so f must outlive it and stay unchanged. Gives nullptr for
    // a key that has no entry.
    const std::array<uint32_t, 3>* entryOf(const KvFile& f, const char* key) {
        for (const auto& e : f.entries)
            if (e[0] == hashFileName(key)) return &e;
        return nullptr;
    }
    TempDir dir;
    std::string path;
};

TEST_F(UserDefaultStoreTest, MissingFileIsCreatedEmptyAndGivesDefaults) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    EXPECT_EQ(path, UserDefaultStore::getXMLFilePath());
    EXPECT_TRUE(UserDefaultStore::isXMLFileExist());
    EXPECT_EQ("", fileBytes());  // created, nothing written yet
    EXPECT_TRUE(store->getBoolForKey("b", true));
    EXPECT_EQ(7, store->getIntegerForKey("i", 7));
    EXPECT_EQ(1.5f, store->getFloatForKey("f", 1.5f));
    EXPECT_EQ("dflt", store->getStringForKey("s", "dflt"));
    EXPECT_TRUE(store->getDataForKey("d").isNull());
    store->flush();  // nothing changed: nothing written
    EXPECT_EQ("", fileBytes());
    // A newly created file of zero bytes is not reported, while the two-byte "torn count" file in
    // DamagedFilesLoadEmpty is.
    EXPECT_FALSE(android::logContains("damaged"));
}

TEST_F(UserDefaultStoreTest, TextSlotsAreReusedOrAppended) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    const std::string s20(20, 'a'), s10(10, 'b'), s40(40, 'c');

    store->setStringForKey("text", s20);
    KvFile f = flushedFile();
    ASSERT_EQ(1u, f.entries.size());
    // 20 characters and the NUL need 21 bytes, and the slot gets 32. The sizes in this test (4
    // bytes to 16, 21 to 32, 41 to 64) follow powers of two with a minimum of 16.
    EXPECT_EQ((std::array<uint32_t, 3>{hashFileName("text"), 32, 0}), f.entries[0]);
    EXPECT_EQ(s20 + std::string(12, '\0'), f.data);

    store->setStringForKey("text", s10);  // fits: same slot, text and its NUL written over
    f = flushedFile();
    EXPECT_EQ((std::array<uint32_t, 3>{hashFileName("text"), 32, 0}), f.entries[0]);
    // Only 10 characters and a NUL are written, so bytes 11 to 19 still hold the old 'a's: 10 + 1
    // + 9 + 12 = 32. Word 0 keeps the slot's size, not the text's length.
    EXPECT_EQ(s10 + '\0' + std::string(9, 'a') + std::string(12, '\0'), f.data);
    EXPECT_EQ(s10, store->getStringForKey("text"));

    store->setStringForKey("text", s40);  // does not fit: a new 64-byte slot after the old
    f = flushedFile();
    // 41 bytes exceed the 32-byte slot. The entry is redirected to offset 32 and the old slot
    // stays in the block unused, which makes the block 32 + 64 = 96 bytes.
    EXPECT_EQ((std::array<uint32_t, 3>{hashFileName("text"), 64, 32}), f.entries[0]);
    ASSERT_EQ(96u, f.data.size());
    EXPECT_EQ(s40 + std::string(24, '\0'), f.data.substr(32));
    EXPECT_EQ(s40, store->getStringForKey("text"));

    store->setStringForKey("new", "xyz");  // a new key: at least 16 bytes
    f = flushedFile();
    // Looked up by hash, because entries are ordered by hash and the new one may come before
    // "text". The ASSERT protects the dereferences that follow.
    ASSERT_NE(nullptr, entryOf(f, "new"));
    EXPECT_EQ(16u, (*entryOf(f, "new"))[1]);
    EXPECT_EQ(96u, (*entryOf(f, "new"))[2]);
    EXPECT_EQ(112u, f.data.size());
    EXPECT_EQ("xyz", store->getStringForKey("new"));
}

TEST_F(UserDefaultStoreTest, KeysFoldCaseAndEntriesStaySorted) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    store->setIntegerForKey("Volume", 3);
    store->setIntegerForKey("VOLUME", 4);
    EXPECT_EQ(4, store->getIntegerForKey("volume"));
    // Six keys here and the one folded "volume" make the seven entries expected below.
    for (const char* key : {"k1", "zeta", "alpha", "M", "m2", "q"}) store->setBoolForKey(key, true);
    store->setBoolForKey("q", false);
    store->setIntegerForKey("", 9);  // ignored, as by every setter
    store->setStringForKey(nullptr, "x");
    store->setDataForKey("", reinterpret_cast<const unsigned char*>("x"), 1);

    KvFile f = flushedFile();
    ASSERT_EQ(7u, f.entries.size());
    // Strictly less, so this also shows that no hash occurs twice: "Volume" and "VOLUME" share one
    // entry.
    for (std::size_t i = 1; i < f.entries.size(); ++i) EXPECT_LT(f.entries[i - 1][0], f.entries[i][0]);
    EXPECT_EQ((std::array<uint32_t, 3>{hashFileName("volume"), 0, 4}), *entryOf(f, "volume"));
    EXPECT_EQ(0u, (*entryOf(f, "q"))[2]);
    // A stored false differs from a missing key: the entry is kept with value 0, so the default of
    // true is not used.
    EXPECT_FALSE(store->getBoolForKey("Q", true));
    EXPECT_EQ(nullptr, entryOf(f, ""));
}

TEST_F(UserDefaultStoreTest, DoublesAreKeptAsFloatsAndBlobsAsBase64) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    store->setDoubleForKey("d", 0.1);
    store->setFloatForKey("f", -2.75f);
    // The double passes through a float, so 0.1 comes back as about 0.10000000149. -2.75 is exact
    // in binary and would not show the loss.
    EXPECT_EQ(static_cast<double>(0.1f), store->getDoubleForKey("d"));
    EXPECT_NE(0.1, store->getDoubleForKey("d"));
    EXPECT_EQ(-2.75f, store->getFloatForKey("f"));

    // Starts with a zero byte, which would end a plain text at once; as Base64 it survives. Bytes
    // 00 ff 10 become "AP8Q", and the last two, 68 69, become "aGk=".
    const unsigned char blob[] = {0x00, 0xff, 0x10, 'h', 'i'};
    store->setDataForKey("blob", blob, sizeof blob);
    e2d::Data back = store->getDataForKey("blob");
    ASSERT_EQ(sizeof blob, back.getSize());
    EXPECT_EQ(0, std::memcmp(blob, back.getBytes(), sizeof blob));

    KvFile f = flushedFile();
    EXPECT_EQ(bitsOf(0.1f), (*entryOf(f, "d"))[2]);
    EXPECT_EQ(bitsOf(-2.75f), (*entryOf(f, "f"))[2]);
    const auto& b = *entryOf(f, "blob");
    // c_str() plus the offset reads up to the NUL inside the slot, which leaves out the slot's
    // padding.
    EXPECT_EQ("AP8QaGk=", std::string(f.data.c_str() + b[2]));  // the text in the slot
    EXPECT_EQ("AP8QaGk=", store->getStringForKey("blob"));
}

TEST_F(UserDefaultStoreTest, NumberOverATextDoesNotWriteIntoAnotherSlot) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    store->setStringForKey("first", "first value");   // slot at 0
    store->setStringForKey("second", "second value"); // slot at 16
    // Setting a number must also set word 0 to 0. With the old 16 kept, the value 0 would read as
    // offset 0 and the entry would point at the slot of "first".
    store->setIntegerForKey("second", 0);             // offset 0 if word 0 were kept
    EXPECT_EQ(0, store->getIntegerForKey("second"));
    EXPECT_EQ("", store->getStringForKey("second"));
    // With the text slot given up, this needs a slot of its own. Were the entry still aimed at
    // offset 0, "x" would replace "first value".
    store->setStringForKey("second", "x");
    EXPECT_EQ("first value", store->getStringForKey("first"));
    EXPECT_EQ("x", store->getStringForKey("second"));
}

TEST_F(UserDefaultStoreTest, ReadsAFileWrittenByItsLayout) {
    KvFile f;
    // Two 16-byte slots: "hello" with 11 zeros at offset 0, and "QUJD", Base64 for "ABC", with 12
    // zeros at offset 16.
    std::string data = std::string("hello") + std::string(11, '\0') + "QUJD" + std::string(12, '\0');
    f.data = data;
    // Unsorted on purpose: the store sorts on load.
    f.entries = {{hashFileName("greeting"), 16, 0},
                 {hashFileName("count"), 0, static_cast<uint32_t>(-42)},
                 {hashFileName("on"), 0, 1},
                 {hashFileName("ratio"), 0, bitsOf(0.25f)},
                 {hashFileName("bytes"), 16, 16}};
    f.trailer = "bytes after the block are ignored";
    ASSERT_TRUE(writeFileBytes(path, bytesOf(buildKv(f))));

    UserDefaultStore* store = UserDefaultStore::getInstance();
    EXPECT_EQ("hello", store->getStringForKey("GREETING"));
    EXPECT_EQ(-42, store->getIntegerForKey("count"));
    EXPECT_TRUE(store->getBoolForKey("on"));
    EXPECT_EQ(0.25, store->getDoubleForKey("ratio"));
    e2d::Data abc = store->getDataForKey("bytes");
    EXPECT_EQ("ABC", std::string(reinterpret_cast<char*>(abc.getBytes()), abc.getSize()));

    // Written back from offset 0, sorted; the longer old file is not cut.
    store->setIntegerForKey("count", 1);
    KvFile back = flushedFile();
    ASSERT_EQ(5u, back.entries.size());
    for (std::size_t i = 1; i < back.entries.size(); ++i) EXPECT_LT(back.entries[i - 1][0], back.entries[i][0]);
    // Changing a number touches only its entry, so the data block must come back byte for byte.
    EXPECT_EQ(data, back.data);
    // The bytes behind the block are ignored on load, yet a flush of an undamaged file keeps them.
    EXPECT_EQ(f.trailer, back.trailer);
}

TEST_F(UserDefaultStoreTest, ChangesReachTheFileOnlyThroughFlush) {
    UserDefaultStore::getInstance()->setIntegerForKey("kept", 1);
    UserDefaultStore::getInstance()->flush();
    UserDefaultStore::getInstance()->setIntegerForKey("lost", 2);
    UserDefaultStore::destroyInstance();  // closes without flushing

    UserDefaultStore* store = UserDefaultStore::getInstance();
    // Comes from the file, since the instance that set it is gone; "lost" was set after the last
    // flush and falls back to its default.
    EXPECT_EQ(1, store->getIntegerForKey("kept"));
    EXPECT_EQ(-1, store->getIntegerForKey("lost", -1));
}

TEST_F(UserDefaultStoreTest, DamagedFilesLoadEmpty) {
    KvFile good;
    good.entries = {{hashFileName("a"), 16, 0}};
    good.data = std::string("text") + std::string(12, '\0');
    // 36 bytes: the count at 0, the entry at 4, the length at 16 and the block at 20. The edits
    // below rely on these offsets.
    std::string valid = buildKv(good);
    std::string lyingCount = valid, negativeCount = valid, lyingLength = valid, negativeLength = valid;
    lyingCount[3] = 0x7f;  // N = 0x7F000001
    // Byte 3 is the count's highest, so N becomes 0xFF000001, which is negative as an i32.
    negativeCount[3] = static_cast<char>(0xff);
    // The true length is 0x10; 0x11 asks for 17 bytes where 16 follow, the smallest possible
    // excess.
    lyingLength[16] = 0x11;  // L = 0x11 > what follows
    negativeLength[19] = static_cast<char>(0x80);
    const std::pair<const char*, std::string> cases[] = {
        {"torn count", valid.substr(0, 2)},
        {"torn entries", valid.substr(0, 10)},
        {"torn block", valid.substr(0, valid.size() - 1)},
        {"no length", valid.substr(0, 16)},
        {"lying count", lyingCount},
        {"negative count", negativeCount},
        {"lying length", lyingLength},
        {"negative length", negativeLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The old instance must go before the file is replaced, because the file is read when the
        // next one is created. Clearing the log keeps one case's message from satisfying the next.
        UserDefaultStore::destroyInstance();
        android::clearLog();
        ASSERT_TRUE(writeFileBytes(path, bytesOf(c.second)));
        UserDefaultStore* store = UserDefaultStore::getInstance();
        // The intact file would give "text", so the default shows that nothing was half loaded.
        EXPECT_EQ("none", store->getStringForKey("a", "none"));
        EXPECT_TRUE(android::logContains("is damaged"));
        store->setIntegerForKey("after", 5);  // the store works on
        EXPECT_EQ(5, store->getIntegerForKey("after"));
    }
}

TEST_F(UserDefaultStoreTest, TextSlotsOutsideTheBlockOrOverlappingMakeTheFileDamaged) {
    const uint32_t a = hashFileName("a"), b = hashFileName("b");
    // The bounds must be checked in more than 32 bits: 0xFFFFFFFF + 16 wraps to 15 and 0xFFFFFFF0
    // + 16 wraps to 0, both seemingly inside the block. With word 0 at 0, word 1 is a value, so 40
    // beside a 16-byte block is fine.
    struct Case {
        const char* what;
        std::vector<std::array<uint32_t, 3>> entries;
        std::size_t blockLength;
        bool damaged;
    } cases[] = {
        {"two slots side by side", {{a, 16, 0}, {b, 16, 16}}, 32, false},
        {"a slot ending at the block's end", {{a, 32, 0}}, 32, false},
        {"a number beside a text", {{a, 16, 0}, {b, 0, 40}}, 16, false},
        {"a slot past the block's end", {{a, 16, 8}}, 16, true},
        {"a slot far away", {{a, 16, 0xFFFFFFF0u}}, 16, true},
        {"a slot that wraps 32 bits", {{a, 0xFFFFFFFFu, 16}}, 32, true},
        {"a slot in an empty block", {{a, 16, 0}}, 0, true},
        {"slots overlapping", {{a, 16, 0}, {b, 16, 8}}, 32, true},
        {"one slot inside another", {{a, 32, 0}, {b, 16, 8}}, 32, true},
        {"two keys on one slot", {{a, 16, 0}, {b, 16, 0}}, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefaultStore::destroyInstance();
        android::clearLog();
        KvFile f;
        f.entries = c.entries;
        // Fills at most the first 16 bytes with 'z' and the rest with zeros. In the three
        // undamaged cases "a" starts at offset 0, so it reads as 16 'z's whether its slot is 16 or
        // 32 bytes.
        const std::size_t text = std::min<std::size_t>(16, c.blockLength);
        f.data = std::string(text, 'z') + std::string(c.blockLength - text, '\0');
        ASSERT_TRUE(writeFileBytes(path, bytesOf(buildKv(f))));
        UserDefaultStore* store = UserDefaultStore::getInstance();
        EXPECT_EQ(c.damaged, android::logContains("is damaged"));
        EXPECT_EQ(c.damaged ? "dflt" : std::string(16, 'z'), store->getStringForKey("a", "dflt"));
    }
}

TEST_F(UserDefaultStoreTest, ADamagedSlotTableNeverLetsOneTextOverwriteAnother) {
    // 20 bytes: one entry for key2 whose 16-byte slot lies in an empty block, where the
    // next new text will be placed.
    KvFile f;
    f.entries = {{hashFileName("key2"), 16, 0}};
    ASSERT_TRUE(writeFileBytes(path, bytesOf(buildKv(f))));
    ASSERT_EQ(20u, fileBytes().size());
    UserDefaultStore* store = UserDefaultStore::getInstance();
    // Had the entry for key2 been kept, this text would get offset 0, the very slot key2 claims.
    // Setting key2 last would then write "ccc" over "a", so the order of the three calls matters.
    store->setStringForKey("key0", "a");
    store->setStringForKey("key1", "bb");
    store->setStringForKey("key2", "ccc");
    EXPECT_EQ("a", store->getStringForKey("key0"));
    EXPECT_EQ("bb", store->getStringForKey("key1"));
    EXPECT_EQ("ccc", store->getStringForKey("key2"));
}

TEST_F(UserDefaultStoreTest, TextWithoutItsNulEndsAtItsSlot) {
    KvFile f;
    f.data = std::string(16, 'z');  // no NUL anywhere
    f.entries = {{hashFileName("unterminated"), 16, 0}};
    ASSERT_TRUE(writeFileBytes(path, bytesOf(buildKv(f))));
    UserDefaultStore* store = UserDefaultStore::getInstance();
    // The text fills the slot and the block exactly, so the read has to stop at the slot's size;
    // looking for a NUL would run past the block.
    EXPECT_EQ(std::string(16, 'z'), store->getStringForKey("unterminated"));
    store->setStringForKey("unterminated", "ok");
    EXPECT_EQ("ok", store->getStringForKey("unterminated"));
}

TEST_F(UserDefaultStoreTest, ADamagedFileIsReplacedAtTheNextFlushEvenUnchanged) {
    // The explicit length of 8 is needed because the literal contains NULs. The count says 5
    // entries, which would take at least 8 + 60 = 68 bytes.
    ASSERT_TRUE(writeFileBytes(path, bytesOf(std::string("\x05\0\0\0torn", 8))));
    UserDefaultStore* store = UserDefaultStore::getInstance();
    ASSERT_TRUE(android::logContains("is damaged"));
    // No setter was called, yet this flush writes, unlike the one on an unchanged store in
    // MissingFileIsCreatedEmptyAndGivesDefaults.
    store->flush();
    EXPECT_EQ(std::string(8, '\0'), fileBytes());  // no entries, an empty block
    UserDefaultStore::destroyInstance();
    android::clearLog();
    UserDefaultStore::getInstance();
    EXPECT_FALSE(android::logContains("is damaged"));
}

TEST_F(UserDefaultStoreTest, AFlushReplacesTheFileWhole) {
    UserDefaultStore* store = UserDefaultStore::getInstance();
    store->setStringForKey("name", std::string(300, 'n'));
    store->flush();
    // The file is replaced by one written beside it, so an open handle on the old one keeps
    // the old bytes; nothing is left beside it.
    std::FILE* old = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, old);
    store->setIntegerForKey("count", 3);
    store->flush();
    KvFile before;
    // Must hold the whole old file; a longer one would be cut by fread and fail to parse.
    std::string oldBytes(1024, '\0');
    oldBytes.resize(std::fread(&oldBytes[0], 1, oldBytes.size(), old));
    std::fclose(old);
    ASSERT_TRUE(parseKv(oldBytes, &before));
    // The handle was opened before the second flush. Writing into the same file would show two
    // entries here.
    EXPECT_EQ(1u, before.entries.size());
    KvFile after;
    ASSERT_TRUE(parseKv(fileBytes(), &after));
    EXPECT_EQ(2u, after.entries.size());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // A temporary file left behind by a flush would appear as a second name.
    EXPECT_EQ(std::vector<std::string>{"UserDefault.kv"}, names);
    // Later flushes go on replacing it.
    store->setIntegerForKey("count", 4);
    store->flush();
    // Forces the last check to read from the file and not from memory.
    UserDefaultStore::destroyInstance();
    EXPECT_EQ(4, UserDefaultStore::getInstance()->getIntegerForKey("count"));
}

}  // namespace
