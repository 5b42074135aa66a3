// One frame of 50 skinned 3D entities (the particles of a quota of 50): each advances its clip,
// poses its 20 bones, skins its own copy of a 500-vertex mesh with 4 bone influences a vertex
// (PreDraw) and records its draw into the 2D renderer (Draw). The mesh and skeleton are loaded
// through their managers from files the tests' writer makes. Baseline in the same run: the
// flat skinning loop of the same vertices, weights and bone matrices, 50 times. Target: at
// most 2x. Each benchmark runs 9 times; the ratio is of the medians (the machine is shared).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "effects/EffectsServices.h"
#include "effects/entity/UiEnt3D.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "support/MeshFileWriter.h"
#include "support/TestFiles.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"
#include "zsprite/ZspriteWriter.h"

namespace {

const unsigned kEntities = 50;
// Triangle indices are written as uint16_t, so this count has to stay within 65536.
const unsigned kVertices = 500;
const unsigned kInfluences = 4;
const unsigned kBones = 20;
// An odd count, so the median is one of the measured times and not a mean of two.
const int kRepetitions = 9;
const float kStep = 1.0f / 60.0f;

meshfile::Mesh referenceMesh() {
    std::vector<meshfile::Vertex> v(kVertices);
    std::vector<meshfile::Weight> w;
    std::vector<uint16_t> indices;
    for (unsigned i = 0; i < kVertices; ++i) {
        v[i].x = float(i % 17) * 0.1f;
        v[i].y = float(i % 23) * 0.2f;
        v[i].z = float(i) * 0.01f;
        // Bones step by 5 modulo 20, so the four influences of a vertex name four different bones:
        // vertex 3 gets 1, 6, 11 and 16. The weights written are 0.1, 0.3, 0.5 and 0.7, which add
        // up to 1.6, not 1.
        for (unsigned k = 0; k < kInfluences; ++k)
            w.push_back({i, static_cast<uint16_t>((i * 7 + k * 5) % kBones), 0.1f + 0.2f * k});
        // Overlapping triangles (0,1,2), (1,2,3) and so on; the last two vertices start none,
        // which leaves 498 triangles.
        if (i + 2 < kVertices) indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    }
    meshfile::Mesh m;
    m.submeshes.push_back(meshfile::drawableSubMesh(v, indices, w));
    m.hasLink = true;
    m.link = "reference.skeleton";
    return m;
}

// 20 bones in a row, each turned a little more by the clip "action" over 2 s.
meshfile::Skeleton referenceSkeleton() {
    meshfile::Skeleton s;
    meshfile::Clip clip;
    clip.name = "action";
    clip.length = 2;
    for (uint16_t b = 0; b < kBones; ++b) {
        meshfile::Bone bone;
        bone.handle = b;
        bone.pose.position[0] = float(b);
        bone.pose.position[2] = -float(b);
        s.bones.push_back(bone);
        meshfile::Track t;
        // The handle ties the track to its bone, so both must use the same b.
        t.handle = b;
        meshfile::Key k0, k1;
        k0.pose = bone.pose;
        k1.pose = bone.pose;
        k1.time = 2;
        k1.pose.rotation[1] = 0.05f * b;
        // Approximates the cosine that belongs to the sine in rotation[1] as 1 - y*y/2. Bone 10
        // gets 0.5 and 0.875; bone 0 gets 0 and 1, so it does not turn.
        k1.pose.rotation[3] = 1 - 0.5f * 0.05f * b * 0.05f * b;
        t.keys = {k0, k1};
        clip.tracks.push_back(t);
    }
    s.clips = {clip};
    return s;
}

// Owns everything both benchmarks work on. The constructor sets up the device, services and
// director, writes the asset files, waits for the entities to load, then copies the first entity's
// data into flat arrays for the baseline. The destructor undoes the set-up.
struct Scene {
    rt::RecordingGfxDevice device{nullptr};
    testfiles::TempDir dir{"zv_entity_bench"};
    std::vector<UiEnt3D*> entities;
    UiRenderer* renderer = nullptr;
    e2d::Director* director = nullptr;
    // The flat loop's arrays, from the first entity's mesh and bone matrices.
    std::vector<float> positions, weights, out;
    // Runs parallel to weights with kInfluences entries a vertex, each an index into bones:
    // influence 2 of vertex 10 is at 10 * 4 + 2 = 42.
    std::vector<uint32_t> boneOf;
    std::vector<e2d::Mat4> bones;
    // Stays false when loading timed out. The flat arrays are then empty, so main and both
    // benchmarks check it before touching them.
    bool ready = false;

    Scene() {
        rt::SetGfxDevice(&device);
        InitializeGUIShaders();
        installEffectsServices();
        UiDirectorServices::install();
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path()});
        director = e2d::Director::getInstance();
        e2d::GLView* view = e2d::GLView::create("bench");
        view->setFrameSize(640, 480);
        director->setOpenGLView(view);
        renderer = GetRenderer();
        testfiles::writeFileBytes(dir.file("mesh/reference.mesh"), meshfile::writeMesh(referenceMesh()));
        testfiles::writeFileBytes(dir.file("mesh/reference.skeleton"), meshfile::writeSkeleton(referenceSkeleton()));
        testfiles::writeFileBytes(dir.file("texture/white.tga"), zspritefile::tgaFilled(2, 2, zspritefile::Rgba{}));
        for (unsigned i = 0; i < kEntities; ++i) {
            UiEnt3D* e = new UiEnt3D();
            e->SetMesh("mesh/reference.mesh");
            e->SetMaterialTexture("texture/white.tga");
            e->SetAnimationEnable("action", true, true);
            entities.push_back(e);
        }
        // Polls for the texture and skeleton of all entities, stepping the director one frame a
        // pass. With 1 ms of sleep each, 10000 passes give up after at least 10 seconds. Readiness
        // is tested before the step, so one more frame runs after the pass that finds everything
        // loaded.
        for (int i = 0; i < 10000 && !ready; ++i) {
            ready = true;
            for (UiEnt3D* e : entities) ready = ready && e->getTexture() && e->GetSkeletonInstance();
            director->stepFrame(kStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!ready) return;
        // Staggered, as particles born at different times are.
        for (unsigned i = 0; i < kEntities; ++i) entities[i]->PreDraw(0.04f * i);
        UiMesh* mesh = entities[0]->GetMesh();
        // Vertices are 24 bytes apart with the position in the first 12. The loops over these
        // arrays run to kVertices, so the loaded mesh must have at least that many vertices.
        for (unsigned v = 0; v < mesh->GetVertexCount(); ++v) {
            float p[3];
            std::memcpy(p, mesh->GetVertexData() + v * 24, sizeof(p));
            positions.insert(positions.end(), p, p + 3);
            const VertexWeights& w = mesh->GetBoneAssignments()[v];
            for (unsigned k = 0; k < kInfluences; ++k) {
                boneOf.push_back(w.boneIndex[k]);
                weights.push_back(w.weight[k]);
            }
        }
        // A copy, taken after the staggering PreDraw calls: the baseline keeps this one pose while
        // the entity itself animates on during its benchmark.
        bones.assign(entities[0]->GetBoneMatrices(), entities[0]->GetBoneMatrices() + entities[0]->GetBoneCount());
        // Room for a separate result per entity, 500 * 3 * 50 = 75000 floats, so the baseline also
        // writes 50 copies.
        out.resize(kVertices * 3 * kEntities);
    }
    // Entities go first, while the director and services still exist. The device pointer is
    // cleared last, because the device member is destroyed only after this body ends.
    ~Scene() {
        for (UiEnt3D* e : entities) UiEnt3D::Destroy(e);
        UiEnt3D::ReleaseDrawnEntities();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        UiDirectorServices::uninstall();
        e2d::FileUtils::destroyInstance();
        rt::SetGfxDevice(nullptr);
    }
};

// A plain pointer and not a static object, so main decides when the teardown runs; each return
// path in main after loading deletes it.
Scene* s_scene = nullptr;
Scene& scene() {
    if (!s_scene) s_scene = new Scene();
    return *s_scene;
}

void BM_EntitiesPreDrawAndDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the entities did not load");
        return;
    }
    const e2d::Mat4 transform;
    for (auto _ : state) {
        // Cleaning is inside the timed loop, so its cost counts towards the entities' side of the
        // ratio.
        s.renderer->clean();
        for (unsigned i = 0; i < kEntities; ++i) {
            UiEnt3D* e = s.entities[i];
            if (e->PreDraw(kStep)) e->Draw(transform, static_cast<int>(i));
        }
        benchmark::ClobberMemory();
    }
    // Items are vertex influences, 50 * 500 * 4 = 100000 an iteration, the same figure as in the
    // baseline so the two rates compare.
    state.SetItemsProcessed(state.iterations() * kEntities * kVertices * kInfluences);
}

void BM_FlatSkinningBaseline(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the entities did not load");
        return;
    }
    for (auto _ : state) {
        // The output pointer runs on through all entities, while the input pointers below start
        // again for each one.
        float* o = s.out.data();
        for (unsigned e = 0; e < kEntities; ++e) {
            const float* p = s.positions.data();
            const uint32_t* b = s.boneOf.data();
            const float* w = s.weights.data();
            for (unsigned v = 0; v < kVertices; ++v, p += 3, b += kInfluences, w += kInfluences, o += 3) {
                float rx = 0, ry = 0, rz = 0;
                for (unsigned k = 0; k < kInfluences; ++k) {
                    const float* m = s.bones[b[k]].m_Data;
                    // Matrices are column by column, with the translation in elements 12 to 14.
                    // Each influence adds its weight times the transformed point, with no division
                    // by the weight sum: weight 0.1 on a bone that only moves by (2, 0, -2) adds
                    // (0.2, 0, -0.2) to a vertex at the origin.
                    rx += w[k] * (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]);
                    ry += w[k] * (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]);
                    rz += w[k] * (m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
                }
                o[0] = rx;
                o[1] = ry;
                o[2] = rz;
            }
        }
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities * kVertices * kInfluences);
}

// Both benchmarks need the same unit, since the medians are divided as reported.
BENCHMARK(BM_EntitiesPreDrawAndDraw)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_FlatSkinningBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Keeps all repetition times of a benchmark in a map of its own, apart from the base class's
// private one, which by default holds only the fastest time under the full name.
class MedianReporter : public bench::RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows are skipped so that a mean or deviation never counts as a sample. The
        // function name carries no repetition suffix, so all repetitions land in one list.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        RatioReporter::ReportRuns(runs);
    }
    // Sorts a copy, leaving the samples in arrival order; gives -1 when the benchmark has no
    // samples.
    double median(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        // Nine samples give t[4]; an even count averages the middle two, so 1, 2, 3, 10 gives 2.5.
        return n % 2 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    Scene& s = scene();  // loaded before timing starts
    if (!s.ready) {
        std::printf("the entities' mesh, skeleton or texture did not load\n");
        delete s_scene;
        return 1;
    }
    // Both roads compute the same positions: the first entity's skinned copy against the
    // flat loop over its bone matrices.
    {
        // This must come before the benchmarks run: each later PreDraw moves the entity on, while
        // bones holds the pose copied at set-up.
        const unsigned char* skinned = s.entities[0]->GetSkeletonInstance()->GetAnimatedVertexData();
        const float* p = s.positions.data();
        for (unsigned v = 0; v < kVertices; ++v, p += 3) {
            float r[3] = {0, 0, 0};
            for (unsigned k = 0; k < kInfluences; ++k) {
                const float* m = s.bones[s.boneOf[v * kInfluences + k]].m_Data;
                const float w = s.weights[v * kInfluences + k];
                // The baseline's formula for one coordinate: c = 1 reads elements 1, 5, 9 and 13.
                for (int c = 0; c < 3; ++c) r[c] += w * (m[c] * p[0] + m[4 + c] * p[1] + m[8 + c] * p[2] + m[12 + c]);
            }
            float got[3];
            std::memcpy(got, skinned + v * 24, sizeof(got));
            for (int c = 0; c < 3; ++c)
                if (std::fabs(got[c] - r[c]) > 1e-4f) {
                    std::printf("the entity's skinned positions differ from the flat loop's at vertex %u\n", v);
                    delete s_scene;
                    return 1;
                }
        }
    }
    MedianReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) {
        delete s_scene;
        return 1;
    }
    const double ours = reporter.median("BM_EntitiesPreDrawAndDraw");
    const double base = reporter.median("BM_FlatSkinningBaseline");
    // A benchmark filtered out on the command line has a median of -1, and then no ratio is
    // printed.
    if (ours > 0 && base > 0)
        std::printf("%-60s %6.2fx\n", "50 skinned entities (PreDraw + Draw + record) / flat skinning, medians",
                    ours / base);
    delete s_scene;  // its folder goes with it
    return 0;
}
