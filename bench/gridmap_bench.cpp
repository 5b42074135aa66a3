// Walking paths per second on a 512 x 512 grid with random obstacles: the gridmap search
// (calculatePath, the road a script takes) against Boost.Graph's A* on a graph of the same
// grid, with the same step costs, corner rule and heuristic, over the same start and target
// pairs, in the same run.
//
// Boost's A* has no way to stop at the goal but an exception; instead, once the goal is
// examined a flag makes every edge invisible, so the rest of the queue drains without
// further relaxation. Two Boost baselines run: astar_search as it comes (it initialises
// every vertex per search) and astar_search_no_init with only the touched vertices reset
// afterwards, the fair match for the gridmap finder, which clears only what it touched.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/filtered_graph.hpp>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchRatio.h"
#include "script/libs/GridMap.h"
#include "script/libs/GridPathFinder.h"
#include "support/GridMapFileWriter.h"

namespace {

constexpr int kSize = 512;
constexpr double kObstacleShare = 0.25;
constexpr int kPairs = 64;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, long>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using Edge = boost::graph_traits<Graph>::edge_descriptor;

struct LiveEdges {
    const bool* stop = nullptr;
    bool operator()(const Edge&) const { return !*stop; }
};
using StoppableGraph = boost::filtered_graph<Graph, LiveEdges>;

struct Manhattan : boost::astar_heuristic<StoppableGraph, long> {
    explicit Manhattan(Vertex goal) : gx(goal % kSize), gy(goal / kSize) {}
    long operator()(Vertex v) const {
        long x = v % kSize, y = v / kSize;
        return (std::labs(x - gx) + std::labs(y - gy)) * 10000;
    }
    long gx, gy;
};

struct GoalVisitor : boost::default_astar_visitor {
    GoalVisitor(Vertex g, bool* s, std::vector<Vertex>* t) : goal(g), stop(s), touched(t) {}
    void discover_vertex(Vertex u, const StoppableGraph&) const {
        if (touched) touched->push_back(u);
    }
    void examine_vertex(Vertex u, const StoppableGraph&) const {
        if (u == goal) *stop = true;
    }
    Vertex goal;
    bool* stop;
    std::vector<Vertex>* touched;
};

struct World {
    zvtest::GridMapSpec spec{kSize, kSize};
    gridmap::GridMap map;
    gridmap::GridPathFinder finder;
    Graph graph{kSize * kSize};
    std::vector<std::pair<int, int>> pairs;  // start and target cell indices

    World() {
        std::mt19937 rng(512);
        std::uniform_real_distribution<double> unit(0, 1);
        for (auto& m : spec.masks) m = unit(rng) < kObstacleShare ? 1 : 0;
        std::string bytes = zvtest::writeGridMap(spec);
        if (map.load(bytes.data(), bytes.size()) != gridmap::LoadStatus::Ok || !finder.reset(map)) {
            std::fprintf(stderr, "gridmap_bench: map refused\n");
            std::exit(1);
        }
        auto blocked = [&](int x, int y) {
            return x < 0 || y < 0 || x >= kSize || y >= kSize || (spec.maskAt(x, y) & 1);
        };
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (blocked(x, y)) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        if ((dx == 0 && dy == 0) || blocked(x + dx, y + dy)) continue;
                        bool diagonal = dx != 0 && dy != 0;
                        if (diagonal && (blocked(x + dx, y) || blocked(x, y + dy))) continue;
                        boost::add_edge(y * kSize + x, (y + dy) * kSize + x + dx, diagonal ? 14142L : 10000L, graph);
                    }
                }
            }
        }
        // Far-apart pairs the search can join (no straight walks). The target's four
        // straight neighbours are free: the gridmap search may step into its target
        // diagonally past a blocked corner, which no edge of the graph does.
        std::uniform_int_distribution<int> cell(0, kSize - 1);
        std::vector<gridmap::PathPoint> points;
        while (static_cast<int>(pairs.size()) < kPairs) {
            int x0 = cell(rng), y0 = cell(rng), x1 = cell(rng), y1 = cell(rng);
            if (blocked(x0, y0) || blocked(x1, y1) || std::abs(x1 - x0) + std::abs(y1 - y0) < 200) continue;
            if (blocked(x1 - 1, y1) || blocked(x1 + 1, y1) || blocked(x1, y1 - 1) || blocked(x1, y1 + 1)) continue;
            if (gridmap::calculatePath(map, &finder, x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5, &points) !=
                gridmap::PathKind::Searched)
                continue;
            pairs.push_back({y0 * kSize + x0, y1 * kSize + x1});
        }
    }
};

World& world() {
    static World w;
    return w;
}

void BM_GridmapCalculatePath(benchmark::State& state) {
    World& w = world();
    std::vector<gridmap::PathPoint> points;
    size_t i = 0, turns = 0;
    for (auto _ : state) {
        const auto& p = w.pairs[i++ % w.pairs.size()];
        double sx = p.first % kSize + 0.5, sz = p.first / kSize + 0.5;
        double tx = p.second % kSize + 0.5, tz = p.second / kSize + 0.5;
        if (gridmap::calculatePath(w.map, &w.finder, sx, sz, tx, tz, &points) != gridmap::PathKind::Searched) {
            state.SkipWithError("no path");
            break;
        }
        turns += points.size();
    }
    benchmark::DoNotOptimize(turns);
    state.SetItemsProcessed(state.iterations());
}

// Walks the predecessors back from the goal, as a caller needs the route; false when the
// goal was not reached.
bool route(const std::vector<Vertex>& pred, Vertex start, Vertex goal, size_t* length) {
    size_t n = 0;
    for (Vertex v = goal; v != start; v = pred[v]) {
        if (pred[v] == v) return false;
        ++n;
    }
    *length += n;
    return true;
}

void BM_BoostAstarSearch(benchmark::State& state) {
    World& w = world();
    bool stop = false;
    StoppableGraph g(w.graph, LiveEdges{&stop});
    size_t n = boost::num_vertices(w.graph);
    std::vector<Vertex> pred(n);
    std::vector<long> dist(n), cost(n);
    std::vector<boost::default_color_type> color(n);
    auto index = boost::get(boost::vertex_index, w.graph);
    size_t i = 0, length = 0;
    for (auto _ : state) {
        const auto& p = w.pairs[i++ % w.pairs.size()];
        stop = false;
        boost::astar_search(g, p.first, Manhattan(p.second),
                            boost::visitor(GoalVisitor(p.second, &stop, nullptr))
                                .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                                .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                                .rank_map(boost::make_iterator_property_map(cost.begin(), index))
                                .color_map(boost::make_iterator_property_map(color.begin(), index)));
        if (!stop || !route(pred, p.first, p.second, &length)) {
            state.SkipWithError("no path");
            break;
        }
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations());
}

void BM_BoostAstarSearchNoInit(benchmark::State& state) {
    World& w = world();
    bool stop = false;
    StoppableGraph g(w.graph, LiveEdges{&stop});
    size_t n = boost::num_vertices(w.graph);
    const long inf = std::numeric_limits<long>::max();
    std::vector<Vertex> pred(n);
    for (size_t v = 0; v < n; ++v) pred[v] = v;
    std::vector<long> dist(n, inf), cost(n, inf);
    std::vector<boost::default_color_type> color(n, boost::white_color);
    std::vector<Vertex> touched;
    auto index = boost::get(boost::vertex_index, w.graph);
    size_t i = 0, length = 0;
    for (auto _ : state) {
        const auto& p = w.pairs[i++ % w.pairs.size()];
        stop = false;
        touched.clear();
        Manhattan h(p.second);
        dist[p.first] = 0;
        cost[p.first] = h(p.first);
        boost::astar_search_no_init(
            g, p.first, h, GoalVisitor(p.second, &stop, &touched), boost::make_iterator_property_map(pred.begin(), index),
            boost::make_iterator_property_map(cost.begin(), index), boost::make_iterator_property_map(dist.begin(), index),
            boost::get(boost::edge_weight, g), boost::make_iterator_property_map(color.begin(), index), index,
            std::less<long>(), boost::closed_plus<long>(inf), inf, 0L);
        bool ok = stop && route(pred, p.first, p.second, &length);
        for (Vertex v : touched) {
            pred[v] = v;
            dist[v] = cost[v] = inf;
            color[v] = boost::white_color;
        }
        if (!ok) {
            state.SkipWithError("no path");
            break;
        }
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GridmapCalculatePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstarSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstarSearchNoInit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    world();  // built before timing starts
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    reporter.printRatio("gridmap calculatePath / Boost astar_search (time per path)", "BM_GridmapCalculatePath",
                        "BM_BoostAstarSearch");
    reporter.printRatio("gridmap calculatePath / Boost astar_search_no_init (time per path)",
                        "BM_GridmapCalculatePath", "BM_BoostAstarSearchNoInit");
    return 0;
}
