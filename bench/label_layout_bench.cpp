// A 2,000-glyph label laid out again with a warm font atlas (every glyph already rasterised)
// and its quads recorded into the 2D renderer, against a baseline that decodes the same UTF-8
// text, reads each glyph's advance, offsets and texture rectangle from a flat array indexed by
// character and writes the same quads, recording them the same way. Target: at most 2x.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchRatio.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/fonts/FontAtlas.h"
#include "platform/engine2d/fonts/Utf8.h"
#include "platform/engine2d/nodes/Label.h"
#include "platform/engine2d/textures/TextureAtlas.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

// Both benchmarks share one Scene, built on first use, which holds the renderer, the label and the
// two texts. The label benchmark alternates the texts through setString and visit, while the
// baseline walks the same texts over a Flat table copied from the label's own font atlas, so both
// sides work from the same glyph metrics. Flat therefore needs the warmed-up Scene to exist first.
// Each timed pass cleans the renderer before recording into it, and main prints the ratio after
// the runs.
const int kGlyphs = 2000;

// Two texts of the same letters in another order, so each layout starts from changed text.
std::string text(int shift) {
    const std::string letters = "The quick brown fox jumps over the lazy dog, 0123456789!";
    std::string out;
    // The index wraps, so the 56 letters repeat to fill the text: with shift 7 it starts at "ck
    // brown", and place 49 is back at letter 0.
    for (int i = 0; i < kGlyphs; ++i) out += letters[static_cast<size_t>(i + shift) % letters.size()];
    return out;
}

struct Scene {
    e2d::Label* label = nullptr;
    UiRenderer* renderer = nullptr;
    std::string texts[2] = {text(0), text(7)};

    Scene() {
        android::setLogEcho(false);
        e2d::Label::setDefaultAtlasFont(std::string(ZV_BINARY_DIR) + "/test-fonts/DejaVuSans.ttf");
        InitializeGUIShaders();
        renderer = CreateRender();
        renderer->init();
        label = e2d::Label::createWithTTF(texts[0], "", 20);
        // The label needs this reference of its own before the autorelease pool is cleared below,
        // since the benchmarks use it long after.
        label->retain();
        label->updateContent();  // the atlas warms up here
        e2d::AutoreleasePool::getInstance()->clear();
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

void BM_LabelLayoutAndRecord(benchmark::State& state) {
    Scene& s = scene();
    const e2d::Mat4 identity;
    int which = 0;
    for (auto _ : state) {
        // Flipping first makes the opening pass use texts[1], as the label was created with
        // texts[0], and no two passes in a row set the same string.
        which ^= 1;
        s.label->setString(s.texts[which]);
        s.renderer->clean();
        s.label->visit(s.renderer, identity, 0);
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = s.label->getGlyphAtlases()[0]->getTotalQuads();
}

// The baseline's glyph table: what the layout needs of each character, flat.
struct FlatGlyph {
    float advance = 0, offsetX = 0, offsetY = 0, width = 0, height = 0, u = 0, v = 0;
    bool valid = false;
};

struct Flat {
    std::vector<FlatGlyph> table = std::vector<FlatGlyph>(128);
    std::vector<e2d::VertexQuad> quads;
    float ascender = 0, lineHeight = 0;
    UiTexture2D* texture = nullptr;

    Flat() {
        Scene& s = scene();
        e2d::FontAtlas* atlas = s.label->getFontAtlas();
        for (char32_t c = 0; c < 128; ++c) {
            e2d::FontLetterDefinition d;
            // A character without a valid definition keeps its default entry, whose valid flag is
            // false, and the baseline then skips it without moving the pen.
            if (!atlas->getLetterDefinitionForChar(c, &d) || !d.validDefinition) continue;
            table[c] = FlatGlyph{d.xAdvance, d.offsetX, d.offsetY, d.width, d.height, d.U, d.V, true};
        }
        ascender = static_cast<float>(atlas->getAscender());
        lineHeight = static_cast<float>(atlas->getLineHeight());
        texture = atlas->getTexture(0);
        // A character adds at most one quad, so this capacity covers a whole text and push_back
        // does not allocate inside the timed loop; clear() keeps the capacity.
        quads.reserve(kGlyphs);
    }
};

void BM_FlatArrayBaseline(benchmark::State& state) {
    Scene& s = scene();
    static Flat* flat = new Flat();
    const e2d::Mat4 identity;
    const float texel = 1.0f / e2d::FontAtlas::kPageSize;
    const e2d::Color4B white(255, 255, 255, 255);
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        const std::string& t = s.texts[which];
        flat->quads.clear();
        float pen = 0;
        const float baseline = flat->ascender;
        size_t pos = 0;
        char32_t c;
        while (e2d::utf8Next(t.data(), t.size(), &pos, &c)) {
            // The table has 128 entries, so this test must come before the lookup.
            if (c >= 128) continue;
            const FlatGlyph& g = flat->table[c];
            if (!g.valid) continue;
            // A glyph with no area, such as a space, records no quad but still advances the pen
            // below.
            if (g.width > 0 && g.height > 0) {
                const float x0 = pen + g.offsetX, x1 = x0 + g.width;
                // Here y grows upwards and y1 is the glyph's top edge. With line height 24,
                // ascender 19, offsetY 15 and height 15, y1 is 24 - (19 - 15) = 20 and y0 is 5.
                const float y1 = flat->lineHeight - (baseline - g.offsetY), y0 = y1 - g.height;
                e2d::VertexQuad q;
                q.tl.position = e2d::Vec3(x0, y1, 0);
                q.bl.position = e2d::Vec3(x0, y0, 0);
                q.tr.position = e2d::Vec3(x1, y1, 0);
                q.br.position = e2d::Vec3(x1, y0, 0);
                // The table keeps u, v and sizes in texels, so texel scales them to the page. The
                // top corners take the smaller v, as v grows downwards in the page.
                q.tl.uv = {g.u * texel, g.v * texel};
                q.bl.uv = {g.u * texel, (g.v + g.height) * texel};
                q.tr.uv = {(g.u + g.width) * texel, g.v * texel};
                q.br.uv = {(g.u + g.width) * texel, (g.v + g.height) * texel};
                q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = white;
                flat->quads.push_back(q);
            }
            pen += g.advance;
        }
        s.renderer->clean();
        s.renderer->drawQuads(flat->texture, gGUITextMat, 1, identity, static_cast<int>(flat->quads.size()),
                              flat->quads.data(), 50, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = static_cast<double>(flat->quads.size());
}

BENCHMARK(BM_LabelLayoutAndRecord)->Repetitions(9);
BENCHMARK(BM_FlatArrayBaseline)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    // The library appends "/repeats:9" to the names because of Repetitions(9), so these strings
    // must change together with that count.
    r.printRatio("2,000-glyph label layout and record / flat-array baseline (target <= 2x)",
                 "BM_LabelLayoutAndRecord/repeats:9", "BM_FlatArrayBaseline/repeats:9");
    benchmark::Shutdown();
    return 0;
}
