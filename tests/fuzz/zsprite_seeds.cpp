// Seeds of the zsprite target: sheets of both formats from the tests' writer (with mirrored
// animations, weighted frames, hit records, alpha images, insets, a compressed image) and a
// single image, each behind the mode bytes the target reads first.
#include "FuzzSeeds.h"
#include "zsprite/ZspriteWriter.h"

namespace {

using zspritefile::Bytes;
using zspritefile::Rgba;

Bytes format1(bool compressed) {
    zspritefile::Sheet1 s;
    s.premultiplied = true;
    s.combinedAlpha = compressed;
    if (compressed) {
        s.images.push_back({zspritefile::pkm(8, 8), {}});
        s.images.push_back({zspritefile::pkm(4, 4), zspritefile::pkm(4, 4)});
    } else {
        s.images.push_back({zspritefile::tgaFilled(8, 8, Rgba{1, 2, 3, 255}), {}});
        s.images.push_back({zspritefile::tgaFilled(4, 4, Rgba{4, 5, 6, 200}), zspritefile::tgaFilled(4, 4, Rgba{})});
    }
    zspritefile::Animation1 walk;
    walk.name = "walk";
    walk.mirrorName = "walk_m";
    walk.baseTimeMs = 100;
    walk.sortX = 2;
    walk.sortY = -3;
    walk.frames.resize(3);
    for (int i = 0; i < 3; ++i) {
        walk.frames[i].fx = 0.25f * i;
        walk.frames[i].width = walk.frames[i].height = 2;
        walk.frames[i].timeMs = 100 + 60 * i;
        walk.frames[i].image = static_cast<uint16_t>(i % 2);
    }
    walk.frames[1].rotated = true;
    walk.frames[2].hasUntrimmed = true;
    walk.frames[2].untrimmedWidth = 6;
    walk.frames[2].untrimmedHeight = 5;
    zspritefile::Animation1 button;
    button.name = "button";
    button.mode = 2;
    button.frames.resize(1);
    button.frames[0].width = button.frames[0].height = 4;
    s.animations = {walk, button};
    s.hits = {{"button", 3, 1, {{{0, 0, 2, 2}}}}, {"none", 1, 1, {{{1, 1, 1, 1}}}}, {"walk", 2, 0, {}}};
    return zspritefile::writeFormat1(s);
}

Bytes format2(bool alpha) {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tgaFilled(8, 4, Rgba{7, 8, 9, 255});
    if (alpha) s.alpha = zspritefile::tgaFilled(8, 4, Rgba{90, 90, 90, 255});
    zspritefile::Frame2 f;
    f.width = f.height = 4;
    f.name = "left";
    zspritefile::Frame2 g = f;
    g.x = 4;
    g.rotated = true;
    g.insets = {{1, -1, 2, 0}};
    g.name = "right";
    s.frames = {f, g};
    return zspritefile::writeFormat2(s);
}

// One image and an animation of no frames whose frame offset points 2^31 past the frame base:
// a range of no length, inside any file, so the sheet loads.
Bytes emptyAnimationPastTheEnd() {
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(4, 4, Rgba{1, 2, 3, 255}), {}});
    zspritefile::Animation1 empty;
    empty.name = "empty";
    s.animations = {empty};
    zspritefile::Layout1 layout;
    Bytes b = zspritefile::writeFormat1(s, &layout);
    zspritefile::put32(b, layout.animationRecords[0] + 156, 0x80000000u);
    return b;
}

}  // namespace

ZV_FUZZ_SEEDS(zsprite) {
    const std::pair<const char*, Bytes> files[] = {
        {"format1", format1(false)},
        {"format1-etc", format1(true)},
        {"format2", format2(false)},
        {"format2-alpha", format2(true)},
        {"single-image", zspritefile::tgaFilled(6, 5, Rgba{10, 20, 30, 255})},
        {"empty-animation-past-the-end", emptyAnimationPastTheEnd()},
    };
    for (const auto& f : files) {
        for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
            Bytes input(1, mode);
            input.insert(input.end(), f.second.begin(), f.second.end());
            seeds.add(std::string(f.first) + "-" + std::to_string(mode), input);
        }
    }
}
