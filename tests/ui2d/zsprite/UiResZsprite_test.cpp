// test-labels: tsan
// zsprite sheets through the manager: both file formats and single images, read from files
// (resource service, texture decoder) and from memory, with compressed images taken at once;
// the frames, animations, weights, mirrored copies, hit records and sort point built from
// them; the failures, and what users hear of them. Sheets are written by the tests' own
// writer.
#include "ui2d/zsprite/UiResZsprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/FileNameHash.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/ZspriteFixture.h"
#include "ui2d/texture/TexDecoder.h"

namespace {

using zspritefile::Animation1;
using zspritefile::Bytes;
using zspritefile::Frame1;
using zspritefile::Rgba;
using zvtest::RecordingUser;

class UiResZspriteTest : public zvtest::ZspriteFixture {};

// fx and fy place the frame as fractions of its image, while width and height are pixels: 0.25 on
// an image 64 pixels wide is x = 16. Tests that don't care about time or image get 100 ms and the
// first image.
Frame1 frame(float fx, float fy, int16_t w, int16_t h, uint32_t timeMs = 100, uint16_t image = 0) {
    Frame1 f;
    f.fx = fx;
    f.fy = fy;
    f.width = w;
    f.height = h;
    f.timeMs = timeMs;
    f.image = image;
    return f;
}

// Two images (64 x 32 and 16 x 16) and three animations: "walk" of two frames with a mirrored
// copy "walk_m", "idle" of one frame on the second image, "jump" trimmed and rotated.
zspritefile::Sheet1 standardSheet() {
    zspritefile::Sheet1 s;
    s.premultiplied = true;
    s.images.push_back({zspritefile::tgaFilled(64, 32, Rgba{200, 10, 10, 255}), {}});
    s.images.push_back({zspritefile::tgaFilled(16, 16, Rgba{10, 200, 10, 255}), {}});
    Animation1 walk;
    walk.name = "walk";
    walk.mirrorName = "walk_m";
    // Walk and jump carry different sort points, so a test can tell which record's values the
    // sheet ends up with.
    walk.sortX = 3;
    walk.sortY = -4;
    walk.frames = {frame(0.25f, 0.5f, 16, 16), frame(0.5f, 0.0f, 16, 16)};
    Animation1 idle;
    idle.name = "idle";
    idle.mode = 2;
    idle.frames = {frame(0, 0, 16, 16, 100, 1)};
    Animation1 jump;
    jump.name = "jump";
    jump.sortX = 7;
    jump.sortY = 9;
    // Trimmed to 10 x 6 from 14 x 12. With hasUntrimmed set the larger size becomes the built
    // frame's original size; without it a frame reports its own size, as walk's 16 x 16 does.
    Frame1 j = frame(0.75f, 0.25f, 10, 6);
    j.rotated = true;
    j.hasUntrimmed = true;
    j.untrimmedWidth = 14;
    j.untrimmedHeight = 12;
    j.offsetX = 1.5f;
    j.offsetY = -2.0f;
    jump.frames = {j};
    s.animations = {walk, idle, jump};
    return s;
}

TEST_F(UiResZspriteTest, AFirstFormatSheetFromAFileBuildsItsAnimations) {
    RecordingUser user;
    UiResZsprite* sheet = load(file("hero.zsprite", zspritefile::writeFormat1(standardSheet())), &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    EXPECT_EQ(UiResZsprite::kKindSheet, sheet->GetFileKind());
    EXPECT_FALSE(sheet->IsCompressed());
    ASSERT_EQ(1u, user.told.size());
    EXPECT_EQ(kResStateReady, user.told[0].state);
    EXPECT_EQ(0u, sheet->GetData().size);  // the file's bytes are gone once built

    ASSERT_EQ(2u, sheet->GetTextures().size());
    UiTexture2D* first = sheet->GetTextures()[0];
    EXPECT_EQ(first, sheet->GetFirstTexture2D());
    EXPECT_EQ(64, first->getPixelsWide());
    EXPECT_TRUE(first->hasPremultipliedAlpha());
    EXPECT_EQ(4u, sheet->GetAnimationCount());  // walk, walk_m, idle, jump

    AnimationPod* walk = sheet->GetAnimationByName("walk");
    ASSERT_NE(nullptr, walk);
    ASSERT_EQ(2u, walk->frames.size());
    const e2d::SpriteFramePod& f0 = walk->frames[0];
    EXPECT_EQ(e2d::Rect(16, 16, 16, 16), f0.rect);  // (int(64 x 0.25), int(32 x 0.5))
    EXPECT_EQ(f0.rect, f0.rectInPixels);
    EXPECT_EQ(first, f0.texture);
    EXPECT_FALSE(f0.mirrored);
    EXPECT_EQ(e2d::Size(16, 16), f0.originalSize);
    // Compares addresses: getFrame hands out a pointer into the animation's own frame list, not a
    // copy, so it is good only as long as that animation exists.
    EXPECT_EQ(&walk->frames[0], sheet->getFrame("walk"));
    EXPECT_EQ(&walk->frames[0], sheet->getFrame(""));  // the first animation's first frame

    AnimationPod* mirrored = sheet->GetAnimationByName("walk_m");
    // The file holds three animations and the sheet four, because a mirror name makes a second
    // pod. Its frames keep the same rectangles and carry the mirrored flag, so the flip is left to
    // whoever draws them.
    ASSERT_NE(nullptr, mirrored);
    ASSERT_NE(walk, mirrored);
    EXPECT_TRUE(mirrored->frames[1].mirrored);
    EXPECT_EQ(walk->frames[1].rect, mirrored->frames[1].rect);

    AnimationPod* idle = sheet->GetAnimationByName("idle");
    ASSERT_NE(nullptr, idle);
    EXPECT_EQ(sheet->GetTextures()[1], idle->frames[0].texture);
    EXPECT_EQ(2, idle->mode);

    const e2d::SpriteFramePod* j = sheet->getFrame("jump");
    ASSERT_NE(nullptr, j);
    EXPECT_TRUE(j->rotated);
    // 0.75 x 64 = 48 and 0.25 x 32 = 8. Although the frame is rotated, its width and height stay
    // as written, 10 x 6; nothing swaps them on the way.
    EXPECT_EQ(e2d::Rect(48, 8, 10, 6), j->rect);
    EXPECT_EQ(e2d::Size(14, 12), j->originalSize);
    EXPECT_EQ(e2d::Vec2(1.5f, -2.0f), j->offset);
    EXPECT_EQ(e2d::Vec2(1.5f, -2.0f), j->offsetInPixels);
    // The last record's sort point is the sheet's.
    EXPECT_EQ(e2d::Vec2(7, 9), sheet->GetSortPoint());

    // An unknown name gives null and does not fall back to the first frame, as the empty name
    // does.
    EXPECT_EQ(nullptr, sheet->GetAnimationByName("run"));
    EXPECT_EQ(nullptr, sheet->getFrame("run"));
}

TEST_F(UiResZspriteTest, FrameTimesGiveWeightsAndCycles) {
    struct Case {
        std::vector<uint32_t> times;
        uint32_t base;
        std::vector<float> weights;
        float total;
        float cycle;
        bool weighted;
    };
    // A frame's weight is its time over the base time, the total is their sum, and the cycle is
    // total x base in seconds: in the first case 100/400, 100/400 and 200/400 make 1.0, and 1.0 x
    // 400 ms is 0.4 s. The tolerance is one-sided: up to 10 ms below the base counts as the base,
    // so 90 gives 1 and 89 gives 0.89, while 101 already gives 1.01. An animation is weighted as
    // soon as one frame's weight is not 1. A base of 0 leaves the weights at 1.
    const Case cases[] = {
        {{100, 100, 200}, 400, {0.25f, 0.25f, 0.5f}, 1.0f, 0.4f, true},
        {{100, 100, 100}, 100, {1, 1, 1}, 3.0f, 0.3f, false},
        {{100, 90, 100}, 100, {1, 1, 1}, 3.0f, 0.3f, false},  // 10 ms below is still the base
        {{100, 89, 100}, 100, {1, 0.89f, 1}, 2.89f, 0.289f, true},
        {{100, 101, 100}, 100, {1, 1.01f, 1}, 3.01f, 0.301f, true},
        {{100, 250}, 0, {1, 1}, 2.0f, 0.0f, false},  // no base frame time: no weights, no cycle
    };
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(8, 8, Rgba{}), {}});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Animation1 a;
        a.name = "a" + std::to_string(i);
        a.baseTimeMs = cases[i].base;
        for (uint32_t t : cases[i].times) a.frames.push_back(frame(0, 0, 4, 4, t));
        s.animations.push_back(a);
    }
    RecordingUser user;
    UiResZsprite* sheet = present("times.zsprite", zspritefile::writeFormat1(s), &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        AnimationPod* a = sheet->GetAnimationByName(("a" + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, a);
        EXPECT_EQ(cases[i].weighted, a->weighted);
        ASSERT_EQ(cases[i].weights.size(), a->frames.size());
        for (std::size_t k = 0; k < a->frames.size(); ++k) EXPECT_NEAR(cases[i].weights[k], a->frames[k].weight, 1e-6);
        EXPECT_NEAR(cases[i].total, a->totalWeight, 1e-5);
        EXPECT_NEAR(cases[i].cycle, a->cycle(), 1e-5);
    }
}

TEST_F(UiResZspriteTest, HitRecordsReachOneFrameAnimationsOnly) {
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(8, 8, Rgba{}), {}});
    Animation1 button;
    button.name = "button";
    button.frames = {frame(0, 0, 8, 8)};
    Animation1 pair;
    pair.name = "pair";
    pair.frames = {frame(0, 0, 4, 4), frame(0.5f, 0, 4, 4)};
    Animation1 knob;
    knob.name = "knob";
    knob.frames = {frame(0, 0, 2, 2)};
    s.animations = {button, pair, knob};
    // The record for missing has three rectangles, so a reader that skipped it without stepping
    // over them would misread knob's record behind it. Pair's record is well formed, but its
    // animation has two frames, so it must leave no trace there.
    s.hits = {{"button", 3, 1, {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}}},
              {"pair", 9, 1, {{{1, 1, 1, 1}}}},
              {"missing", 5, 1, {{{9, 9, 9, 9}}, {{9, 9, 9, 9}}, {{9, 9, 9, 9}}}},
              {"knob", 2, 0, {{{0.5f, 0.5f, 1, 1}}}}};
    RecordingUser user;
    UiResZsprite* sheet = present("hits.zsprite", zspritefile::writeFormat1(s), &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    const e2d::SpriteFramePod* b = sheet->getFrame("button");
    ASSERT_EQ(2u, b->hitRects.size());
    EXPECT_EQ(e2d::Rect(5, 6, 7, 8), b->hitRects[1]);
    EXPECT_EQ(3, b->kind);
    EXPECT_TRUE(b->hitFlag);
    AnimationPod* p = sheet->GetAnimationByName("pair");
    EXPECT_TRUE(p->frames[0].hitRects.empty());
    EXPECT_EQ(0, p->frames[0].kind);
    // The record after the missing animation's is read from the right place.
    EXPECT_TRUE(android::logContains("UiResZsprite TextureDecoderResultArray continue!"));
    const e2d::SpriteFramePod* k = sheet->getFrame("knob");
    ASSERT_EQ(1u, k->hitRects.size());
    EXPECT_EQ(e2d::Rect(0.5f, 0.5f, 1, 1), k->hitRects[0]);
    EXPECT_EQ(2, k->kind);
    EXPECT_FALSE(k->hitFlag);

    // Without the gate word the records are not read at all.
    s.hitGate = 0;
    // Only the gate word has changed since the last sheet, so the missing rectangles on button can
    // come from nothing else. The frame itself must still be there.
    UiResZsprite* gated = present("gated.zsprite", zspritefile::writeFormat1(s), &user);
    EXPECT_TRUE(gated->getFrame("button")->hitRects.empty());
}

TEST_F(UiResZspriteTest, SecondFormatFramesByNameWithInsetsAndItsAlphaImage) {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tga(32, 16, [](int x, int) { return Rgba{uint8_t(x * 8), 50, 60, 255}; });
    zspritefile::Frame2 a;
    a.x = 0;
    a.y = 0;
    a.width = 16;
    a.height = 16;
    a.name = "panel";
    // Insets are signed, and having them is what gives a frame kind 4; arrow has none and stays
    // kind 0.
    a.insets = {{4, -3, 2, 1}};
    zspritefile::Frame2 b;
    b.x = 16;
    b.y = 2;
    b.width = 8;
    b.height = 12;
    b.name = "arrow";
    b.rotated = true;
    s.frames = {a, b};
    RecordingUser user;
    UiResZsprite* sheet = load(file("ui.zsprite", zspritefile::writeFormat2(s)), &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    EXPECT_EQ(2u, sheet->GetFrameCount());
    EXPECT_EQ(0u, sheet->GetAnimationCount());
    const e2d::SpriteFramePod* panel = sheet->getFrame("panel");
    ASSERT_NE(nullptr, panel);
    // This sheet has frames but no animations, so both the empty name and default lead to the
    // first frame in file order.
    EXPECT_EQ(panel, sheet->getFrame(""));
    EXPECT_EQ(panel, sheet->getFrame("default"));
    EXPECT_EQ(4, panel->kind);
    EXPECT_EQ(-3, panel->insets[1]);
    EXPECT_EQ(1, panel->insets[3]);
    const e2d::SpriteFramePod* arrow = sheet->getFrame("arrow");
    ASSERT_NE(nullptr, arrow);
    EXPECT_TRUE(arrow->rotated);
    EXPECT_EQ(0, arrow->kind);
    // This format gives positions in pixels, so 16 and 2 arrive unchanged, unlike the fractions of
    // the first format. The rotated flag swaps the sides of neither the rectangle nor the original
    // size.
    EXPECT_EQ(e2d::Rect(16, 2, 8, 12), arrow->rect);
    EXPECT_EQ(e2d::Size(8, 12), arrow->originalSize);
    EXPECT_EQ(nullptr, sheet->getFrame("nothing"));
    // No alpha image: the image's own alpha.
    auto* rtex = dynamic_cast<rt::Texture2D*>(sheet->GetFirstTexture2D()->getRuntimeTexture());
    ASSERT_NE(nullptr, rtex);
    EXPECT_EQ(255, rtex->GetRawImageData()[3]);

    // With an alpha image, its values become the image's alpha.
    s.alpha = zspritefile::tga(32, 16, [](int x, int) { return Rgba{uint8_t(x * 4), uint8_t(x * 4), uint8_t(x * 4), 255}; });
    UiResZsprite* withAlpha = present("ui_alpha.zsprite", zspritefile::writeFormat2(s), &user);
    ASSERT_EQ(kResStateReady, withAlpha->GetLoadState());
    auto* atex = dynamic_cast<rt::Texture2D*>(withAlpha->GetFirstTexture2D()->getRuntimeTexture());
    ASSERT_NE(nullptr, atex);
    // Pixel 10 of the first row: the alpha image is grey 10 x 4 = 40 there, and byte 10 x 4 + 3 =
    // 43 is that pixel's alpha. The picture's own 255 would show here if the alpha image were
    // ignored.
    EXPECT_EQ(10 * 4, atex->GetRawImageData()[(10) * 4 + 3]);
}

TEST_F(UiResZspriteTest, ASingleImageIsOneDefaultFrame) {
    RecordingUser user;
    UiResZsprite* image = load(file("pics/photo.png", zspritefile::tgaFilled(24, 10, Rgba{1, 2, 3, 255})), &user);
    ASSERT_EQ(kResStateReady, image->GetLoadState());
    EXPECT_EQ(UiResZsprite::kKindSingleImage, image->GetFileKind());
    // Release mode 0 goes with single images, which the manager drops on the next update once
    // nobody holds them, instead of keeping them as a cache.
    EXPECT_EQ(0, image->GetReleaseMode());
    const e2d::SpriteFramePod* f = image->getFrame("");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f, image->getFrame("default"));
    EXPECT_EQ(nullptr, image->getFrame("photo"));
    EXPECT_EQ(e2d::Rect(0, 0, 24, 10), f->rect);
    EXPECT_EQ(e2d::Size(24, 10), f->originalSize);
    EXPECT_EQ(nullptr, image->GetFirstAnimation());

    struct Case {
        const char* name;
        int kind;
    };
    // The last extension decides, in any letter case: a.zsprite.png is an image, 2, and A.ZSprite
    // a sheet, 1. A dot in a folder name does not count, so dir.x/noext has no extension and gets
    // 0, the kind that fails to load in the test of bad sheets below.
    const Case kinds[] = {{"a.zsprite", 1}, {"dir.v2/A.ZSprite", 1}, {"a.jpg", 2}, {"a.zsprite.png", 2},
                          {"dir.x/noext", 0}, {"plain", 0}};
    for (const Case& c : kinds) EXPECT_EQ(c.kind, UiResZsprite::KindOfName(c.name)) << c.name;
}

TEST_F(UiResZspriteTest, CompressedImagesAreTakenAtOnceWithoutTheDecoder) {
    zspritefile::Sheet1 s;
    s.combinedAlpha = true;
    // The two images get their alpha in different ways. The first has no alpha image and relies on
    // the combined-alpha flag; the second brings an alpha image, which wins over the flag and ends
    // up as a separate texture.
    s.images.push_back({zspritefile::pkm(16, 16), {}});
    s.images.push_back({zspritefile::pkm(8, 8), zspritefile::pkm(8, 8)});
    Animation1 a;
    a.name = "glow";
    a.frames = {frame(0, 0, 8, 8, 100, 1)};
    s.animations = {a};
    const Bytes bytes = zspritefile::writeFormat1(s);
    const unsigned long long attempts = TexDecoder::decodeAttempts();
    RecordingUser user;
    ResObj* object = nullptr;
    manager->AsyncPresent(bytes.data(), bytes.size(), "etc.zsprite", &user, &object, 1, static_cast<unsigned>(-1), false);
    auto* sheet = static_cast<UiResZsprite*>(object);
    // Ready and told before the call returns; nothing went to the decoder.
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    ASSERT_EQ(1u, user.told.size());
    EXPECT_TRUE(sheet->IsCompressed());
    EXPECT_EQ(attempts, TexDecoder::decodeAttempts());
    EXPECT_EQ(0, manager->GetCompilingCount());
    ASSERT_EQ(2u, sheet->GetTextures().size());
    // An ETC image without an alpha image carries its alpha (header bit 2); the other gets its
    // alpha image as a texture beside it.
    EXPECT_EQ(UiTexture2D::kAlphaCombined, sheet->GetTextures()[0]->getAlphaKind());
    EXPECT_EQ(UiTexture2D::kAlphaSeparate, sheet->GetTextures()[1]->getAlphaKind());
    EXPECT_NE(nullptr, sheet->GetTextures()[1]->getAlphaTexture());

    // The second format and single images take theirs at once too; the second format's
    // alpha image is not used then.
    zspritefile::Sheet2 s2;
    s2.image = zspritefile::pkm(16, 8);
    s2.alpha = zspritefile::pkm(16, 8);
    zspritefile::Frame2 f2;
    f2.width = f2.height = 8;
    f2.name = "tile";
    s2.frames = {f2};
    const zspritefile::Bytes second = zspritefile::writeFormat2(s2);
    const zspritefile::Bytes single = zspritefile::pkm(8, 8);
    for (const auto& c : {std::make_pair("etc_frames.zsprite", &second), std::make_pair("etc_single.pkm", &single)}) {
        SCOPED_TRACE(c.first);
        RecordingUser u;
        ResObj* o = nullptr;
        manager->AsyncPresent(c.second->data(), c.second->size(), c.first, &u, &o, 1, static_cast<unsigned>(-1), false);
        auto* z = static_cast<UiResZsprite*>(o);
        ASSERT_EQ(kResStateReady, z->GetLoadState());
        EXPECT_TRUE(z->IsCompressed());
        ASSERT_NE(nullptr, z->getFrame(""));
        EXPECT_EQ(nullptr, z->GetFirstTexture2D()->getAlphaTexture());
        EXPECT_EQ(UiTexture2D::kAlphaPlain, z->GetFirstTexture2D()->getAlphaKind());
    }
    EXPECT_EQ(attempts, TexDecoder::decodeAttempts());

    // On a device with ASTC, ETC images go through the decoder.
    e2d::Image::setDeviceFormats(uint64_t(0x3F) << 54);
    // The same bytes under a new name, since the old one already belongs to a ready sheet. This
    // time the attempt count must have grown, and the sheet no longer counts as compressed.
    UiResZsprite* decoded = present("etc2.zsprite", bytes, &user);
    EXPECT_EQ(kResStateReady, decoded->GetLoadState());
    EXPECT_FALSE(decoded->IsCompressed());
    EXPECT_LT(attempts, TexDecoder::decodeAttempts());
}

TEST_F(UiResZspriteTest, ABadSheetFailsAndItsUsersHearOfIt) {
    // Each failure: the users are told of state 5 and the sheet keeps nothing.
    zspritefile::Sheet1 broken = standardSheet();
    // The tables stay valid and the first image is still good, so this sheet fails in decoding,
    // not in parsing as the magic case does. One bad image fails the whole sheet: the good one's
    // texture is not kept either.
    broken.images[1].image = {1, 2, 3, 4, 5};  // not an image
    struct Case {
        const char* name;
        Bytes bytes;
        const char* line;
    };
    Bytes magic = zspritefile::writeFormat1(standardSheet());
    magic[0] = 'X';
    const Case cases[] = {
        {"magic.zsprite", magic, "Zsprite Fmt Error![magic.zsprite] 1397050964 1129072967"},
        {"undecodable.zsprite", zspritefile::writeFormat1(broken), "Zsprite decode is not all suc! name is [undecodable.zsprite]"},
        {"empty.zsprite", Bytes(), ""},
        {"noext", zspritefile::tgaFilled(4, 4, Rgba{}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        android::clearLog();
        RecordingUser user;
        // The case without bytes is tried as an empty file, the rest from memory. The noext case
        // holds a good image and fails for its name alone.
        UiResZsprite* sheet = c.bytes.empty() ? load(file(c.name, c.bytes), &user) : present(c.name, c.bytes, &user);
        EXPECT_EQ(kResStateFailed, sheet->GetLoadState());
        ASSERT_EQ(1u, user.told.size());
        EXPECT_EQ(kResStateFailed, user.told[0].state);
        EXPECT_EQ(nullptr, sheet->getFrame(""));
        EXPECT_TRUE(sheet->GetTextures().empty());
        if (*c.line) {
            EXPECT_TRUE(android::logContains(c.line));
        }
    }
}

TEST_F(UiResZspriteTest, AFrameNamingAMissingImageKeepsNoTextureAndItsTime) {
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(8, 8, Rgba{}), {}});
    Animation1 a;
    a.name = "a";
    a.baseTimeMs = 100;
    a.frames = {frame(0, 0, 4, 4, 100), frame(0.5f, 0.5f, 4, 4, 200, 7)};
    s.animations = {a};
    RecordingUser user;
    UiResZsprite* sheet = present("index.zsprite", zspritefile::writeFormat1(s), &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    AnimationPod* anim = sheet->GetAnimationByName("a");
    ASSERT_EQ(2u, anim->frames.size());
    EXPECT_NE(nullptr, anim->frames[0].texture);
    EXPECT_EQ(nullptr, anim->frames[1].texture);
    // With no image there is no size to scale 0.5 by, so the position falls back to 0, 0 and the 4
    // x 4 size is kept; on the 8 x 8 image it would have been 4, 4.
    EXPECT_EQ(e2d::Rect(0, 0, 4, 4), anim->frames[1].rect);
    EXPECT_FLOAT_EQ(3.0f, anim->totalWeight);  // 1 + 2
    EXPECT_TRUE(android::logContains("names image 7 of 1"));
}

TEST_F(UiResZspriteTest, ASheetWithoutImagesIsReadyWithoutAnimations) {
    zspritefile::Sheet1 s;
    Animation1 a;
    a.name = "a";
    a.frames = {frame(0, 0, 4, 4)};
    s.animations = {a};
    RecordingUser user;
    // Having no images does not fail the sheet, but then no animation is built, not even from a
    // record that is in the file. Callers must expect a null first animation from a ready sheet.
    UiResZsprite* sheet = present("bare.zsprite", zspritefile::writeFormat1(s), &user);
    EXPECT_EQ(kResStateReady, sheet->GetLoadState());
    EXPECT_EQ(nullptr, sheet->GetFirstAnimation());
    EXPECT_TRUE(android::logContains("zsprite error:bare.zsprite"));
}

TEST_F(UiResZspriteTest, DepresentingDropsTexturesAndPresentingAgainBuildsAfresh) {
    RecordingUser user;
    const Bytes bytes = zspritefile::writeFormat1(standardSheet());
    UiResZsprite* sheet = present("again.zsprite", bytes, &user);
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    AnimationPod* before = sheet->GetAnimationByName("walk");
    // Both pointers are used again after the sheet has dropped its textures and been rebuilt, so
    // the old animation must stay allocated all that time.
    const e2d::SpriteFramePod* kept = &before->frames[0];
    const int64_t memory = UiTexture2D::getTotalTextureMemory();
    sheet->Depresent(false);
    EXPECT_EQ(kResStatePrepared, sheet->GetLoadState());
    EXPECT_TRUE(sheet->GetTextures().empty());
    EXPECT_LT(UiTexture2D::getTotalTextureMemory(), memory);
    EXPECT_EQ(nullptr, kept->texture);  // still there, showing nothing
    // The sheet gave up its bytes when it was built, so they have to be set again before Present
    // has anything to work on; the order of these two calls matters.
    sheet->SetAsEmbeded(bytes.data(), bytes.size());
    sheet->Present();
    ASSERT_TRUE(settle(sheet));
    ASSERT_EQ(kResStateReady, sheet->GetLoadState());
    // Four again, not eight: building replaces the old animations.
    EXPECT_EQ(4u, sheet->GetAnimationCount());
    // The lookup now gives a new pod, while the old frame keeps its null texture. Whoever holds a
    // frame from before must ask by name again to see the picture.
    EXPECT_NE(before, sheet->GetAnimationByName("walk"));
    EXPECT_EQ(nullptr, kept->texture);
}

}  // namespace
