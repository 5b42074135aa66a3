// The name indexes of the runtime's path-name registry and resource container: the integer
// mix and triangular probing, growth, the marker keys, and the registries' lookups through
// them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ConsoleLog.h"
#include "platform/android/AndroidLog.h"
#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/files/ResourceManager.h"
#include "base/FileNameHash.h"
#include "storage/runtime/NameHashIndex.h"
#include "storage/runtime/PathNameIndex.h"
#include "storage/runtime/ResourceNameIndex.h"
#include "storage/runtime/SerializedRead.h"
#include "support/SerializedFileWriter.h"

namespace {

TEST(NameHashIndex, IntegerMixVectors) {
    // Worked out independently from the six steps.
    struct Case {
        uint32_t key, mixed;
    } cases[] = {{0, 0x6B4ED927}, {1, 0xB48681B6}, {0xFFFFFFFF, 0xFE64C182}, {0x12345678, 0x027C5489}};
    // The key is printed in hexadecimal on a failure, to match the table.
    for (const Case& c : cases) EXPECT_EQ(mixNameHash(c.key), c.mixed) << std::hex << c.key;
}

TEST(NameHashIndex, CollidingKeysProbeTriangularOffsets) {
    // Five keys stay well under the 16 entries at which 32 buckets are half full, so no growth
    // moves them while the offsets are checked.
    NameHashIndex<int> index(32);
    // Five keys whose first bucket is the same in 32 buckets.
    const uint32_t first = mixNameHash(1000) & 31;
    std::vector<uint32_t> keys;
    for (uint32_t k = 1000; keys.size() < 5; ++k)
        if ((mixNameHash(k) & 31) == first) keys.push_back(k);
    // The step grows by one at each collision, so the offsets are 0, 0+1, 1+2, 3+3 and 6+4. Each
    // key lands at the offset of its insertion order, as the earlier ones hold the buckets before
    // it.
    const long offsets[] = {0, 1, 3, 6, 10};
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(index.Insert(keys[i], int(i)));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Probing wraps at the end of the table: a first bucket of 30 with offset 3 gives 33 % 32
        // = 1.
        EXPECT_EQ(index.GetBucketOf(keys[i]), (long(first) + offsets[i]) % 32) << i;
        ASSERT_NE(index.Find(keys[i]), nullptr);
        EXPECT_EQ(*index.Find(keys[i]), int(i));
    }
}

TEST(NameHashIndex, SizesAndGrowth) {
    struct Case {
        // The requested size rounds up to a power of two and never falls below 32, so 33 becomes
        // 64.
        uint32_t initial, buckets;
    } sizes[] = {{0, 32}, {1, 32}, {32, 32}, {33, 64}, {2048, 2048}, {8192, 8192}};
    for (const Case& c : sizes) EXPECT_EQ(NameHashIndex<int>(c.initial).GetBucketCount(), c.buckets) << c.initial;

    NameHashIndex<int> index(32);
    // Sixteen entries fill exactly half of 32 buckets, which is still allowed; the seventeenth
    // doubles the table. Growth rehashes the entries, so all 17 are looked up again afterwards.
    for (uint32_t k = 0; k < 16; ++k) index.Insert(k * 7919, int(k));
    EXPECT_EQ(index.GetBucketCount(), 32u);  // half full
    index.Insert(16 * 7919, 16);
    EXPECT_EQ(index.GetBucketCount(), 64u);
    EXPECT_FALSE(index.Insert(3 * 7919, 99));  // present: the first value stays, no growth
    for (uint32_t k = 0; k <= 16; ++k) {
        ASSERT_NE(index.Find(k * 7919), nullptr);
        EXPECT_EQ(*index.Find(k * 7919), int(k));
    }
    EXPECT_EQ(index.Find(17 * 7919), nullptr);
    // Clearing also gives up the growth, returning from 64 to 32 buckets. Key 0 was one of the
    // inserted keys, so its absence shows that the entries went as well.
    index.Clear();
    EXPECT_EQ(index.GetBucketCount(), 32u);
    EXPECT_EQ(index.Find(0), nullptr);
}

// The two highest key values mark the state of buckets inside the table, so entries with those
// keys are kept apart from it. They still behave like other keys: not found until inserted, and a
// second insert returns false and keeps the first value.
TEST(NameHashIndex, MarkerKeysAreStoredInSideSlots) {
    NameHashIndex<int> index(32);
    EXPECT_EQ(index.Find(0xFFFFFFFF), nullptr);
    EXPECT_EQ(index.Find(0xFFFFFFFE), nullptr);
    EXPECT_TRUE(index.Insert(0xFFFFFFFF, 5));
    EXPECT_TRUE(index.Insert(0xFFFFFFFE, 6));
    EXPECT_FALSE(index.Insert(0xFFFFFFFF, 7));
    for (uint32_t k = 0; k < 16; ++k) index.Insert(k, int(k) + 100);
    // Sixteen ordinary keys are exactly the half that 32 buckets allow. If the two marker keys
    // counted towards it, the table would have grown to 64.
    EXPECT_EQ(index.GetBucketCount(), 32u);  // the side slots take no bucket
    EXPECT_EQ(index.GetCount(), 18u);
    ASSERT_NE(index.Find(0xFFFFFFFF), nullptr);
    EXPECT_EQ(*index.Find(0xFFFFFFFF), 5);
    ASSERT_NE(index.Find(0xFFFFFFFE), nullptr);
    EXPECT_EQ(*index.Find(0xFFFFFFFE), 6);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(*index.Find(k), int(k) + 100);
}

// ---- the path-name registry ---------------------------------------------------------------

class PathRegistryTest : public ::testing::Test {
protected:
    // Installs the index while the path registry is still empty. The accessor below dereferences
    // the installed index without a check, so it depends on this call.
    PathRegistryTest() { InstallSerializedFileReading(pm, rm); }
    const PathNameIndex& index() const { return *pathNameIndexOf(pm); }
    rt::PersistentManager pm;
    rt::ResourceManager rm;
};

TEST_F(PathRegistryTest, InsertOrFind) {
    EXPECT_EQ(index().GetIndex().GetBucketCount(), 8192u);
    // Without create, an unknown path returns -1 and is not added, which is why the count stays 0
    // and the next created path gets index 0.
    EXPECT_EQ(pm.InsertPathName("sharedassets0.assets", false), -1);
    EXPECT_EQ(pm.GetPathCount(), 0);
    EXPECT_EQ(pm.InsertPathName("mainData", true), 0);
    EXPECT_EQ(pm.InsertPathName("sharedassets0.assets", true), 1);
    struct Case {
        const char* path;
        bool create;
        int index;
    } cases[] = {{"mainData", false, 0},
                 {"mainData", true, 0},
                 {"MAINDATA", false, 0},
                 {"SharedAssets0.Assets", true, 1},
                 {"sharedassets1.assets", false, -1},
                 {"", false, -1}};
    // Lookups ignore case, so another spelling finds the existing index even when create is true,
    // and no new path is added.
    for (const Case& c : cases) EXPECT_EQ(pm.InsertPathName(c.path, c.create), c.index) << c.path;
    EXPECT_EQ(pm.GetPathCount(), 2);
    EXPECT_EQ(pm.GetPathName(1), "sharedassets0.assets");  // the first spelling is kept
}

TEST_F(PathRegistryTest, GrowsTo16384BucketsAt4097Paths) {
    // Indices are handed out in order, and 4096 paths are exactly half of 8192 buckets. The next
    // path crosses that limit and doubles the table.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(pm.InsertPathName(("level" + std::to_string(i)).c_str(), true), i);
    EXPECT_EQ(index().GetIndex().GetBucketCount(), 8192u);
    ASSERT_EQ(pm.InsertPathName("level4096", true), 4096);
    EXPECT_EQ(index().GetIndex().GetBucketCount(), 16384u);
    // Samples every 97th path in capitals, to check that growth kept both the indices and the
    // lookup without case.
    for (int i = 0; i <= 4096; i += 97) EXPECT_EQ(pm.InsertPathName(("LEVEL" + std::to_string(i)).c_str(), false), i);
    EXPECT_EQ(pm.GetPathCount(), 4097);
}

TEST(PathRegistry, PathsRegisteredBeforeTheIndexKeepTheirIndices) {
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    EXPECT_EQ(pm.InsertPathName("a", true), 0);
    EXPECT_EQ(pm.InsertPathName("b", true), 1);
    EXPECT_EQ(pm.InsertPathName("B", true), 2);  // the runtime's own lookup is by exact text
    // The index takes in the paths already registered, in order. "b" and "B" are one key to it,
    // and the first entry stays, so both now give 1. Index 2 remains taken all the same, so the
    // next new path gets 3.
    InstallSerializedFileReading(pm, rm);
    EXPECT_EQ(pm.InsertPathName("A", false), 0);
    EXPECT_EQ(pm.InsertPathName("b", false), 1);
    EXPECT_EQ(pm.InsertPathName("B", false), 1);
    EXPECT_EQ(pm.InsertPathName("c", true), 3);
}

// ---- the resource container -----------------------------------------------------------------

TEST(ResourceIndex, RebuiltAfterEveryReadAndRemap) {
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);
    ASSERT_NE(resourceNameIndexOf(rm), nullptr);
    EXPECT_EQ(resourceNameIndexOf(rm)->GetIndex().GetBucketCount(), 2048u);

    // The first and third names differ only in case and point to different objects. The first one
    // wins, so every spelling of textures/hero must lead to id 2 and never to id 8.
    const serfix::Bytes first = serfix::buildContainerBytes({{"textures/hero", "sharedassets0.assets", 2},
                                                             {"Sounds/Click", "sharedassets0.assets", 5},
                                                             {"TEXTURES/HERO", "sharedassets1.assets", 8},
                                                             {"ui/panel", "mainData", 3}});
    ASSERT_TRUE(rm.TransferContainer(first.data(), first.size(), pm));
    // Asked without create: the paths must already be there, because reading the container
    // registers the files its entries refer to.
    const int shared0 = pm.InsertPathName("sharedassets0.assets", false);
    const int main = pm.InsertPathName("mainData", false);
    ASSERT_GE(shared0, 0);
    struct Case {
        const char* name;
        int fileIndex;
        int64_t localId;
    } cases[] = {{"textures/hero", shared0, 2}, {"Textures/Hero", shared0, 2}, {"sounds/click", shared0, 5},
                 {"ui/panel", main, 3}};
    for (const Case& c : cases) {
        const rt::ResourceManager::Entry* e = findResourceByName(rm, c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->object.fileIndex, c.fileIndex) << c.name;
        EXPECT_EQ(e->object.localId, c.localId) << c.name;
        // Searching by name and by hash must give the same entry, not just an equal one, so the
        // pointers are compared.
        EXPECT_EQ(findResourceByHash(rm, hashFileName(c.name)), e) << c.name;
    }
    EXPECT_EQ(findResourceByName(rm, "textures/villain"), nullptr);

    // A second read replaces the index with the new container.
    const serfix::Bytes second = serfix::buildContainerBytes({{"textures/villain", "sharedassets2.assets", 4}});
    ASSERT_TRUE(rm.TransferContainer(second.data(), second.size(), pm));
    EXPECT_EQ(findResourceByName(rm, "textures/hero"), nullptr);
    ASSERT_NE(findResourceByName(rm, "textures/villain"), nullptr);

    // Remapping rewrites the object references in the container, and the index has to follow: the
    // id 4 read above becomes 104, and a stale index would still lead to the old value.
    rm.RemapContainer([](const rt::ObjectRef& r) { return rt::ObjectRef{r.fileIndex, r.localId + 100}; });
    ASSERT_NE(findResourceByName(rm, "textures/villain"), nullptr);
    EXPECT_EQ(findResourceByName(rm, "textures/villain")->object.localId, 104);
}

// A good container with two entries is read first, and each damaged one after it must be refused
// as a whole. The old entries have to stay in place and findable, so nothing may be replaced
// before all the bytes have been checked.
TEST(ResourceIndex, DamagedContainerBytesChangeNothing) {
    android::setLogEcho(false);
    host::InstallConsoleLog();
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);
    const serfix::Bytes good = serfix::buildContainerBytes({{"a", "f", 1}, {"b", "f", 2}});
    ASSERT_TRUE(rm.TransferContainer(good.data(), good.size(), pm));
    // Claims far more entries than the bytes can hold, so the count can't be believed before it is
    // compared with what is there.
    serfix::Bytes hugeCount = good;
    hugeCount[3] = 0x7F;
    using namespace std::string_literals;
    // The s suffix builds strings with their full length, so the NUL and the text after it reach
    // the container bytes; a plain literal would be cut at the NUL. The last element is a copy of
    // the good bytes, lengthened below.
    std::vector<serfix::Bytes> damaged = {
        serfix::Bytes(good.begin(), good.end() - 1), hugeCount, serfix::Bytes(),
        // A NUL byte would make the entry name the text before it: "mainData\0.assets" the
        // main data file itself, "b\0x" the entry "b".
        serfix::buildContainerBytes({{"a", "f", 1}, {"c", "mainData\0.assets"s, 2}}),
        serfix::buildContainerBytes({{"a", "f", 1}, {"b\0x"s, "f", 2}}),
        serfix::buildContainerBytes({{"a", "\0"s, 1}}), good};
    damaged.back().push_back(0);  // trailing bytes
    for (const serfix::Bytes& d : damaged) {
        // The log is emptied for each case, so a message left by an earlier one can't satisfy the
        // check.
        android::clearLog();
        EXPECT_FALSE(rm.TransferContainer(d.data(), d.size(), pm));
        EXPECT_TRUE(android::logContains("\"m_Container\" is damaged"));
        EXPECT_EQ(rm.GetContainer().size(), 2u);
        EXPECT_NE(findResourceByName(rm, "b"), nullptr);
    }
}

// A lookup on a manager that never had an index installed returns null, so callers need no
// separate check for the installation.
TEST(ResourceIndex, NoIndexInstalledFindsNothing) {
    rt::ResourceManager rm;
    EXPECT_EQ(findResourceByName(rm, "a"), nullptr);
}

}  // namespace
