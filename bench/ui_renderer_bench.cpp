// One 2D frame of sprite quads, each with its own transform, recorded into the 2D renderer,
// flattened and batched into the frame's meshes:
//   - 10,000 quads of one texture against a baseline that transforms the same quads into one
//     vertex array and writes their indices (six a quad, as the mesh gets them) with a tight
//     loop; target at most 1.5x;
//   - the cost per sprite at 50,000 against 10,000 sprites, both drawn with 4 textures (in
//     blocks, so the 50,000 fill four meshes of 50,000 vertices: one run of one texture can
//     hold at most 65,535); target at most 1.3x.
// Each benchmark is timed in repetitions interleaved in random order with the others', and
// compared by medians; where valgrind is installed the program runs itself again under
// callgrind and prints the instruction ratio beside the time ratio (--no-instructions skips
// it). Instructions do not see the memory a larger frame misses in the caches: the per-sprite
// target is a time ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchInstructions.h"
#include "BenchRatio.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/Texture.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kManyQuads = 50000;
constexpr int kTextures = 4;
constexpr int kRepetitions = 15;

struct Frame {
    std::vector<e2d::VertexQuad> quads;
    std::vector<e2d::Mat4> transforms;
    Frame() : quads(kManyQuads), transforms(kManyQuads) {
        for (int i = 0; i < kManyQuads; ++i) {
            e2d::VertexQuad& q = quads[static_cast<size_t>(i)];
            const float w = 16.0f + (i % 7), h = 16.0f + (i % 5);
            q.tl.position = e2d::Vec3(0, h, 0);
            q.bl.position = e2d::Vec3(0, 0, 0);
            q.tr.position = e2d::Vec3(w, h, 0);
            q.br.position = e2d::Vec3(w, 0, 0);
            q.tl.uv = {0, 0};
            q.bl.uv = {0, 1};
            q.tr.uv = {1, 0};
            q.br.uv = {1, 1};
            q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = e2d::Color4B(255, 255, 255, 255);
            transforms[static_cast<size_t>(i)].SetTRS(
                rt::Vector3f(float(i % 100) * 8, float(i / 100 % 100) * 6, 0),
                rt::Quaternionf::AxisAngle(rt::Vector3f(0, 0, 1), i * 0.01f), rt::Vector3f(1, 1, 1));
        }
    }
};

Frame& frame() {
    static Frame f;
    return f;
}

// The renderer and the textures the quads draw with, for one benchmark.
struct Recorder {
    UiRenderer* r = nullptr;
    rt::Texture2D rtTex[kTextures];
    UiTexture2D* tex[kTextures] = {};

    Recorder() {
        InitializeGUIShaders();
        r = CreateRender();
        r->init();
        for (int t = 0; t < kTextures; ++t) {
            rtTex[t].InitTexture(64, 64, rt::kTexFormatRGBA32);
            tex[t] = new UiTexture2D();
            tex[t]->setInternal(&rtTex[t]);
        }
    }
    ~Recorder() {
        ReleaseRender();
        for (UiTexture2D* t : tex) t->release();
    }

    // A fresh frame with the first `count` quads recorded, with `textures` textures in blocks.
    void record(const Frame& f, int count, int textures) {
        r->clean();
        const int block = (count + textures - 1) / textures;
        for (int i = 0; i < count; ++i)
            r->drawQuads(tex[i / block], gGUITextureMat, 1, f.transforms[static_cast<size_t>(i)], 1,
                         &f.quads[static_cast<size_t>(i)], 0, nullptr);
    }
    void frame(const Frame& f, int count, int textures) {
        record(f, count, textures);
        r->visit();
    }
    int verticesBatched() const {
        int n = 0;
        for (const auto& o : r->getBatchOutputs())
            if (o.second.mesh) n += o.second.mesh->GetVertexCount();
        return n;
    }
};

Recorder& recorder() {
    static Recorder* r = new Recorder();
    return *r;
}

void BM_RecordFlattenBatch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)), textures = static_cast<int>(state.range(1));
    Recorder& rec = recorder();
    Frame& f = frame();
    for (auto _ : state) {
        rec.frame(f, count, textures);
        benchmark::DoNotOptimize(rec.r->getBatchOutputs().begin()->second.mesh->GetVertexData());
    }
    if (rec.verticesBatched() != count * 4) state.SkipWithError("not every quad batched");
    state.SetItemsProcessed(state.iterations() * count);
}

// The same quads transformed into one array of the mesh's vertex records, and their indices.
struct Baseline {
    std::vector<rt::MeshVertex> vertices;
    std::vector<uint16_t> indices;
    Baseline() : vertices(static_cast<size_t>(kQuads) * 4), indices(static_cast<size_t>(kQuads) * 6) {}
    void run(const Frame& f) {
        rt::MeshVertex* dst = vertices.data();
        uint16_t* idx = indices.data();
        for (int i = 0; i < kQuads; ++i) {
            const float* m = f.transforms[static_cast<size_t>(i)].m_Data;
            const e2d::Vertex2D* src = &f.quads[static_cast<size_t>(i)].tl;
            for (int k = 0; k < 4; ++k, ++dst) {
                const float x = src[k].position.x, y = src[k].position.y, z = src[k].position.z;
                dst->position = rt::Vector3f(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                                             m[2] * x + m[6] * y + m[10] * z + m[14]);
                std::memcpy(static_cast<void*>(&dst->color), &src[k].colour, 12);
            }
            const uint16_t b = static_cast<uint16_t>(i * 4);
            idx[0] = b;
            idx[1] = static_cast<uint16_t>(b + 1);
            idx[2] = static_cast<uint16_t>(b + 2);
            idx[3] = static_cast<uint16_t>(b + 3);
            idx[4] = static_cast<uint16_t>(b + 2);
            idx[5] = static_cast<uint16_t>(b + 1);
            idx += 6;
        }
    }
};

Baseline& baseline() {
    static Baseline* b = new Baseline();
    return *b;
}

void BM_TightLoopBaseline(benchmark::State& state) {
    Frame& f = frame();
    Baseline& b = baseline();
    for (auto _ : state) {
        b.run(f);
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::DoNotOptimize(b.indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// The recording alone, to show how the frame's time divides.
void BM_RecordOnly(benchmark::State& state) {
    Recorder& rec = recorder();
    Frame& f = frame();
    for (auto _ : state) {
        rec.record(f, kQuads, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// Under callgrind: one frame of each, counted after one uncounted frame.
void countedRun() {
    Recorder& rec = recorder();
    Frame& f = frame();
    Baseline& b = baseline();
    b.run(f);
    bench::countSection("BM_TightLoopBaseline", [&] { b.run(f); });
    rec.record(f, kQuads, 1);
    bench::countSection("BM_RecordOnly", [&] { rec.record(f, kQuads, 1); });
    for (int textures : {1, kTextures}) {
        for (int count : {kQuads, kManyQuads}) {
            if (textures == 1 && count == kManyQuads) continue;  // one run of 200,000 vertices draws nothing
            const std::string name = "BM_RecordFlattenBatch/" + std::to_string(count) + "/" + std::to_string(textures);
            rec.frame(f, count, textures);
            bench::countSection(name, [&] { rec.frame(f, count, textures); });
        }
    }
}


void printLine(const bench::RatioReporter& r, const std::map<std::string, double>& counts, const char* what,
               const std::string& ours, const std::string& base, double oursPer, double basePer, double target) {
    double t = r.ratio(ours, base);
    if (t < 0) return;
    t = t * basePer / oursPer;
    std::printf("%-66s %6.2fx", what, t);
    auto a = counts.find(ours), b = counts.find(base);
    if (a != counts.end() && b != counts.end() && b->second > 0)
        std::printf("  %6.2fx", (a->second / oursPer) / (b->second / basePer));
    if (target > 0) std::printf("   (target <= %.1fx)", target);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    frame();  // built before timing starts
    if (bench::inCountedRun()) {
        countedRun();
        return 0;
    }
    const bool counted = !bench::takeFlag(&argc, argv, "--no-instructions");
    std::vector<char*> args = bench::withRandomInterleaving(argc, argv);
    int n = static_cast<int>(args.size());
    auto common = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(kRepetitions)->MinWarmUpTime(0.05)->MinTime(0.05)->DisplayAggregatesOnly(true)->Unit(
            benchmark::kMicrosecond);
    };
    common(benchmark::RegisterBenchmark("BM_RecordFlattenBatch", BM_RecordFlattenBatch)->Args({kQuads, 1}));
    common(benchmark::RegisterBenchmark("BM_RecordFlattenBatch", BM_RecordFlattenBatch)->Args({kQuads, kTextures}));
    common(benchmark::RegisterBenchmark("BM_RecordFlattenBatch", BM_RecordFlattenBatch)->Args({kManyQuads, kTextures}));
    common(benchmark::RegisterBenchmark("BM_TightLoopBaseline", BM_TightLoopBaseline));
    common(benchmark::RegisterBenchmark("BM_RecordOnly", BM_RecordOnly));

    bench::RatioReporter r(bench::RatioReporter::Statistic::Median);
    if (!bench::runWithRatios(&n, args.data(), &r)) return 1;
    std::map<std::string, double> counts;
    std::string why;
    if (counted) {
        counts = bench::countedRun(argv[0], {}, &why);
        if (counts.empty()) std::printf("(no instruction counts: %s)\n", why.c_str());
    }
    if (!counts.empty()) std::printf("%-66s %7s  %7s\n", "", "time", "instr.");
    const std::string few = "BM_RecordFlattenBatch/" + std::to_string(kQuads);
    const std::string many = "BM_RecordFlattenBatch/" + std::to_string(kManyQuads);
    printLine(r, counts, "10,000 quads recorded, flattened and batched / tight loop", few + "/1", "BM_TightLoopBaseline",
              1, 1, 1.5);
    printLine(r, counts, "10,000 quads recorded only / tight loop", "BM_RecordOnly", "BM_TightLoopBaseline", 1, 1, 0);
    printLine(r, counts, "per sprite: 50,000 / 10,000 sprites (4 textures)", many + "/4", few + "/4", kManyQuads, kQuads,
              1.3);
    printLine(r, counts, "per sprite: 10,000 sprites of 4 textures / of 1", few + "/4", few + "/1", 1, 1, 0);
    for (const std::string& name : {few + "/4", many + "/4"}) {
        const double us = r.timeOf(name);
        const int count = name == many + "/4" ? kManyQuads : kQuads;
        if (us > 0) std::printf("%-66s %6.1f ns\n", (name + ": time per sprite").c_str(), us * 1000.0 / count);
    }
    benchmark::Shutdown();
    return 0;
}
