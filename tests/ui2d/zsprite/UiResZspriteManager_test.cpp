// test-labels: tsan
// The zsprite manager's frame: users of ready sheets told on the next update, the fast queue,
// the timed queue kept as a cache and walked only under texture-memory pressure, the target
// that grows when nothing can go, the compaction every 2000 director frames, and sheets
// dropped while their read or decode is still on its way.
#include "ui2d/zsprite/UiResZspriteManager.h"

#include <gtest/gtest.h>

#include "support/ZspriteFixture.h"
#include "ui2d/texture/TexDecoder.h"

namespace {

using zspritefile::Bytes;
using zspritefile::Rgba;
using zvtest::RecordingUser;

class UiResZspriteManagerTest : public zvtest::ZspriteFixture {
protected:
    static double memoryMB() { return UiTexture2D::getTotalTextureMemory() / (1024.0 * 1024.0); }
    // A ready sheet of one w x h picture (w x h x 4 bytes of texture), referenced once.
    UiResZsprite* readySheet(const std::string& name, int w = 8, int h = 8) {
        zspritefile::Sheet1 s;
        s.images.push_back({zspritefile::tgaFilled(w, h, Rgba{9, 9, 9, 255}), {}});
        zspritefile::Animation1 a;
        a.name = "a";
        a.frames.resize(1);
        a.frames[0].width = 4;
        a.frames[0].height = 4;
        s.animations = {a};
        RecordingUser user;
        UiResZsprite* sheet = present(name, zspritefile::writeFormat1(s), &user);
        EXPECT_EQ(kResStateReady, sheet->GetLoadState());
        sheet->retain();
        return sheet;
    }
};

TEST_F(UiResZspriteManagerTest, UsersOfAReadySheetAreToldOnTheNextUpdate) {
    UiResZsprite* sheet = readySheet("told.zsprite");
    RecordingUser late;
    ResObj* out = nullptr;
    const unsigned id = manager->AsyncLoad("told.zsprite", &late, &out, 1, static_cast<unsigned>(-1), false);
    EXPECT_EQ(sheet, out);
    EXPECT_TRUE(late.told.empty());
    RecordingUser cancelled;
    const unsigned other = manager->AsyncLoad("told.zsprite", &cancelled, &out, 1, static_cast<unsigned>(-1), false);
    manager->CancelAsyncLoad(sheet, other);
    EXPECT_GT(other, id);
    step();
    ASSERT_EQ(1u, late.told.size());
    EXPECT_EQ(sheet, late.told[0].resource);
    EXPECT_FALSE(late.told[0].fromRecord);
    EXPECT_TRUE(cancelled.told.empty());
    sheet->release();
}

TEST_F(UiResZspriteManagerTest, SingleImagesGoAtOnceReadySheetsStayAsACache) {
    RecordingUser user;
    UiResZsprite* image = present("icon.png", zspritefile::tgaFilled(4, 4, Rgba{}), &user);
    ASSERT_EQ(kResStateReady, image->GetLoadState());
    image->retain();
    UiResZsprite* sheet = readySheet("kept.zsprite");
    const int live = UiResZsprite::GetLiveCount();
    image->release();
    sheet->release();
    EXPECT_EQ(1u, manager->GetFastQueueSize());
    EXPECT_EQ(1u, manager->GetTimedQueueSize());
    step();
    EXPECT_EQ(nullptr, manager->GetByName("icon.png"));
    EXPECT_EQ(live - 1, UiResZsprite::GetLiveCount());
    // Far past its release time, without memory pressure the sheet is kept, still ready.
    director->setEngTime(director->getEngTime() + 60.0);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(sheet, manager->GetByName("kept.zsprite"));
    EXPECT_EQ(kResStateReady, sheet->GetLoadState());
    EXPECT_EQ(1u, manager->GetTimedQueueSize());
    // RecycleCache takes it regardless.
    director->RecycleCache();
    EXPECT_EQ(nullptr, manager->GetByName("kept.zsprite"));
}

TEST_F(UiResZspriteManagerTest, MemoryPressureReleasesCachedSheetsUntilTenMegabytesBelowTheTarget) {
    // Four sheets of 4 MB each, all unreferenced, queued in this order.
    const char* names[] = {"m0.zsprite", "m1.zsprite", "m2.zsprite", "m3.zsprite"};
    for (const char* n : names) readySheet(n, 1024, 1024)->release();
    ASSERT_EQ(4u, manager->GetTimedQueueSize());
    const double total = memoryMB();
    // The first release leaves total - 4, the second total - 8, the third total - 12 ...
    UiTexture2D::s_cacheMemoryTarget = static_cast<int>(total) - 1;  // below: pressure
    UiTexture2D::s_maxCacheMemory = UiTexture2D::s_cacheMemoryTarget;
    const int target = UiTexture2D::s_cacheMemoryTarget;
    step();
    // ... stopping at the first that lies more than 10 MB below the target.
    int released = 0;
    for (const char* n : names) released += manager->GetByName(n) == nullptr;
    const int expected = total - 4 < target - 10 ? 1 : total - 8 < target - 10 ? 2 : 3;
    EXPECT_EQ(expected, released);
    EXPECT_EQ(nullptr, manager->GetByName("m0.zsprite"));  // from the front of the queue
    EXPECT_EQ(4u - released, manager->GetTimedQueueSize());
    EXPECT_EQ(target, UiTexture2D::s_cacheMemoryTarget);
}

TEST_F(UiResZspriteManagerTest, WithNothingToReleaseTheTargetGrowsByTwoUpToTheMaximum) {
    UiResZsprite* held = readySheet("held.zsprite", 1024, 1024);  // 4 MB, referenced
    UiResZsprite* overtaken = readySheet("over.zsprite");
    overtaken->release();
    overtaken->retain();  // queued, then wanted again: its entry must not release it
    const int base = static_cast<int>(memoryMB()) - 5;
    UiTexture2D::s_cacheMemoryTarget = base;
    UiTexture2D::s_maxCacheMemory = base + 4;
    android::clearLog();
    step();
    EXPECT_EQ(base + 2, UiTexture2D::s_cacheMemoryTarget);
    EXPECT_TRUE(android::logContains("ui TexcacheMemory " + std::to_string(base + 2)));
    EXPECT_EQ(0u, manager->GetTimedQueueSize());  // walked entries go, released or not
    EXPECT_EQ(overtaken, manager->GetByName("over.zsprite"));
    step();
    EXPECT_EQ(base + 4, UiTexture2D::s_cacheMemoryTarget);
    step();
    step();
    EXPECT_EQ(base + 4, UiTexture2D::s_cacheMemoryTarget);
    held->release();
    overtaken->release();
}

TEST_F(UiResZspriteManagerTest, EveryTwoThousandFramesOvertakenEntriesAreDropped) {
    UiResZsprite* sheet = readySheet("twice.zsprite");
    director->setEngTime(1.0);
    sheet->release();  // due at 1200 ms
    sheet->retain();
    director->setEngTime(1.05);
    sheet->release();  // due at 1250 ms: the first entry is overtaken
    EXPECT_EQ(2u, manager->GetTimedQueueSize());
    for (unsigned i = director->getTotalFrames(); i < 1999; ++i) director->drawScene();
    step();
    EXPECT_EQ(2u, manager->GetTimedQueueSize());
    director->drawScene();  // frame 2000
    step();
    EXPECT_EQ(1u, manager->GetTimedQueueSize());
    step();
    EXPECT_EQ(1u, manager->GetTimedQueueSize());  // once per 2000 frames
    EXPECT_EQ(sheet, manager->GetByName("twice.zsprite"));
}

TEST_F(UiResZspriteManagerTest, ASheetDroppedWhileItsReadOrDecodeIsPendingIsNeverCalledBack) {
    RecordingUser user;
    // Still being read.
    file("reading.zsprite", zspritefile::writeFormat1(zspritefile::Sheet1()));
    ResObj* reading = nullptr;
    manager->AsyncLoad("reading.zsprite", &user, &reading, 1, static_cast<unsigned>(-1), false);
    ASSERT_EQ(kResStatePreparing, reading->GetLoadState());
    reading->retain();
    reading->release();
    // Being decoded: a large picture keeps the decoder busy.
    zspritefile::Sheet1 big;
    big.images.push_back({zspritefile::tgaFilled(2048, 1024, Rgba{1, 1, 1, 255}), {}});
    const Bytes bytes = zspritefile::writeFormat1(big);
    ResObj* decoding = nullptr;
    manager->AsyncPresent(bytes.data(), bytes.size(), "decoding.zsprite", &user, &decoding, 1,
                          static_cast<unsigned>(-1), false);
    ASSERT_EQ(kResStatePresenting, decoding->GetLoadState());
    EXPECT_EQ(1, manager->GetCompilingCount());
    decoding->retain();
    decoding->release();
    const int live = UiResZsprite::GetLiveCount();
    // The manager's own update, before the service or the decoder can hand anything back.
    manager->update(0.0f);
    EXPECT_EQ(live - 2, UiResZsprite::GetLiveCount());
    EXPECT_EQ(nullptr, manager->GetByName("reading.zsprite"));
    EXPECT_EQ(nullptr, manager->GetByName("decoding.zsprite"));
    EXPECT_EQ(0, manager->GetCompilingCount());
    // The service and the decoder finish their work and call nobody.
    ASSERT_TRUE(pumpUntil([] { return TexDecoder::peekTexDecoder()->pendingCount() == 0; }));
    for (int i = 0; i < 20; ++i) step();
    EXPECT_TRUE(user.told.empty());
}

TEST_F(UiResZspriteManagerTest, TheDirectorsEndRecyclesAndDumpsTheSheets) {
    readySheet("end.zsprite");
    android::clearLog();
    e2d::Director::destroyInstance();
    EXPECT_TRUE(android::logContains("******************dump resource***************"));
    EXPECT_TRUE(android::logContains("end.zsprite : 1"));
    EXPECT_EQ(nullptr, UiResZspriteManager::getInstance());
    director = nullptr;
}

TEST_F(UiResZspriteManagerTest, ASecondManagerAsserts) {
    android::clearLog();
    UiResZspriteManager* second = new UiResZspriteManager();
    EXPECT_TRUE(android::logContains("UiResZspriteManager:Attempted to allocate a second instance of a singleton."));
    second->release();
}

}  // namespace
