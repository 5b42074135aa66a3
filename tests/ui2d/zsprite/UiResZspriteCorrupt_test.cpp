// Sheets from downloaded packages: each spoiled offset, count, size or name fails the sheet
// with the format error, every truncation of a real sheet fails, and thousands of random byte
// flips either fail or load cleanly (run under the address sanitizer too: nothing is read
// outside the file).
#include <gtest/gtest.h>

#include <random>

#include "support/ZspriteFixture.h"
#include "ui2d/zsprite/ZspriteFile.h"

namespace {

using zspritefile::Bytes;
using zspritefile::Rgba;
using zvtest::RecordingUser;

// Gives the first format's tables something to spoil: two images, the second with an alpha image,
// a two-frame animation with a mirrored name, a one-frame animation and two hit records. The cases
// below pick entries by position, so the order here must stay as it is.
zspritefile::Sheet1 sheet1() {
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(4, 4, Rgba{1, 2, 3, 255}), {}});
    s.images.push_back({zspritefile::tgaFilled(4, 4, Rgba{4, 5, 6, 255}), zspritefile::tgaFilled(4, 4, Rgba{})});
    zspritefile::Animation1 a;
    a.name = "walk";
    a.mirrorName = "walk_m";
    a.baseTimeMs = 100;
    a.frames.resize(2);
    a.frames[0].width = a.frames[0].height = 2;
    a.frames[1].fx = 0.5f;
    a.frames[1].width = a.frames[1].height = 2;
    a.frames[1].timeMs = 250;
    a.frames[1].image = 1;
    zspritefile::Animation1 b;
    b.name = "button";
    b.frames.resize(1);
    b.frames[0].width = b.frames[0].height = 4;
    s.animations = {a, b};
    s.hits = {{"button", 1, 1, {{{0, 0, 2, 2}}, {{1, 1, 2, 2}}}}, {"walk", 2, 1, {{{0, 0, 1, 1}}}}};
    return s;
}

// Two 4 x 4 frames side by side in an 8 x 4 image. Their names matter beyond lookups: a test below
// works out where the name table starts from the lengths of left and right.
zspritefile::Sheet2 sheet2() {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tgaFilled(8, 4, Rgba{7, 8, 9, 255});
    s.alpha = zspritefile::tgaFilled(8, 4, Rgba{100, 100, 100, 255});
    zspritefile::Frame2 f;
    f.width = f.height = 4;
    f.name = "left";
    zspritefile::Frame2 g = f;
    g.x = 4;
    g.name = "right";
    g.insets = {{1, 1, 1, 1}};
    s.frames = {f, g};
    return s;
}

class UiResZspriteCorruptTest : public zvtest::ZspriteFixture {
protected:
    // Presents every variant under its own name, waits until all have settled, and returns
    // how many became ready; the rest must have failed. The sheets are let go afterwards.
    int presentAll(const std::vector<Bytes>& variants, const std::string& prefix) {
        std::vector<ResObj*> sheets;
        RecordingUser user;
        for (std::size_t i = 0; i < variants.size(); ++i) {
            ResObj* object = nullptr;
            const std::string name = prefix + std::to_string(i) + ".zsprite";
            manager->AsyncPresent(variants[i].data(), variants[i].size(), name.c_str(), &user, &object, 1,
                                  static_cast<unsigned>(-1), false);
            object->retain();
            sheets.push_back(object);
        }
        EXPECT_TRUE(pumpUntil([&] {
            for (ResObj* s : sheets)
                if (s->GetLoadState() != kResStateReady && s->GetLoadState() != kResStateFailed) return false;
            return true;
        }));
        int ready = 0;
        for (ResObj* s : sheets) {
            if (s->GetLoadState() == kResStateReady) {
                ++ready;
                // A ready sheet answers its queries without trouble.
                auto* z = static_cast<UiResZsprite*>(s);
                // The names cover both formats: walk is in the first, left in the second, and the
                // empty name asks for the default frame. A flipped byte may have changed a name,
                // so the results are not checked.
                z->getFrame("");
                z->getFrame("walk");
                z->getFrame("left");
                z->GetFirstTexture2D();
            }
        }
        EXPECT_EQ(variants.size(), user.told.size());
        for (ResObj* s : sheets) s->release();
        // Released sheets would otherwise stay in the manager's timed queue as a cache; recycling
        // drops them, so the textures of one batch don't pile up under the next.
        director->RecycleCache();
        return ready;
    }
};

TEST_F(UiResZspriteCorruptTest, EachSpoiledFieldFailsTheSheetWithTheFormatError) {
    // The writer records in this layout where it put each image entry, animation record and the
    // hit table, and the cases aim at those places.
    zspritefile::Layout1 l;
    const Bytes good1 = zspritefile::writeFormat1(sheet1(), &l);
    const Bytes good2 = zspritefile::writeFormat2(sheet2());
    // The names are the last thing in the file, each followed by a zero: 4 + 5 + 2 = 11 bytes, so
    // their table starts 11 bytes before the end.
    const std::size_t namesAt2 = good2.size() - std::string("left").size() - std::string("right").size() - 2;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        bool format2;
    };
    // Plain numbers are places in the header: in the first format 73 and 81 hold the animation
    // count and table offset, 79 and 113 those of the images, 129 and 133 those of the hit
    // records. Values close to 2^32 matter because a sum in 32 bits wraps: 0xFFFFFFFF + 1 is 0,
    // which would look inside the file. In the second format frame records start at 32 and take 20
    // bytes, with the name offset at 16; the last case writes 11 there, just past the 11-byte name
    // table.
    const Case cases[] = {
        {"header cut", [](Bytes& b) { b.resize(100); }, false},
        {"image table past the end", [&](Bytes& b) { zspritefile::put32(b, 113, uint32_t(b.size()) - 10); }, false},
        {"image count past the end", [](Bytes& b) { zspritefile::put16(b, 79, 60000); }, false},
        {"image offset past the end", [&](Bytes& b) { zspritefile::put32(b, l.imageEntries[0] + 3, 0xFFFFFFF0u); }, false},
        {"image size past the end", [&](Bytes& b) { zspritefile::put32(b, l.imageEntries[1] + 7, uint32_t(b.size())); }, false},
        {"alpha offset past the end", [&](Bytes& b) { zspritefile::put32(b, l.imageEntries[1] + 11, 0x7FFFFFFFu); }, false},
        {"data base that wraps", [](Bytes& b) { zspritefile::put32(b, 121, 0xFFFFFFFFu); }, false},
        {"animation count past the end", [](Bytes& b) { zspritefile::put16(b, 73, 65535); }, false},
        {"animation table past the end", [](Bytes& b) { zspritefile::put32(b, 81, 0xFFFFFF00u); }, false},
        {"frames past the end", [&](Bytes& b) { zspritefile::put32(b, l.animationRecords[1] + 156, 0xFFFFFFFFu); }, false},
        {"frame count past the end", [&](Bytes& b) { b[l.animationRecords[1] + 155] = 255; }, false},
        {"unterminated name", [&](Bytes& b) { std::fill_n(&b[l.animationRecords[0]], 64, 'x'); }, false},
        {"unterminated mirrored name", [&](Bytes& b) { std::fill_n(&b[l.animationRecords[0] + 65], 65, 'y'); }, false},
        {"hit table past the end", [](Bytes& b) { zspritefile::put32(b, 133, uint32_t(b.size()) - 20); }, false},
        {"hit count past the end", [](Bytes& b) { zspritefile::put32(b, 129, 0xFFFFFFFFu); }, false},
        {"hit rectangles past the end", [&](Bytes& b) { zspritefile::put32(b, l.hitTable + 64, 0x10000000u); }, false},
        {"unterminated hit name", [&](Bytes& b) { std::fill_n(&b[l.hitTable], 64, 'z'); }, false},
        {"second format header cut", [](Bytes& b) { b.resize(20); }, true},
        {"frame count past the end", [](Bytes& b) { zspritefile::put32(b, 8, 0x0FFFFFFFu); }, true},
        {"image size past the end", [](Bytes& b) { zspritefile::put32(b, 20, 0xFFFFFFFFu); }, true},
        {"no image", [](Bytes& b) { zspritefile::put32(b, 20, 0); }, true},
        {"alpha size past the end", [](Bytes& b) { zspritefile::put32(b, 24, uint32_t(b.size())); }, true},
        {"name offset outside the table", [](Bytes& b) { zspritefile::put16(b, 32 + 16, 500); }, true},
        {"last name unterminated", [](Bytes& b) { b.pop_back(); }, true},
        {"name starting at the table's end", [&](Bytes& b) { zspritefile::put16(b, 32 + 20 + 16, uint16_t(b.size() - namesAt2)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that the one spoiled field alone must cause the failure.
        // It is then tried twice: parsed directly, for the status and the error text, and
        // presented through the manager, for the state, the log line and the single call to the
        // user.
        Bytes b = c.format2 ? good2 : good1;
        c.spoil(b);
        zsprite::Sheet parsed;
        std::string error;
        EXPECT_EQ(zsprite::ParseStatus::Malformed, zsprite::parseSheet(b.data(), b.size(), &parsed, &error));
        EXPECT_FALSE(error.empty());
        android::clearLog();
        RecordingUser user;
        // The format digit belongs in the name because some descriptions, such as frame count past
        // the end, occur for both formats, and each case needs a sheet of its own.
        UiResZsprite* sheet = present(std::string("spoiled_") + (c.format2 ? "2_" : "1_") + c.what + ".zsprite", b, &user);
        EXPECT_EQ(kResStateFailed, sheet->GetLoadState());
        EXPECT_TRUE(android::logContains("Zsprite Fmt Error!"));
        ASSERT_EQ(1u, user.told.size());
    }
    // The unspoiled sheets load.
    RecordingUser user;
    EXPECT_EQ(kResStateReady, present("good1.zsprite", good1, &user)->GetLoadState());
    EXPECT_EQ(kResStateReady, present("good2.zsprite", good2, &user)->GetLoadState());
}

// A range of no length reads nothing, so it is inside any file wherever its offset points:
// an empty animation whose frames are "at" 2^31 past the frame base, empty tables past the
// end, an image of no bytes past it (placed at the end for the sheet's users).
TEST_F(UiResZspriteCorruptTest, RangesOfNoLengthAreInsideAnyFile) {
    zspritefile::Sheet1 s = sheet1();
    zspritefile::Animation1 empty;
    empty.name = "empty";
    s.animations.push_back(empty);
    zspritefile::Layout1 l;
    const Bytes good = zspritefile::writeFormat1(s, &l);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        std::size_t animations;
    };
    // In the first case a count of 0 frames excuses an offset of 2^31. The second uses the same
    // table offset, 0xFFFFFF00, that fails the sheet in the test above; the count of 0 makes the
    // difference. The parser reports 3 animations, not 4, since it adds none for the mirrored name
    // walk_m.
    const Case cases[] = {
        {"an empty animation's frames past the end",
         [&](Bytes& b) { zspritefile::put32(b, l.animationRecords[2] + 156, 0x80000000u); }, 3},
        {"no animations, their table past the end",
         [](Bytes& b) { zspritefile::put16(b, 73, 0), zspritefile::put32(b, 81, 0xFFFFFF00u); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.change(b);
        zsprite::Sheet parsed;
        std::string error;
        EXPECT_EQ(zsprite::ParseStatus::Ok, zsprite::parseSheet(b.data(), b.size(), &parsed, &error)) << error;
        EXPECT_EQ(c.animations, parsed.animations.size());
        RecordingUser user;
        EXPECT_EQ(kResStateReady, present(std::string("empty_") + c.what + ".zsprite", b, &user)->GetLoadState());
    }
    Bytes b = good;
    zspritefile::put32(b, l.animationRecords[2] + 156, 0x80000000u);
    RecordingUser user;
    UiResZsprite* sheet = present("empty_animation.zsprite", b, &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    // An animation without frames is still built and found by name, so callers must expect an
    // empty frame list behind a non-null pointer.
    AnimationPod* animation = sheet->GetAnimationByName("empty");
    ASSERT_NE(nullptr, animation);
    EXPECT_TRUE(animation->frames.empty());

    // Parsed only: a sheet of no images and an image of no bytes, each past the end.
    Bytes noImages = good;
    zspritefile::put16(noImages, 79, 0);
    zspritefile::put32(noImages, 113, 0xFFFFFFF0u);
    zsprite::Sheet parsed;
    std::string error;
    EXPECT_EQ(zsprite::ParseStatus::Ok, zsprite::parseSheet(noImages.data(), noImages.size(), &parsed, &error)) << error;
    EXPECT_TRUE(parsed.images.empty());
    Bytes emptyImage = good;
    // An image entry keeps its offset at byte 3 and its size at byte 7. With size 0 the far offset
    // is accepted but not kept: the parser hands out the file's size instead, so data plus offset
    // is still a valid end pointer.
    zspritefile::put32(emptyImage, l.imageEntries[0] + 3, 0x7FFFFFF0u);
    zspritefile::put32(emptyImage, l.imageEntries[0] + 7, 0);
    ASSERT_EQ(zsprite::ParseStatus::Ok, zsprite::parseSheet(emptyImage.data(), emptyImage.size(), &parsed, &error)) << error;
    EXPECT_EQ(0u, parsed.images[0].image.size);
    EXPECT_EQ(emptyImage.size(), parsed.images[0].image.offset);
}

TEST_F(UiResZspriteCorruptTest, EveryTruncationOfARealSheetFails) {
    for (const Bytes& good : {zspritefile::writeFormat1(sheet1()), zspritefile::writeFormat2(sheet2())}) {
        std::vector<Bytes> cuts;
        // Takes each length from 0 to one byte short of the whole, so the list starts with an
        // empty file and ends with a sheet that lacks only its last byte.
        for (std::size_t n = 0; n < good.size(); ++n) cuts.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_EQ(0, presentAll(cuts, "cut" + std::to_string(good.size()) + "_"));
    }
}

TEST_F(UiResZspriteCorruptTest, RandomByteFlipsFailOrLoadCleanly) {
    // The fixed seed makes each run flip the same bytes, so a failure can be repeated. The loops
    // below make 2 x 8 x 200 = 3200 variants.
    std::mt19937 random(20240611);
    int ready = 0, total = 0;
    for (const Bytes& good : {zspritefile::writeFormat1(sheet1()), zspritefile::writeFormat2(sheet2())}) {
        for (int batch = 0; batch < 8; ++batch) {
            std::vector<Bytes> flipped;
            for (int i = 0; i < 200; ++i) {
                Bytes b = good;
                const int flips = 1 + static_cast<int>(random() % 4);
                // The value XORed in is 1 to 255, never 0, so each flip does change its byte. Two
                // flips may still meet on one byte and cancel out, in which case the variant
                // equals the original and loads.
                for (int k = 0; k < flips; ++k) b[random() % b.size()] ^= static_cast<unsigned char>(1 + random() % 255);
                flipped.push_back(std::move(b));
            }
            ready += presentAll(flipped, "flip" + std::to_string(good.size()) + "_" + std::to_string(batch) + "_");
            total += static_cast<int>(flipped.size());
        }
    }
    // Many flips land in bytes nobody reads or in pixels; many others break a check.
    EXPECT_GT(ready, 0);
    EXPECT_LT(ready, total);
}

}  // namespace
