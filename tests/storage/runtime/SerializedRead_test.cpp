// Serialized files of the 3D runtime read through the 3D search table: the opening, the
// choice of block reader by stream kind, the chunk cache of chunked entries, range reads,
// and the persistent manager's failure lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/ConsoleLog.h"
#include "platform/android/AndroidLog.h"
#include "platform/runtime/files/MemoryCacherReadBlocks.h"
#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/files/PersistentManagerMutex.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/files/SerializedFile.h"
#include "storage/package/PackageCodec.h"
#include "storage/runtime/FileCacherRead.h"
#include "storage/runtime/LZ4BlockFileCacherRead.h"
#include "storage/runtime/ResourceNameIndex.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "support/SerializedFileWriter.h"
#include "support/SerializedGameFiles.h"
#include "support/VfsFixtures.h"

using serfix::Bytes;
using serfix::GamePlace;

namespace {

// Start of the line logged when a path is not found. Tests append the path to count the line for
// one file, and DamagedFilesStayUnloaded expects no such line for files that are found but
// unreadable.
const char* const kFailedOpen = "PersistentManager: Failed to open file at path: ";

// Counts log entries, not occurrences: an entry that holds the needle twice adds one. The match is
// by substring, so a needle may be just the fixed part of a line.
std::size_t logCount(const std::string& needle) {
    std::size_t n = 0;
    for (const android::LogEntry& e : android::logEntries())
        if (e.text.find(needle) != std::string::npos) ++n;
    return n;
}

// vfsTable3D is shared by the whole process, so it is reset before and after each test. GoogleTest
// runs TearDown before it destroys the fixture, so the table is reset while the mounted files in
// tmp still exist.
class SerializedReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        host::InstallConsoleLog();
        serfix::resetTable3D();
        // Comes last so that lines logged during the setup do not enter a test's counts.
        android::clearLog();
    }
    void TearDown() override { serfix::resetTable3D(); }

    testfiles::TempDir tmp;
};

// ---- one game read from every place ---------------------------------------------------

struct PlaceCase {
    // The place the game files are mounted from, and the stream kind that opening them there must
    // give.
    GamePlace place;
    uint32_t kind;
};
// GoogleTest finds this by argument lookup and prints the place's name in test output instead of
// the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << serfix::gamePlaceName(c.place); }

class SerializedReadPlaceTest : public SerializedReadTest, public ::testing::WithParamInterface<PlaceCase> {};

// Runs once per place with the same game content. What may differ between places is the reader's
// class and its block and cache sizes; lengths, object counts and object bytes must agree with the
// fixture.
TEST_P(SerializedReadPlaceTest, OpensBothFilesAndLoadsTheSameObjects) {
    const serfix::GameFiles game = serfix::makeGameFiles();
    ASSERT_TRUE(serfix::mountGameFiles(game, GetParam().place, tmp.pathWithSlash()));
    // The 2 is the cache size handed to each opening. It shows up again as GetCacheSize() of the
    // plain readers below.
    rt::PersistentManager pm(2);
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);

    ASSERT_TRUE(pm.LoadStreamAtPath("mainData"));
    ASSERT_TRUE(pm.LoadStreamAtPath("sharedassets0.assets"));
    for (const auto& kv : game.files) {
        // The loads above have already registered the name, so this gives the index of the loaded
        // file, which the object references below need.
        const int index = pm.InsertPathName(kv.first.c_str(), false);
        ASSERT_GE(index, 0);
        rt::SerializedFile* file = pm.GetLoadedFile(index);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->HasHeader());
        // No options were passed to LoadStreamAtPath, so the bit set by a successful
        // initialization stands alone.
        EXPECT_EQ(file->GetOptions(), rt::kSerializedFileReadInitialized);
        EXPECT_EQ(file->GetReader()->GetFileLength(), kv.second.size());
        // The reader follows the stream's kind.
        rt::CacheReaderBase* reader = file->GetReader();
        // LZ4BlockFileCacherRead is itself a FileCacherRead, so a cast to the base class succeeds
        // for both. That is why the last branch also checks that the cast to the chunked reader
        // fails.
        if (GetParam().kind == kVfsStreamEntryBlock) {
            EXPECT_NE(dynamic_cast<rt::MemoryCacherReadBlocks*>(reader), nullptr);
        } else if (GetParam().kind == kVfsStreamEntryChunks) {
            ASSERT_NE(dynamic_cast<LZ4BlockFileCacherRead*>(reader), nullptr);
            // A chunked entry is cached by its own chunks of 0x20000 bytes, not by
            // kSerializedReadBlockSize as in the last branch.
            EXPECT_EQ(reader->GetBlockSize(), 0x20000u);
        } else {
            FileCacherRead* f = dynamic_cast<FileCacherRead*>(reader);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(dynamic_cast<LZ4BlockFileCacherRead*>(reader), nullptr);
            EXPECT_EQ(f->GetStreamKind(), GetParam().kind);
            EXPECT_EQ(reader->GetBlockSize(), kSerializedReadBlockSize);
            EXPECT_EQ(reader->GetCacheSize(), 2u);
        }
        // Every object, byte for byte.
        const auto& objects = game.objects.at(kv.first);
        EXPECT_EQ(file->GetObjectCount(), objects.size());
        for (const serfix::SerializedFixtureObject& o : objects) {
            rt::SerializedObject got;
            ASSERT_TRUE(pm.LoadObject(rt::ObjectRef{index, o.localId}, &got)) << kv.first << " " << o.localId;
            EXPECT_EQ(got.classId, o.classId);
            EXPECT_TRUE(got.bytes == o.bytes) << kv.first << " object " << o.localId;
        }
    }

    // The container comes out of mainData, and its names lead to the same objects.
    rt::SerializedObject containerObject;
    // The container is object 1 of mainData. It is loaded as raw bytes, and TransferContainer then
    // turns those bytes into the entries that findResourceByName searches.
    ASSERT_TRUE(pm.LoadObject(rt::ObjectRef{pm.InsertPathName("mainData", false), 1}, &containerObject));
    ASSERT_TRUE(rm.TransferContainer(containerObject.bytes.data(), containerObject.bytes.size(), pm));
    for (const serfix::ContainerFixtureEntry& e : game.container) {
        const rt::ResourceManager::Entry* entry = findResourceByName(rm, e.name.c_str());
        ASSERT_NE(entry, nullptr) << e.name;
        rt::SerializedObject got;
        // The entry's reference may point into either file, so it is resolved through the
        // persistent manager and compared with the fixture object of the same path and local id.
        ASSERT_TRUE(pm.LoadObject(entry->object, &got)) << e.name;
        for (const serfix::SerializedFixtureObject& o : game.objects.at(e.path))
            if (o.localId == e.localId) {
                EXPECT_TRUE(got.bytes == o.bytes) << e.name;
            }
    }
    // The message after the check is evaluated only when the check fails, and then there is at
    // least one entry, so index 0 exists.
    EXPECT_EQ(android::logCount(), 0u) << android::logEntries()[0].text;
}

INSTANTIATE_TEST_SUITE_P(Places, SerializedReadPlaceTest,
                         ::testing::Values(PlaceCase{GamePlace::ChunkedEntry, kVfsStreamEntryChunks},
                                           PlaceCase{GamePlace::OneBlockEntry, kVfsStreamEntryBlock},
                                           PlaceCase{GamePlace::PlainEntry, kVfsStreamPlainEntry},
                                           PlaceCase{GamePlace::PlainFile, kVfsStreamFile},
                                           PlaceCase{GamePlace::AppPackage, kVfsStreamAppPackage}));

// ---- openings ---------------------------------------------------------------------------

TEST_F(SerializedReadTest, MissingFileLogsOncePerOpenAttempt) {
    // Three calls try to open the file: LoadStreamAtPath, OpenSerializedStream and LoadObject on a
    // file that is not loaded. Each adds one line, so the count goes 1, 2, 3. A failed opening is
    // not remembered, and the next call tries again.
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);
    const std::string line = std::string(kFailedOpen) + "sharedassets3.assets";

    EXPECT_FALSE(pm.LoadStreamAtPath("sharedassets3.assets"));
    EXPECT_EQ(logCount(line), 1u);
    const int index = pm.InsertPathName("sharedassets3.assets", false);
    // The path keeps its index although its file could not be opened.
    ASSERT_GE(index, 0);
    EXPECT_EQ(pm.GetLoadedFile(index), nullptr);
    EXPECT_EQ(pm.OpenSerializedStream(index), nullptr);
    EXPECT_EQ(logCount(line), 2u);
    rt::SerializedObject o;
    EXPECT_FALSE(pm.LoadObject(rt::ObjectRef{index, 1}, &o));
    EXPECT_EQ(logCount(line), 3u);
    // The line is an error of the runtime's console.
    for (const android::LogEntry& e : android::logEntries()) {
        EXPECT_EQ(e.priority, android::LOG_ERROR);
        EXPECT_EQ(e.tag, "Zorvane");
        EXPECT_EQ(e.text, line);
    }
}

// A second LoadStreamAtPath returns false and leaves the loaded file in place, also when the name
// differs in case or other options are given. OpenSerializedStream on the same index instead
// returns the file already loaded, so the two calls report this state differently.
TEST_F(SerializedReadTest, LoadedStreamIsNotLoadedAgain) {
    ASSERT_TRUE(serfix::mountGameFiles(serfix::makeGameFiles(), GamePlace::PlainFile, tmp.pathWithSlash()));
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);
    ASSERT_TRUE(pm.LoadStreamAtPath("mainData"));
    rt::SerializedFile* first = pm.GetLoadedFile(pm.InsertPathName("mainData", false));
    EXPECT_FALSE(pm.LoadStreamAtPath("mainData"));
    EXPECT_FALSE(pm.LoadStreamAtPath("MAINDATA", 0x20));
    EXPECT_EQ(logCount("Tryng to load a stream which is already loaded."), 2u);
    EXPECT_EQ(pm.GetLoadedFile(pm.InsertPathName("mainData", false)), first);
    EXPECT_EQ(pm.OpenSerializedStream(pm.InsertPathName("mainData", false)), first);
}

TEST_F(SerializedReadTest, OptionsRemappedPathsAndBuiltinResources) {
    const Bytes file = serfix::buildSerializedFile({{7, 1, vfstest::bytesOf("seven"), 0}});
    // The same one-object file is written under two names. The mount root is Data/, so the names
    // given to the manager are relative to it.
    ASSERT_TRUE(vfstest::writeFileBytes(tmp / "Data/levels/level0.bin", file));
    ASSERT_TRUE(vfstest::writeFileBytes(tmp / "Data/builtin extra", file));
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "Data/").c_str(), true, "", false, false), 1);
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);

    // A registered path opened from where the remap table sends it, with the caller's options.
    pm.AddRemappedPath("level0", "levels/level0.bin");
    ASSERT_TRUE(pm.LoadStreamAtPath("level0", 0x20));
    rt::SerializedFile* level = pm.GetLoadedFile(pm.InsertPathName("level0", false));
    ASSERT_NE(level, nullptr);
    // The file carries the path it was opened from, while the manager still finds it under the
    // registered name level0.
    EXPECT_EQ(level->GetPathName(), "levels/level0.bin");
    EXPECT_EQ(level->GetOptions(), 0x20u | rt::kSerializedFileReadInitialized);

    pm.MarkBuiltinResourceFile("builtin extra");
    rt::SerializedFile* builtin = pm.OpenSerializedStream(pm.InsertPathName("builtin extra", false));
    ASSERT_NE(builtin, nullptr);
    // OpenSerializedStream was given no options here; the builtin bit comes from the mark set on
    // the path.
    EXPECT_EQ(builtin->GetOptions(), rt::kSerializedFileBuiltinResources | rt::kSerializedFileReadInitialized);
    rt::SerializedObject o;
    ASSERT_TRUE(builtin->ReadObject(7, &o));
    EXPECT_EQ(std::string(o.bytes.begin(), o.bytes.end()), "seven");
}

// The opener reads packages; it must run with the persistent manager's mutex already held so
// that the lock order is always persistent manager, then package.
bool g_openedUnderLock = true;
int g_opens = 0;
// Wraps the real opener and notes whether the calling thread holds the mutex. The results are
// globals because the function has no parameter to carry them. The flag is only ever cleared, so
// one opening without the lock still shows after later ones with it.
rt::SerializedFile* checkingOpener(const std::string& path, std::size_t cacheSize, uint32_t options) {
    ++g_opens;
    if (!rt::GetPersistentManagerMutex().IsLockedByCurrentThread()) g_openedUnderLock = false;
    return openSerializedFileThroughVfs(path, cacheSize, options);
}

// Works on the process-wide manager, because GetPersistentManagerMutex() is that manager's mutex
// and a local manager would not be the one checked.
TEST_F(SerializedReadTest, EveryOpeningHoldsThePersistentManagersMutex) {
    ASSERT_TRUE(serfix::mountGameFiles(serfix::makeGameFiles(), GamePlace::ChunkedEntry, tmp.pathWithSlash()));
    rt::PersistentManager& pm = rt::GetPersistentManager();
    EXPECT_EQ(&rt::GetPersistentManagerMutex(), &pm.GetMutex());
    InstallSerializedFileReading();
    // Set after InstallSerializedFileReading so that the checking opener is the one in use;
    // otherwise g_opens would stay at 0.
    pm.SetSerializedFileOpener(checkingOpener);
    EXPECT_TRUE(pm.LoadStreamAtPath("mainData"));
    EXPECT_TRUE(pm.LoadStreamAtPath("sharedassets0.assets", 0));
    const int index = pm.InsertPathName("mainData", false);
    // Unloading first makes the next call open the file anew. The three openings are the two loads
    // above and this reopening.
    pm.UnloadStream(index);
    EXPECT_NE(pm.OpenSerializedStream(index), nullptr);
    EXPECT_EQ(g_opens, 3);
    EXPECT_TRUE(g_openedUnderLock);
    // The lock must be released again once the calls return, or another thread would wait for it.
    EXPECT_FALSE(pm.GetMutex().IsLockedByCurrentThread());
    // This manager outlives the test, so its files are unloaded before the fixture resets the
    // table and removes the directory.
    pm.UnloadStream(index);
    pm.UnloadStream(pm.InsertPathName("sharedassets0.assets", false));
}

// Each file spoils a different step: 300 patterned bytes stored under a declared size of 5000, a
// chunked entry whose first chunk does not decode, a wrong first byte, and a file cut 10 bytes
// short. All four must fail with something logged.
TEST_F(SerializedReadTest, DamagedFilesStayUnloaded) {
    const Bytes good = serfix::buildSerializedFile({{1, 1, vfstest::patternBytes(0x30000, 4), 0}});
    std::vector<unsigned char> chunked;
    uint32_t chunkedFlags = 0;
    ASSERT_TRUE(zp::encodeEntryData(good.data(), uint32_t(good.size()), zp::EntryCodec::Lz4Chunked, &chunked,
                                    &chunkedFlags));
    std::memset(chunked.data(), 0xFF, 64);  // chunk 0 no longer decodes; the table is intact
    Bytes badMagic = good;
    badMagic[0] = 'X';
    Bytes shortFile = good;
    shortFile.resize(good.size() - 10);
    ASSERT_TRUE(vfstest::writeVfsPackage(
        tmp / "bad.pak",
        {{"block garbage", vfstest::patternBytes(300, 1), 0, true, 0x8, 5000},
         {"chunk garbage", chunked, 0, true, chunkedFlags, uint32_t(good.size())},
         {"bad magic", badMagic, vfstest::kCodecLz4Block},
         {"short", shortFile, vfstest::kCodecPlain},
         {"tiny", vfstest::bytesOf("nineteen bytes long"), vfstest::kCodecPlain}}));
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "bad.pak").c_str(), true, "", false, false), 1);
    rt::PersistentManager pm;
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);

    for (const char* name : {"block garbage", "chunk garbage", "bad magic", "short"}) {
        // Cleared for each name, so the lines counted below belong to this file alone.
        android::clearLog();
        EXPECT_FALSE(pm.LoadStreamAtPath(name)) << name;
        EXPECT_EQ(pm.GetLoadedFile(pm.InsertPathName(name, false)), nullptr) << name;
        EXPECT_GT(android::logCount(), 0u) << name;
        EXPECT_EQ(logCount(kFailedOpen), 0u) << name;  // found, but not readable
    }
    // 19 bytes hold no header: the file opens with no objects.
    ASSERT_TRUE(pm.LoadStreamAtPath("tiny"));
    rt::SerializedFile* tiny = pm.GetLoadedFile(pm.InsertPathName("tiny", false));
    EXPECT_FALSE(tiny->HasHeader());
    EXPECT_EQ(tiny->GetObjectCount(), 0u);
}

// ---- block readers ----------------------------------------------------------------------

TEST(SerializedReadCacheSize, ChunkedEntriesKeepOneChunkPer2MiBBetweenTheGivenSizeAnd10) {
    // The size divided by 2 MiB, rounded down, is raised to the given size and capped at 10. For
    // 0x800000 that is 4, so a given 2 yields 4 and a given 6 yields 6. 0x3FFFFF still counts as 1
    // and 0x400000 as 2. The cap also applies to the given size: 12 becomes 10.
    struct Case {
        uint64_t size;
        std::size_t given, expected;
    } cases[] = {{0x100000, 2, 2},    {0x4000000, 2, 10}, {0x800000, 2, 4}, {0x800000, 6, 6},
                 {0x1400000, 2, 10}, {0x100000, 12, 10}, {0x3FFFFF, 1, 1}, {0x400000, 1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(chunkedCacheSize(c.size, c.given), c.expected) << c.size << " given " << c.given;
}

// One object per chunk (object k in chunk k), so a load tells which chunk it needs.
Bytes objectPerChunkFile(std::size_t chunks, std::size_t totalSize) {
    // Object k starts 100 bytes into chunk k and is 1000 bytes long, so it does not reach the next
    // chunk. Object 0 passes position 0, as the single-object files here do, since the header
    // takes the start of chunk 0.
    std::vector<serfix::SerializedFixtureObject> objects;
    for (std::size_t k = 0; k < chunks; ++k)
        objects.push_back({int64_t(k), 1, vfstest::patternBytes(1000, uint32_t(k)), k ? k * 0x20000 + 100 : 0});
    // The last object fills the file up to its size.
    std::size_t lastAt = (chunks - 1) * 0x20000 + 100;
    // With 8 chunks and 0x100000 bytes, lastAt is 917604 and the last object gets 130972 bytes,
    // which ends exactly at the end of chunk 7. The subtraction is unsigned, so totalSize must not
    // be below lastAt.
    objects.back().bytes = vfstest::patternBytes(totalSize - lastAt, 77);
    return serfix::buildSerializedFile(objects);
}

// 1 MiB is less than one 2 MiB step, so the given cache size of 2 stands. The block read count
// then shows which loads had to decode a chunk and which were served from the cache.
TEST_F(SerializedReadTest, OneMiBChunkedEntryKeepsTwoChunksAndDecodesOnlyTouchedOnes) {
    const Bytes file = objectPerChunkFile(8, 0x100000);
    ASSERT_EQ(file.size(), 0x100000u);
    ASSERT_TRUE(vfstest::writeVfsPackage(tmp / "big.pak", {{"sharedassets1.assets", file, vfstest::kCodecLz4Chunked}}));
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "big.pak").c_str(), true, "", false, false), 1);
    rt::PersistentManager pm(2);
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);
    ASSERT_TRUE(pm.LoadStreamAtPath("sharedassets1.assets"));
    const int index = pm.InsertPathName("sharedassets1.assets", false);
    rt::CacheReaderBase* reader = pm.GetLoadedFile(index)->GetReader();
    ASSERT_NE(dynamic_cast<LZ4BlockFileCacherRead*>(reader), nullptr);
    EXPECT_EQ(reader->GetCacheSize(), 2u);
    // The header and object table lie in chunk 0.
    EXPECT_EQ(reader->GetBlockReadCount(), 1u);

    // Opening leaves chunk 0 cached with a count of 1. Object 5 adds chunk 5, and object 3 pushes
    // out chunk 0. The next two loads are hits, so the count stays at 3. Object 6 then replaces
    // chunk 5, which was used less recently than chunk 3. Chunk 0 is not read again after it has
    // gone, so loading an object does not need the table in the file.
    struct Step {
        int64_t object;
        uint64_t decodedSoFar;
        std::vector<std::size_t> cached;
    } steps[] = {{5, 2, {0, 5}}, {3, 3, {3, 5}}, {5, 3, {3, 5}}, {3, 3, {3, 5}}, {6, 4, {3, 6}}};
    for (const Step& s : steps) {
        rt::SerializedObject o;
        ASSERT_TRUE(pm.LoadObject(rt::ObjectRef{index, s.object}, &o));
        // This pattern fits objects 0 to 6. Object 7 was given longer contents from another seed,
        // so a step must not use it.
        EXPECT_TRUE(o.bytes == vfstest::patternBytes(1000, uint32_t(s.object)));
        EXPECT_EQ(reader->GetBlockReadCount(), s.decodedSoFar) << "after object " << s.object;
        EXPECT_EQ(reader->GetCachedBlockCount(), s.cached.size());
        for (std::size_t b : s.cached) EXPECT_TRUE(reader->IsBlockCached(b)) << "block " << b;
    }
    // Reading the whole file still keeps two.
    for (int64_t k = 0; k < 8; ++k) {
        rt::SerializedObject o;
        ASSERT_TRUE(pm.LoadObject(rt::ObjectRef{index, k}, &o));
    }
    EXPECT_EQ(reader->GetCachedBlockCount(), 2u);
}

TEST_F(SerializedReadTest, SixtyFourMiBChunkedEntryKeepsTenChunks) {
    // 64 MiB would ask for 32 chunks, so this size reaches the cap of 10.
    const std::size_t size = 0x4000000;
    // A file with one object has 40 bytes besides its payload, so the payload is shortened by that
    // much to make the total exactly 64 MiB.
    Bytes file = serfix::buildSerializedFile({{1, 1, Bytes(size - 20 - 20, 0x5A), 0}});
    ASSERT_EQ(file.size(), size);
    ASSERT_TRUE(vfstest::writeVfsPackage(tmp / "huge.pak", {{"huge.assets", file, vfstest::kCodecLz4Chunked}}));
    // Releases the 64 MiB buffer; from here on the package on disk is read.
    file = Bytes();
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "huge.pak").c_str(), true, "", false, false), 1);
    rt::PersistentManager pm(2);
    rt::ResourceManager rm;
    InstallSerializedFileReading(pm, rm);
    ASSERT_TRUE(pm.LoadStreamAtPath("huge.assets"));
    rt::CacheReaderBase* reader = pm.GetLoadedFile(pm.InsertPathName("huge.assets", false))->GetReader();
    EXPECT_EQ(reader->GetCacheSize(), 10u);
    // Twelve chunks spread over the file: each decoded once, ten stay.
    for (std::size_t k = 1; k <= 12; ++k) {
        // The reads fall in chunks 40, 80 and so on up to 480 of 512. Each starts 7 bytes into its
        // chunk and takes 4, so it touches a single chunk.
        unsigned char b[4] = {};
        EXPECT_EQ(reader->DirectRead(b, k * 40 * 0x20000 + 7, sizeof b), 4);
        EXPECT_EQ(b[0], 0x5A);
    }
    EXPECT_EQ(reader->GetBlockReadCount(), 13u);  // with chunk 0 of the header
    EXPECT_EQ(reader->GetCachedBlockCount(), 10u);
}

// Range reads through each reader: across block boundaries, up to and past the end.
struct RangeCase {
    // expected is the number of bytes DirectRead must return, which is less than size when the
    // range runs past the end.
    std::size_t position, size, expected;
    // Whether the reader must log its range check for this read.
    bool asserts;
};
// The file is 0x50000 bytes long. 0x1FFF0 with 0x40 takes 16 bytes before the chunk boundary at
// 0x20000 and 48 after it; 0x3FFF8 with 0x10 takes 8 on each side of the 0x40000 block boundary.
// At 0x4FFF0, 0x10 bytes end exactly at the end and are not reported, while 0x20 is reported and
// yields 0x10.
const RangeCase kRanges[] = {{0, 20, 20, false},          {0x1FFF0, 0x40, 0x40, false}, {0x3FFF8, 0x10, 0x10, false},
                             {0x4FFF0, 0x10, 0x10, false}, {0x4FFF0, 0x20, 0x10, true}, {0x50000, 1, 0, true},
                             {0x60000, 4, 0, true},        {100, 0, 0, false}};

TEST_F(SerializedReadTest, RangeReadsPastTheEndReportAndReadWhatTheFileHas) {
    const Bytes content = vfstest::patternBytes(0x50000, 8);
    ASSERT_TRUE(vfstest::writeFileBytes(tmp / "Data/plain.bin", content));
    ASSERT_TRUE(vfstest::writeVfsPackage(tmp / "r.pak", {{"chunked.bin", content, vfstest::kCodecLz4Chunked},
                                                         {"entry.bin", content, vfstest::kCodecPlain}}));
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "r.pak").c_str(), true, "", false, false), 1);
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "Data/").c_str(), true, "", false, false), 1);
    for (const char* name : {"plain.bin", "entry.bin", "chunked.bin"}) {
        VfsReadStream s;
        ASSERT_TRUE(vfsOpenStream(&vfsTable3D, name, &s)) << name;
        // The chunked reader is given no block size, since it works in the entry's chunks; the
        // plain one gets blocks of 0x40000.
        std::unique_ptr<FileCacherRead> reader(s.kind == kVfsStreamEntryChunks
                                                   ? new LZ4BlockFileCacherRead(name, s, 2)
                                                   : new FileCacherRead(name, s, 0x40000, 2));
        ASSERT_TRUE(reader->IsOpen());
        EXPECT_EQ(reader->GetFileLength(), content.size());
        for (const RangeCase& c : kRanges) {
            android::clearLog();
            // Eight spare bytes keep the check of buf[c.expected] inside the buffer even when the
            // whole range is read.
            std::vector<unsigned char> buf(c.size + 8, 0xCC);
            EXPECT_EQ(reader->DirectRead(buf.data(), c.position, c.size), int64_t(c.expected))
                << name << " at " << c.position;
            // Skipped when nothing is expected: at 0x60000 the position lies beyond the content,
            // and even forming that pointer would be invalid.
            if (c.expected) {
                EXPECT_EQ(0, std::memcmp(buf.data(), content.data() + c.position, c.expected))
                    << name << " at " << c.position;
            }
            // For a read cut short, this byte still lies within the requested range, so the reader
            // must leave the unread part untouched rather than fill it.
            EXPECT_EQ(buf[c.expected], 0xCC) << name << ": nothing written past what the file has";
            EXPECT_EQ(logCount("m_FileSize - position < size"), c.asserts ? 1u : 0u) << name << " at " << c.position;
        }
    }
}

TEST_F(SerializedReadTest, StreamWithoutHandleLeavesTheReaderNotOpen) {
    VfsReadStream none;
    {
        FileCacherRead reader("Data/level7", none, 0x40000, 2);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(logCount("Could not open file Data/level7 for read"), 1u);
        unsigned char b[4];
        // A reader that is not open returns a negative value, unlike the 0 that an open one
        // returns for a range beyond the end.
        EXPECT_LT(reader.DirectRead(b, 0, 4), 0);
        uint8_t *begin = nullptr, *end = nullptr;
        // Locking still works on such a reader and gives an empty range, so a caller has to
        // compare begin and end before using the block. The lock is paired with an unlock as
        // usual.
        reader.LockCacheBlock(0, &begin, &end);
        EXPECT_EQ(begin, end);  // nothing read into it
        reader.UnlockCacheBlock(0);
    }
    rt::SerializedFile file("Data/level7");
    EXPECT_FALSE(InitializeSerializedRead(&file, &none, 0x40000, 2, 0));
    // The log is not cleared in between, so this is the line of the first reader plus one from
    // InitializeSerializedRead.
    EXPECT_EQ(logCount("Could not open file Data/level7 for read"), 2u);
}

// The object alone is 0x50000 bytes, more than the 0x40000 block size passed in, yet the reader
// has a single block as long as the file. The block size argument does not apply to this kind of
// stream.
TEST_F(SerializedReadTest, OneBlockEntryIsHeldWholeAndItsStreamClosed) {
    const Bytes content = serfix::buildSerializedFile({{3, 9, vfstest::patternBytes(0x50000, 3), 0}});
    ASSERT_TRUE(vfstest::writeVfsPackage(tmp / "one.pak", {{"one.assets", content, vfstest::kCodecZlib}}));
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "one.pak").c_str(), true, "", false, false), 1);
    VfsReadStream s;
    ASSERT_TRUE(vfsOpenStream(&vfsTable3D, "one.assets", &s));
    ASSERT_EQ(s.kind, kVfsStreamEntryBlock);
    rt::SerializedFile file("one.assets");
    ASSERT_TRUE(InitializeSerializedRead(&file, &s, 0x40000, 2, 0x8));
    // The contents are in memory by now, so initialization has closed the stream and cleared the
    // caller's handle. The reads below work without it.
    EXPECT_EQ(s.handle, nullptr);
    EXPECT_EQ(file.GetOptions(), 0x8u | rt::kSerializedFileReadInitialized);
    rt::CacheReaderBase* reader = file.GetReader();
    ASSERT_NE(dynamic_cast<rt::MemoryCacherReadBlocks*>(reader), nullptr);
    EXPECT_EQ(reader->GetBlockSize(), content.size());
    uint8_t *begin = nullptr, *end = nullptr;
    reader->LockCacheBlock(0, &begin, &end);
    ASSERT_EQ(std::size_t(end - begin), content.size());
    EXPECT_EQ(0, std::memcmp(begin, content.data(), content.size()));
    reader->UnlockCacheBlock(0);
    rt::SerializedObject o;
    ASSERT_TRUE(file.ReadObject(3, &o));
    EXPECT_TRUE(o.bytes == vfstest::patternBytes(0x50000, 3));
}

}  // namespace
