// CPU skinning of a 500-vertex mesh, 4 bone influences a vertex, 20 bones (the mesh's
// AnimateVertices into an entity's vertex copy), against a flat loop doing the same weighted
// matrix-point products over plain arrays. Target: at most 1.5x the flat loop. Each benchmark
// runs 9 times; the ratio is of the medians (the machine is shared).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "effects/entity/mesh/UiMesh.h"
#include "platform/android/AndroidLog.h"

namespace {

// The program fills a mesh and a set of plain arrays with the same positions, bone choices and
// weights, then times both ways of skinning them with the same bone matrices. One static Scene
// holds all of it: AnimateVertices writes its result into copy, the flat loop into out. After the
// runs main compares the two results vertex by vertex and returns 1 on a difference, before
// printing any medians. MedianReporter gathers the repetition times that those medians come from.
const unsigned kVertices = 500;
const unsigned kInfluences = 4;
const unsigned kBones = 20;
const int kRepetitions = 9;

struct Scene {
    UiMesh mesh{"bench/m", nullptr};
    std::vector<e2d::Mat4> bones;
    std::vector<unsigned char> copy;
    // The flat loop's arrays: positions, bones and weights per vertex, results.
    std::vector<float> positions, weights, out;
    std::vector<uint32_t> boneOf;

    Scene() : bones(kBones) {
        mesh.AddVertexElement(0, 0, 2, 1, 0);
        mesh.AddVertexElement(0, 12, 4, 5, 0);
        mesh.AddVertexElement(0, 16, 1, 7, 0);
        mesh.SetVertexCount(kVertices);
        // A vertex takes 24 bytes with its position in the first 12, so vertex 2 starts at byte
        // 48. The same stride is written out again in the fill below and in main's comparison, and
        // all three must agree.
        mesh.CreateVeretexMemBuffer(kVertices * 24);
        for (unsigned v = 0; v < kVertices; ++v) {
            const float p[3] = {float(v % 17) * 0.1f, float(v % 23) * 0.2f, float(v) * 0.01f};
            std::memcpy(mesh.GetVertexData() + v * 24, p, sizeof(p));
            positions.insert(positions.end(), p, p + 3);
            for (unsigned k = 0; k < kInfluences; ++k) {
                // The steps of 5 stay distinct modulo 20: vertex 3 gets bones 1, 6, 11 and 16.
                const uint32_t bone = (v * 7 + k * 5) % kBones;
                const float w = 0.1f + 0.2f * k;  // 0.1, 0.3, 0.5, 0.7: four distinct bones, none free
                mesh.AddBoneAssignment(v, bone, w);
                boneOf.push_back(bone);
                weights.push_back(w);
            }
        }
        for (unsigned b = 0; b < kBones; ++b)
            bones[b].SetTRS(rt::Vector3f(float(b), 1, -float(b)),
                            rt::Quaternionf::AxisAngle(rt::Vector3f(0, 1, 0), 0.1f * b), rt::Vector3f(1, 1, 1));
        // The copy is taken after the positions are written, so it starts with the mesh's full
        // vertex data in the same layout.
        copy.assign(mesh.GetVertexData(), mesh.GetVertexData() + mesh.GetVertexDataSize());
        out.resize(kVertices * 3);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_AnimateVertices(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        const bool ok = s.mesh.AnimateVertices(s.bones.data(), kBones, s.copy.data(), static_cast<unsigned>(s.copy.size()));
        // Using the result keeps the compiler from dropping it, and ClobberMemory makes the writes
        // into copy count as observed.
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * kInfluences);
}

void BM_FlatLoopBaseline(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        const float* p = s.positions.data();
        const uint32_t* b = s.boneOf.data();
        const float* w = s.weights.data();
        float* o = s.out.data();
        // Bones and weights lie four to a vertex in the order they were pushed, so vertex 2 reads
        // entries 8 to 11.
        for (unsigned v = 0; v < kVertices; ++v, p += 3, b += kInfluences, w += kInfluences, o += 3) {
            float rx = 0, ry = 0, rz = 0;
            for (unsigned k = 0; k < kInfluences; ++k) {
                const float* m = s.bones[b[k]].m_Data;
                // Matrices are column by column, with the translation in m[12] to m[14], and each
                // product is weighted whole. Vertex 0 lies at the origin with bones 0, 5, 10 and
                // 15, whose x translations equal their numbers, so rx = 0.3 x 5 + 0.5 x 10 + 0.7 x
                // 15 = 17.
                rx += w[k] * (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]);
                ry += w[k] * (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]);
                rz += w[k] * (m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
            }
            o[0] = rx;
            o[1] = ry;
            o[2] = rz;
        }
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * kInfluences);
}

// The adjusted times are reported in this unit, and main prints them as ns, so the unit must stay
// nanoseconds on both benchmarks.
BENCHMARK(BM_AnimateVertices)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_FlatLoopBaseline)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);

// Keeps every repetition's time per iteration, for medians.
class MedianReporter : public bench::RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only single repetitions are kept; the library's own aggregate rows, such as mean and
        // stddev, would distort the median. The key is the bare function name, without
        // "/repeats:9", which is why main looks the times up by that name.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        RatioReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const {
        auto it = times_.find(name);
        // A benchmark that was filtered out or failed has no times; -1 makes main leave out the
        // ratio.
        if (it == times_.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        // Nine sorted times give t[4]; four would give the mean of t[1] and t[2].
        return n % 2 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    scene();  // built before timing starts
    // The two roads compute the same positions.
    Scene& s = scene();
    // This fills copy even if a filter leaves BM_AnimateVertices out, whereas out is filled only
    // by BM_FlatLoopBaseline, which the comparison below needs to have run.
    s.mesh.AnimateVertices(s.bones.data(), kBones, s.copy.data(), static_cast<unsigned>(s.copy.size()));
    MedianReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    for (unsigned v = 0; v < kVertices; ++v) {
        float p[3];
        std::memcpy(p, s.copy.data() + v * 24, sizeof(p));
        // The comparison is exact, so reordering the float arithmetic on one side alone can change
        // the rounding and make the program return 1.
        if (p[0] != s.out[v * 3] || p[1] != s.out[v * 3 + 1] || p[2] != s.out[v * 3 + 2]) {
            std::printf("the skinned positions differ from the flat loop's at vertex %u\n", v);
            return 1;
        }
    }
    const double ours = reporter.median("BM_AnimateVertices");
    const double base = reporter.median("BM_FlatLoopBaseline");
    if (ours > 0 && base > 0) {
        std::printf("%-60s %6.2fx\n", "CPU skinning (500 vertices, 4 influences, 20 bones) / flat loop, medians",
                    ours / base);
        // A pass covers 500 x 4 = 2,000 influences, so a median of 10,000 ns prints as 5.00 ns.
        std::printf("%-60s %6.2f ns (flat loop %.2f ns)\n", "per vertex influence", ours / (kVertices * kInfluences),
                    base / (kVertices * kInfluences));
    }
    return 0;
}
