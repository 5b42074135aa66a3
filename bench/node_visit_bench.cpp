// One frame of the 2D scene graph: a tree of 5,000 nodes (50 branches of 99 colour layers
// under one root) visited and recorded into the 2D renderer (UiRenderer's instruction
// recording; its batching is measured by its own benchmark), with the root moved every frame
// so every node's transform is computed again. Baseline in the same run: the same tree as
// plain structs, walked by a tight recursive loop that computes the same transforms
// (parent x local) and writes each one out.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchRatio.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/engine2d/nodes/Node.h"
#include "support/RecordingRenderer.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"

namespace {

constexpr int kBranches = 50;
constexpr int kLeaves = 99;  // 1 + 50 + 50 x 99 = 5,000 nodes with the root

struct Tree {
    e2d::Node* root = nullptr;
    UiRenderer* renderer = nullptr;

    Tree() {
        e2d::Director::getInstance()->setWinSize(e2d::Size(1280, 720));
        InitializeGUIShaders();
        renderer = CreateRender();
        renderer->init();
        root = e2d::Node::create();
        root->retain();
        for (int b = 0; b < kBranches; ++b) {
            e2d::Node* branch = e2d::Node::create();
            branch->setPosition(static_cast<float>(b * 20), 10.0f);
            branch->setRotation(static_cast<float>(b));
            root->addChild(branch, b % 3 - 1);
            for (int l = 0; l < kLeaves; ++l) {
                e2d::LayerColor* leaf = e2d::LayerColor::create(e2d::Color4B(255, 128, 0, 255), 8.0f, 8.0f);
                leaf->setPosition(static_cast<float>(l), static_cast<float>(l % 7));
                leaf->setScale(1.0f + l * 0.001f);
                branch->addChild(leaf, l % 5);
            }
        }
        e2d::AutoreleasePool::getInstance()->clear();
    }
};

Tree& tree() {
    static Tree* t = new Tree();
    return *t;
}

// The baseline's tree: each node's local transform and its children.
struct PlainNode {
    e2d::Mat4 local;
    std::vector<int> children;
};

struct PlainTree {
    std::vector<PlainNode> nodes;
    std::vector<e2d::Mat4> out;  // one slot per node, written in walking order
    size_t next = 0;

    PlainTree() {
        // The same placements, computed once by the real nodes (the baseline computes the
        // world transforms only, as the visit does for nodes that did not move).
        Tree& t = tree();
        add(t.root);
        out.resize(nodes.size());
    }
    int add(e2d::Node* node) {
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(PlainNode{node->getNodeToParentTransform(), {}});
        node->sortAllChildren();
        for (e2d::Node* child : node->getChildren()) {
            const int c = add(child);
            nodes[static_cast<size_t>(index)].children.push_back(c);
        }
        return index;
    }
    void walk(int index, const e2d::Mat4& parent) {
        const PlainNode& n = nodes[static_cast<size_t>(index)];
        e2d::Mat4& world = out[next++];
        e2d::Mat4::Multiply(parent, n.local, world);
        for (int c : n.children) walk(c, world);
    }
};

void BM_SceneVisitAndRecord(benchmark::State& state) {
    Tree& t = tree();
    float x = 0.0f;
    const e2d::Mat4 identity;
    for (auto _ : state) {
        x = x > 100.0f ? 0.0f : x + 1.0f;
        t.root->setPosition(x, 0.0f);
        t.renderer->clean();
        t.root->visit(t.renderer, identity, 0);
        benchmark::ClobberMemory();
    }
    state.counters["instructions"] = t.renderer->getInstructionCount();
}

void BM_TightRecursiveTransforms(benchmark::State& state) {
    static PlainTree* plain = new PlainTree();
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 100.0f ? 0.0f : x + 1.0f;
        e2d::Mat4 rootParent;
        rootParent.m_Data[12] = x;
        plain->next = 0;
        plain->walk(0, rootParent);
        benchmark::DoNotOptimize(plain->out.data());
    }
    state.counters["nodes"] = static_cast<double>(plain->nodes.size());
}

// Repeated, the fastest of each kept: the machine is shared.
// The same visit into a renderer that drops the draws: how much of the frame is the visit.
struct DroppingRenderer : zvtest::RecordingRenderer {
    void drawQuads(UiTexture2D*, rt::Material*, int, const e2d::Mat4&, int, const e2d::VertexQuad*, int,
                   rt::MaterialPropertyBlock*) override {}
};

void BM_SceneVisitOnly(benchmark::State& state) {
    Tree& t = tree();
    DroppingRenderer r;
    float x = 0.0f;
    const e2d::Mat4 identity;
    for (auto _ : state) {
        x = x > 100.0f ? 0.0f : x + 1.0f;
        t.root->setPosition(x, 0.0f);
        t.root->visit(&r, identity, 0);
    }
}
BENCHMARK(BM_SceneVisitOnly)->Repetitions(9);
BENCHMARK(BM_SceneVisitAndRecord)->Repetitions(9);
BENCHMARK(BM_TightRecursiveTransforms)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    r.printRatio("5,000-node visit and record / tight recursive transforms (target <= 2x)", "BM_SceneVisitAndRecord/repeats:9",
                 "BM_TightRecursiveTransforms/repeats:9");
    r.printRatio("5,000-node visit, draws dropped / tight recursive transforms", "BM_SceneVisitOnly/repeats:9",
                 "BM_TightRecursiveTransforms/repeats:9");
    benchmark::Shutdown();
    return 0;
}
