// test-labels: tsan
// The texture cache: its keys (as given for addImage, full paths for the asynchronous loads
// and reloads), the loader thread handing decoded images back on scheduler ticks, removals
// and the report text.
#include "platform/engine2d/textures/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/TestFiles.h"

namespace {

using e2d::TextureCache;

// A top-down 24-bit TGA of one colour.
std::string tga(int w, int h, unsigned char value) {
    std::string b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(w), 0, static_cast<char>(h), 0, 24, 0x20};
    b.append(static_cast<std::size_t>(w) * h * 3, static_cast<char>(value));
    return b;
}

unsigned char firstByte(UiTexture2D* t) {
    return static_cast<rt::Texture2D*>(t->getRuntimeTexture())->GetRawImageData()[0];
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        e2d::FileUtils::getInstance()->setSearchPaths({dir.pathWithSlash()});
        cache = new TextureCache(&scheduler);
    }
    void TearDown() override {
        cache->release();
        e2d::FileUtils::getInstance()->setSearchPaths({""});
    }
    // Ticks until no load is pending (the loader thread works meanwhile).
    void tickUntilDone() {
        for (int i = 0; i < 20000 && cache->pendingAsyncCount() > 0; ++i) {
            scheduler.update(0.016f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(0u, cache->pendingAsyncCount());
    }
    testfiles::TempDir dir{"zv_texcache"};
    e2d::Scheduler scheduler;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, AddImageKeysByThePathAsGivenAndAsyncByTheFullPath) {
    dir.write("ui/a.tga", tga(4, 2, 9));
    EXPECT_EQ(nullptr, cache->addImage(""));
    UiTexture2D* byRelative = cache->addImage("ui/a.tga");
    ASSERT_NE(nullptr, byRelative);
    EXPECT_EQ(byRelative, cache->addImage("ui/a.tga"));
    EXPECT_EQ(byRelative, cache->getTextureForKey("ui/a.tga"));
    EXPECT_EQ(4, byRelative->getPixelsWide());

    UiTexture2D* byFull = nullptr;
    int calls = 0;
    cache->addImageAsync("ui/a.tga", [&](UiTexture2D* t) {
        byFull = t;
        ++calls;
    });
    EXPECT_EQ(0, calls);  // only on a tick
    tickUntilDone();
    ASSERT_EQ(1, calls);
    ASSERT_NE(nullptr, byFull);
    EXPECT_NE(byRelative, byFull);
    EXPECT_EQ(byFull, cache->getTextureForKey(dir.file("ui/a.tga")));
    EXPECT_EQ(byRelative, cache->getTextureForKey("ui/a.tga"));  // the key as given comes first

    // Cached under its full path: a second load is answered at once.
    UiTexture2D* again = nullptr;
    cache->addImageAsync("ui/a.tga", [&](UiTexture2D* t) { again = t; });
    EXPECT_EQ(byFull, again);
    EXPECT_FALSE(scheduler.isScheduled(cache));
}

TEST_F(TextureCacheTest, AsyncLoadsAreAnsweredInOrderAndFailuresGetNull) {
    for (int i = 0; i < 12; ++i) dir.write("f" + std::to_string(i) + ".tga", tga(1 + i, 1, static_cast<unsigned char>(i * 10)));
    dir.write("broken.tga", "not an image at all");
    std::vector<std::string> order;
    std::vector<UiTexture2D*> got;
    for (int i = 0; i < 12; ++i) {
        std::string name = "f" + std::to_string(i) + ".tga";
        cache->addImageAsync(name, [&order, &got, name](UiTexture2D* t) {
            order.push_back(name);
            got.push_back(t);
        });
        if (i == 5) {
            cache->addImageAsync("missing.tga", [&](UiTexture2D* t) {
                order.push_back("missing");
                got.push_back(t);
            });
            cache->addImageAsync("broken.tga", [&](UiTexture2D* t) {
                order.push_back("broken");
                got.push_back(t);
            });
        }
    }
    tickUntilDone();
    ASSERT_EQ(14u, order.size());
    EXPECT_EQ("f5.tga", order[5]);
    EXPECT_EQ("missing", order[6]);
    EXPECT_EQ("broken", order[7]);
    EXPECT_EQ(nullptr, got[6]);
    EXPECT_EQ(nullptr, got[7]);
    EXPECT_EQ("f11.tga", order[13]);
    EXPECT_EQ(12, got[13]->getPixelsWide());
    EXPECT_EQ(110, firstByte(got[13]));
    EXPECT_TRUE(android::logContains("can not load " + dir.file("broken.tga")));
    EXPECT_TRUE(android::logContains("can not load missing.tga"));
}

TEST_F(TextureCacheTest, UnboundLoadsStillFillTheCache) {
    dir.write("u.tga", tga(2, 2, 1));
    bool called = false;
    cache->addImageAsync("u.tga", [&](UiTexture2D*) { called = true; });
    cache->unbindImageAsync("u.tga");
    tickUntilDone();
    EXPECT_FALSE(called);
    EXPECT_NE(nullptr, cache->getTextureForKey(dir.file("u.tga")));
}

TEST_F(TextureCacheTest, RemovalsAndTheReport) {
    dir.write("big.tga", tga(64, 32, 1));
    dir.write("small.tga", tga(8, 8, 2));
    UiTexture2D* big = cache->addImage("big.tga");
    UiTexture2D* small = cache->addImage("small.tga");
    ASSERT_TRUE(big && small);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "\"big.tga\" rc=1 id=%u 64 x 32 @ 24 bpp => 6 KB\n"
                  "\"small.tga\" rc=1 id=%u 8 x 8 @ 24 bpp => 0 KB\n"
                  "TextureCache: 2 textures, for 6 KB (0.01 MB)\n",
                  big->getName(), small->getName());
    EXPECT_EQ(expected, cache->getCachedTextureInfo());

    big->retain();  // someone else holds it
    android::clearLog();
    cache->removeUnusedTextures();
    EXPECT_TRUE(android::logContains("small.tga"));
    EXPECT_FALSE(android::logContains("big.tga"));
    EXPECT_EQ(nullptr, cache->getTextureForKey("small.tga"));
    EXPECT_EQ(big, cache->getTextureForKey("big.tga"));
    EXPECT_EQ(2u, big->getReferenceCount());
    cache->removeTextureForKey("big.tga");
    EXPECT_EQ(1u, big->getReferenceCount());
    EXPECT_EQ("TextureCache: 0 textures, for 0 KB (0.00 MB)\n", cache->getCachedTextureInfo());
    big->release();

    // A relative key also finds a texture cached under its full path.
    cache->addImage(dir.file("small.tga"));
    cache->removeTextureForKey("small.tga");
    EXPECT_EQ(nullptr, cache->getTextureForKey(dir.file("small.tga")));
    cache->addImage("small.tga");
    cache->removeAllTextures();
    EXPECT_EQ(nullptr, cache->getTextureForKey("small.tga"));
}

TEST_F(TextureCacheTest, ReloadReadsTheFileIntoTheSameTexture) {
    dir.write("r.tga", tga(2, 2, 50));
    UiTexture2D* t = cache->addImage(dir.file("r.tga"));
    ASSERT_NE(nullptr, t);
    const int64_t memory = UiTexture2D::getTotalTextureMemory();
    dir.write("r.tga", tga(4, 4, 60));
    ASSERT_TRUE(cache->reloadTexture("r.tga"));
    EXPECT_EQ(t, cache->getTextureForKey(dir.file("r.tga")));
    EXPECT_EQ(4, t->getPixelsWide());
    EXPECT_EQ(60, firstByte(t));
    EXPECT_EQ(memory - 12 + 48, UiTexture2D::getTotalTextureMemory());
    EXPECT_FALSE(cache->reloadTexture("nothing.tga"));
    dir.write("r.tga", "broken now");
    EXPECT_FALSE(cache->reloadTexture("r.tga"));
    EXPECT_EQ(t, cache->getTextureForKey(dir.file("r.tga")));
}

TEST_F(TextureCacheTest, ManyLoadsWhileTheMainThreadTicks) {
    const int count = 200;
    for (int i = 0; i < 10; ++i) dir.write("m" + std::to_string(i) + ".tga", tga(3, 3, static_cast<unsigned char>(i)));
    int answered = 0, good = 0;
    for (int i = 0; i < count; ++i) {
        cache->addImageAsync("m" + std::to_string(i % 10) + ".tga", [&](UiTexture2D* t) {
            ++answered;
            if (t) ++good;
        });
        if (i % 7 == 0) scheduler.update(0.016f);
    }
    tickUntilDone();
    EXPECT_EQ(count, answered);
    EXPECT_EQ(count, good);
    cache->waitForQuit();
    // The loader starts again after a stop.
    bool after = false;
    dir.write("late.tga", tga(1, 1, 1));
    cache->addImageAsync("late.tga", [&](UiTexture2D* t) { after = t != nullptr; });
    tickUntilDone();
    EXPECT_TRUE(after);
}

}  // namespace
