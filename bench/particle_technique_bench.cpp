// One particle technique frame of the reference effect (quota 1,000, a box emitter with random
// colour and random life, dt 1/60, one quad per particle written into the render buffer and
// recorded into the 2D renderer), against a flat loop over a plain array of particle values
// that does the same expire / emit / move / fill arithmetic with the same random draws (and
// removes an expired particle by moving the last one into its place). Target: at most 2x the
// flat loop. Prints the ratio of the medians of the repetitions and the nanoseconds per live
// particle of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/emitters/UiParticleEmitter.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/ParticleProbeKinds.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

const int kQuota = 1000;
const float kDt = 1.0f / 60.0f;
const int kWarmFrames = 400;
const e2d::Vec3 kBoxHalf(50.0f, 25.0f, 5.0f);
const e2d::Color4F kStart(1, 0, 0, 1), kEnd(0, 0, 1, 0.5f);
const float kRate = 500.0f, kLifeMin = 1.0f, kLifeMax = 3.0f;

// The technique road: a live system, its technique, the quad renderer drawing into the 2D
// renderer.
struct TechniqueRoad {
    MyParticleSystem* system = nullptr;
    UiParticleTechnique* technique = nullptr;
    UiRenderer* renderer = nullptr;
    rt::Texture2D rtTex;
    UiTexture2D* texture = nullptr;

    TechniqueRoad() {
        InitializeGUIShaders();
        renderer = CreateRender();
        renderer->init();
        rtTex.InitTexture(64, 64, rt::kTexFormatRGBA32);
        texture = new UiTexture2D();
        texture->setInternal(&rtTex);
        zvtest::registerProbeKinds();
        system = new MyParticleSystem("bench");
        technique = system->CreateTechnique();
        set(technique, "particle_quota", "1000");
        auto* quads = static_cast<zvtest::QuadRenderer*>(technique->CreateRender("Quads", true));
        quads->buffer()->setTexture(texture);
        UiParticleEmitter* box = technique->CreateEmitter("Box");
        set(box, "size", "100 50 10");
        set(box, "emission_rate", "500");
        set(box, "start_color", "1 0 0 1");
        set(box, "end_color", "0 0 1 0.5");
        set(box, "live_time", "random:1,3");
        std::srand(1);
        for (int i = 0; i < kWarmFrames; ++i) frame();
    }
    ~TechniqueRoad() {
        system->release();
        UiParticleDataManager::PurgeParticleDataMgr();
        e2d::AutoreleasePool::getInstance()->clear();
        ReleaseRender();
        texture->release();
    }
    template <class T>
    static void set(T* o, const char* key, const char* value) {
        o->SetAttribute(hashFileName(key), value);
    }
    void frame() {
        renderer->clean();
        system->update(kDt);
        technique->visit(renderer, e2d::Mat4(), 1);
    }
    std::size_t live() const { return technique->GetNumActiveParticles(); }
};

// The flat road: the same particles as plain arrays, the same steps written out.
struct FlatRoad {
    struct P {
        e2d::Vec3 pos, dir;
        float ttl, total;
        e2d::Color4F colour;
        float w, h;
    };
    std::vector<P> live;
    std::vector<e2d::Vertex2D> vertices;
    float clock = 0, remainder = 0;

    FlatRoad() : vertices(4 * kQuota) {
        live.reserve(kQuota);
        std::srand(1);
        for (int i = 0; i < kWarmFrames; ++i) frame();
    }
    static float r() { return static_cast<float>(UiParticleHelper::UnitRandom()); }
    static float s() { return static_cast<float>(UiParticleHelper::SymmetricRandom()); }

    void frame() {
        // Expire (a gap is filled by the last particle: the cheapest removal, order aside), then
        // emit within the quota.
        for (std::size_t i = 0; i < live.size();) {
            P& p = live[i];
            if (p.ttl >= kDt) {
                p.ttl -= kDt;
                ++i;
            } else {
                p = live.back();
                live.pop_back();
            }
        }
        const float T = 3.0f;
        float d = kDt - std::trunc(kDt / T) * T;
        clock += d;
        unsigned count = 0;
        if (clock <= T) {
            const float x = remainder + d * kRate;
            count = static_cast<unsigned>(x);
            remainder = x - static_cast<float>(count);
        }
        if (clock > T) clock = 0;
        const std::size_t budget = kQuota - live.size();
        if (count > budget) count = static_cast<unsigned>(budget);
        const e2d::Vec3 base(1, 0, 0), up(0, 0, 1);
        for (unsigned i = 0; i < count; ++i) {
            P p;
            p.pos = e2d::Vec3(kBoxHalf.x * s(), kBoxHalf.y * s(), kBoxHalf.z * s());
            const float angle = r() * 20.0f;
            UiParticleHelper::RandomDeviant(angle, &up, &p.dir, &base);
            p.dir *= 30.0f;
            p.colour = e2d::Color4F(kStart.r + (kEnd.r - kStart.r) * r(), kStart.g + (kEnd.g - kStart.g) * r(),
                                    kStart.b + (kEnd.b - kStart.b) * r(), kStart.a + (kEnd.a - kStart.a) * r());
            p.ttl = p.total = kLifeMin + (kLifeMax - kLifeMin) * r();
            p.w = p.h = 64.0f;
            p.pos += p.dir * (static_cast<float>(i) * kDt / static_cast<float>(count));
            live.push_back(p);
        }
        // Move, then fill one quad per particle, newest first.
        for (P& p : live)
            if (p.ttl > 0) p.pos += p.dir * std::min(p.ttl, kDt);
        e2d::Vertex2D* v = vertices.data();
        for (auto it = live.rbegin(); it != live.rend(); ++it, v += 4) {
            const P& p = *it;
            const float hw = p.w * 0.5f, hh = p.h * 0.5f;
            const e2d::Color4B c = UiParticleRenderBuffer::ToColor4B(p.colour);
            v[0] = {p.pos + e2d::Vec3(-hw, -hh, 0), c, {1, 0}};
            v[1] = {p.pos + e2d::Vec3(hw, -hh, 0), c, {0, 0}};
            v[2] = {p.pos + e2d::Vec3(-hw, hh, 0), c, {1, 1}};
            v[3] = {p.pos + e2d::Vec3(hw, hh, 0), c, {0, 1}};
        }
        benchmark::DoNotOptimize(vertices.data());
    }
};

void BM_TechniqueFrame(benchmark::State& state) {
    android::setLogEcho(false);
    TechniqueRoad road;
    double live = 0;
    for (auto _ : state) {
        road.frame();
        live += static_cast<double>(road.live());
    }
    state.counters["live"] = live / static_cast<double>(state.iterations());
}

void BM_FlatLoopBaseline(benchmark::State& state) {
    FlatRoad road;
    double live = 0;
    for (auto _ : state) {
        road.frame();
        live += static_cast<double>(road.live.size());
        benchmark::ClobberMemory();
    }
    state.counters["live"] = live / static_cast<double>(state.iterations());
}

BENCHMARK(BM_TechniqueFrame)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(BM_FlatLoopBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(15);

// Keeps the median of each benchmark's repetitions and its live count.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type != Run::RT_Iteration) continue;
            m_times[name].push_back(r.GetAdjustedRealTime());
            auto live = r.counters.find("live");
            if (live != r.counters.end()) m_live[name] = live->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Median time per iteration (microseconds); negative when it did not run.
    double median(const std::string& name) const {
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }
    double live(const std::string& name) const {
        auto it = m_live.find(name);
        return it == m_live.end() ? 0 : it->second;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_live;
};

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of the two interleaved at random: on a shared machine a neighbour's burst
    // then falls on both, and the medians compare like with like.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.median("BM_TechniqueFrame"), base = reporter.median("BM_FlatLoopBaseline");
    if (ours > 0 && base > 0) {
        std::printf("\nmedians of the repetitions (same run):\n");
        std::printf("%-60s %6.2fx\n", "technique frame (1,000 quota box effect) / flat loop", ours / base);
        for (const char* name : {"BM_TechniqueFrame", "BM_FlatLoopBaseline"}) {
            const double live = reporter.live(name);
            std::printf("%-28s %8.2f us a frame, %6.0f live, %6.1f ns per live particle\n", name, reporter.median(name),
                        live, live > 0 ? reporter.median(name) * 1000.0 / live : 0.0);
        }
    }
    return 0;
}
