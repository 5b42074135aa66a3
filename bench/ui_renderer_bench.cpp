// One 2D frame of 10,000 sprite quads, each with its own transform: recorded into the 2D
// renderer, flattened and batched into the frame's meshes, against a baseline that transforms
// the same quads into one vertex array with a tight loop. Target: at most 1.5x the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchRatio.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/Texture.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

const int kQuads = 10000;

struct Frame {
    std::vector<e2d::VertexQuad> quads;
    std::vector<e2d::Mat4> transforms;
    Frame() : quads(kQuads), transforms(kQuads) {
        for (int i = 0; i < kQuads; ++i) {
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
            transforms[static_cast<size_t>(i)].SetTRS(rt::Vector3f(float(i % 100) * 8, float(i / 100) * 6, 0),
                                                      rt::Quaternionf::AxisAngle(rt::Vector3f(0, 0, 1), i * 0.01f),
                                                      rt::Vector3f(1, 1, 1));
        }
    }
};

Frame& frame() {
    static Frame f;
    return f;
}

// The renderer and one texture every quad of the frame draws with, for one benchmark.
struct Recorder {
    UiRenderer* r = nullptr;
    rt::Texture2D rtTex;
    UiTexture2D* tex = nullptr;

    Recorder() {
        InitializeGUIShaders();
        r = CreateRender();
        r->init();
        rtTex.InitTexture(64, 64, rt::kTexFormatRGBA32);
        tex = new UiTexture2D();
        tex->setInternal(&rtTex);
    }
    ~Recorder() {
        ReleaseRender();
        tex->release();
    }

    // A fresh frame with every quad recorded.
    void record(const Frame& f) {
        r->clean();
        for (int i = 0; i < kQuads; ++i)
            r->drawQuads(tex, gGUITextureMat, 1, f.transforms[static_cast<size_t>(i)], 1,
                         &f.quads[static_cast<size_t>(i)], 0, nullptr);
    }
};

void BM_RecordFlattenBatch(benchmark::State& state) {
    android::setLogEcho(false);
    Recorder rec;
    Frame& f = frame();
    for (auto _ : state) {
        rec.record(f);
        rec.r->visit();
        benchmark::DoNotOptimize(rec.r->getBatchOutputs().at(0).mesh->GetVertexData());
    }
    if (rec.r->getBatchOutputs().at(0).mesh->GetVertexCount() != kQuads * 4) state.SkipWithError("not one mesh");
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// The same quads transformed into one array of the mesh's vertex records.
void BM_TightLoopBaseline(benchmark::State& state) {
    Frame& f = frame();
    std::vector<rt::MeshVertex> out(static_cast<size_t>(kQuads) * 4);
    for (auto _ : state) {
        rt::MeshVertex* dst = out.data();
        for (int i = 0; i < kQuads; ++i) {
            const float* m = f.transforms[static_cast<size_t>(i)].m_Data;
            const e2d::Vertex2D* src = &f.quads[static_cast<size_t>(i)].tl;
            for (int k = 0; k < 4; ++k, ++dst) {
                const float x = src[k].position.x, y = src[k].position.y, z = src[k].position.z;
                dst->position = rt::Vector3f(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                                             m[2] * x + m[6] * y + m[10] * z + m[14]);
                std::memcpy(static_cast<void*>(&dst->color), &src[k].colour, 12);
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// The recording alone, to show how the frame's time divides.
void BM_RecordOnly(benchmark::State& state) {
    Recorder rec;
    Frame& f = frame();
    for (auto _ : state) {
        rec.record(f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordFlattenBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TightLoopBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    frame();  // built before timing starts
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    reporter.printRatio("10,000 quads recorded, flattened and batched / tight transform loop", "BM_RecordFlattenBatch",
                        "BM_TightLoopBaseline");
    reporter.printRatio("10,000 quads recorded only / tight transform loop", "BM_RecordOnly", "BM_TightLoopBaseline");
    return 0;
}
