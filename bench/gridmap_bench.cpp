// Walking paths on a 512 x 512 grid with random obstacles: the gridmap search (calculatePath,
// the road a script takes) against Boost.Graph's A* under the same cost model, over the same
// start and target pairs, in the same run.
//
// The cost model charges 10,000 a straight step, 14,142 a diagonal one and 15,000 more for each
// change of direction (the first step included), with no corner cutting and the Manhattan
// distance x 10,000 as heuristic. A step's cost depends on how its cell was entered, so Boost
// searches the graph of (cell, arrival direction) states: 9 per cell (8 directions and "none"
// for the start), each with an edge per legal step, weighted with the turn charge. The gridmap
// search keeps one record per cell instead (the best arrival it has seen), so it expands fewer
// nodes for the same model; besides the time per path, the time per expanded node is printed.
// Both stop as the gridmap search does, when the target is first reached.
//
// Boost's A* has no way to stop but an exception; instead, once the target is reached a flag
// makes every edge invisible, so the rest of the queue drains without further relaxation. Two
// Boost runs: astar_search as it comes (it initialises every state per search) and
// astar_search_no_init with only the touched states reset afterwards, the fair match for the
// gridmap finder, which clears only what it touched.
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/filtered_graph.hpp>

#include <cstdint>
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
// Arrival directions by (dx + 1) * 3 + (dy + 1); the middle one, (0, 0), is the start's.
constexpr uint32_t kDirections = 9;
constexpr uint32_t kNoDirection = 4;

struct Step {
    long weight;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Step, boost::no_property,
                                                 uint32_t, uint32_t>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using Edge = boost::graph_traits<Graph>::edge_descriptor;

uint32_t cellOf(Vertex state) { return state / kDirections; }

struct LiveEdges {
    const bool* stop = nullptr;
    bool operator()(const Edge&) const { return !*stop; }
};
using StoppableGraph = boost::filtered_graph<Graph, LiveEdges>;

struct Manhattan : boost::astar_heuristic<StoppableGraph, long> {
    explicit Manhattan(uint32_t goalCell) : gx(goalCell % kSize), gy(goalCell / kSize) {}
    long operator()(Vertex v) const {
        long x = cellOf(v) % kSize, y = cellOf(v) / kSize;
        return (std::labs(x - gx) + std::labs(y - gy)) * gridmap::kHeuristicCost;
    }
    long gx, gy;
};

// What one search saw: the state the target was reached in and the states it expanded.
struct SearchLog {
    bool stop = false;
    Vertex reached = 0;
    size_t expanded = 0;
    std::vector<Vertex>* touched = nullptr;
};

struct TargetVisitor : boost::default_astar_visitor {
    TargetVisitor(uint32_t cell, SearchLog* l) : targetCell(cell), log(l) {}
    void discover_vertex(Vertex u, const StoppableGraph&) const {
        if (log->touched) log->touched->push_back(u);
        if (!log->stop && cellOf(u) == targetCell) {
            log->stop = true;
            log->reached = u;
        }
    }
    void examine_vertex(Vertex, const StoppableGraph&) const {
        if (!log->stop) ++log->expanded;  // the drain after the stop expands nothing
    }
    uint32_t targetCell;
    SearchLog* log;
};

struct World {
    zvtest::GridMapSpec spec{kSize, kSize};
    gridmap::GridMap map;
    gridmap::GridPathFinder finder;
    Graph graph;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // start and target cell indices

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
        // The states' edges in order of their source, as the graph is built from them.
        std::vector<std::pair<uint32_t, uint32_t>> edges;
        std::vector<Step> steps;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (blocked(x, y)) continue;
                const uint32_t cell = static_cast<uint32_t>(y * kSize + x);
                for (uint32_t from = 0; from < kDirections; ++from) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        for (int dy = -1; dy <= 1; ++dy) {
                            if ((dx == 0 && dy == 0) || blocked(x + dx, y + dy)) continue;
                            const bool diagonal = dx != 0 && dy != 0;
                            if (diagonal && (blocked(x + dx, y) || blocked(x, y + dy))) continue;
                            const uint32_t to = static_cast<uint32_t>((dx + 1) * 3 + (dy + 1));
                            const uint32_t next = static_cast<uint32_t>((y + dy) * kSize + x + dx);
                            edges.emplace_back(cell * kDirections + from, next * kDirections + to);
                            steps.push_back(Step{(diagonal ? gridmap::kDiagonalCost : gridmap::kStraightCost) +
                                                 (to != from ? gridmap::kTurnCost : 0)});
                        }
                    }
                }
            }
        }
        graph = Graph(boost::edges_are_sorted, edges.begin(), edges.end(), steps.begin(),
                      static_cast<uint32_t>(kSize * kSize * kDirections));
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
            pairs.push_back({static_cast<uint32_t>(y0 * kSize + x0), static_cast<uint32_t>(y1 * kSize + x1)});
        }
    }
};

World& world() {
    static World w;
    return w;
}

// Expanded nodes per path of each run, for the cost per node.
double g_gridmapExpanded = 0, g_boostExpanded = 0, g_boostNoInitExpanded = 0;

void BM_GridmapCalculatePath(benchmark::State& state) {
    World& w = world();
    std::vector<gridmap::PathPoint> points;
    size_t i = 0, turns = 0, expanded = 0;
    for (auto _ : state) {
        const auto& p = w.pairs[i++ % w.pairs.size()];
        double sx = p.first % kSize + 0.5, sz = p.first / kSize + 0.5;
        double tx = p.second % kSize + 0.5, tz = p.second / kSize + 0.5;
        if (gridmap::calculatePath(w.map, &w.finder, sx, sz, tx, tz, &points) != gridmap::PathKind::Searched) {
            state.SkipWithError("no path");
            break;
        }
        turns += points.size();
        expanded += w.finder.expandedCount();
    }
    benchmark::DoNotOptimize(turns);
    g_gridmapExpanded = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_gridmapExpanded;
    state.SetItemsProcessed(state.iterations());
}

// Walks the predecessors back from the state the target was reached in, as a caller needs the
// route; false when it was not reached.
bool route(const std::vector<Vertex>& pred, Vertex start, const SearchLog& log, size_t* length) {
    if (!log.stop) return false;
    size_t n = 0;
    for (Vertex v = log.reached; v != start; v = pred[v]) {
        if (pred[v] == v) return false;
        ++n;
    }
    *length += n;
    return true;
}

void BM_BoostAstarSearch(benchmark::State& state) {
    World& w = world();
    SearchLog log;
    StoppableGraph g(w.graph, LiveEdges{&log.stop});
    size_t n = boost::num_vertices(w.graph);
    std::vector<Vertex> pred(n);
    std::vector<long> dist(n), cost(n);
    std::vector<boost::default_color_type> color(n);
    auto index = boost::get(boost::vertex_index, w.graph);
    size_t i = 0, length = 0, expanded = 0;
    for (auto _ : state) {
        const auto& p = w.pairs[i++ % w.pairs.size()];
        const Vertex start = p.first * kDirections + kNoDirection;
        log = SearchLog();
        boost::astar_search(g, start, Manhattan(p.second),
                            boost::visitor(TargetVisitor(p.second, &log))
                                .weight_map(boost::get(&Step::weight, w.graph))
                                .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                                .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                                .rank_map(boost::make_iterator_property_map(cost.begin(), index))
                                .color_map(boost::make_iterator_property_map(color.begin(), index)));
        if (!route(pred, start, log, &length)) {
            state.SkipWithError("no path");
            break;
        }
        expanded += log.expanded;
    }
    benchmark::DoNotOptimize(length);
    g_boostExpanded = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_boostExpanded;
    state.SetItemsProcessed(state.iterations());
}

void BM_BoostAstarSearchNoInit(benchmark::State& state) {
    World& w = world();
    SearchLog log;
    StoppableGraph g(w.graph, LiveEdges{&log.stop});
    size_t n = boost::num_vertices(w.graph);
    const long inf = std::numeric_limits<long>::max();
    std::vector<Vertex> pred(n);
    for (size_t v = 0; v < n; ++v) pred[v] = static_cast<Vertex>(v);
    std::vector<long> dist(n, inf), cost(n, inf);
    std::vector<boost::default_color_type> color(n, boost::white_color);
    std::vector<Vertex> touched;
    auto index = boost::get(boost::vertex_index, w.graph);
    size_t i = 0, length = 0, expanded = 0;
    for (auto _ : state) {
        const auto& p = w.pairs[i++ % w.pairs.size()];
        const Vertex start = p.first * kDirections + kNoDirection;
        log = SearchLog();
        log.touched = &touched;
        touched.clear();
        touched.push_back(start);
        Manhattan h(p.second);
        dist[start] = 0;
        cost[start] = h(start);
        boost::astar_search_no_init(g, start, h, TargetVisitor(p.second, &log),
                                    boost::make_iterator_property_map(pred.begin(), index),
                                    boost::make_iterator_property_map(cost.begin(), index),
                                    boost::make_iterator_property_map(dist.begin(), index),
                                    boost::get(&Step::weight, w.graph),
                                    boost::make_iterator_property_map(color.begin(), index), index, std::less<long>(),
                                    boost::closed_plus<long>(inf), inf, 0L);
        bool ok = route(pred, start, log, &length);
        for (Vertex v : touched) {
            pred[v] = v;
            dist[v] = cost[v] = inf;
            color[v] = boost::white_color;
        }
        if (!ok) {
            state.SkipWithError("no path");
            break;
        }
        expanded += log.expanded;
    }
    benchmark::DoNotOptimize(length);
    g_boostNoInitExpanded = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_boostNoInitExpanded;
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GridmapCalculatePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstarSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstarSearchNoInit)->Unit(benchmark::kMicrosecond);

// Time per expanded node of a run, in nanoseconds; negative when it did not run.
double perNode(const bench::RatioReporter& r, const char* name, double expanded) {
    double t = r.timeOf(name);  // microseconds per path
    return t > 0 && expanded > 0 ? t * 1000.0 / expanded : -1;
}

}  // namespace

int main(int argc, char** argv) {
    world();  // built before timing starts
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    reporter.printRatio("gridmap calculatePath / Boost astar_search (time per path)", "BM_GridmapCalculatePath",
                        "BM_BoostAstarSearch");
    reporter.printRatio("gridmap calculatePath / Boost astar_search_no_init (time per path)",
                        "BM_GridmapCalculatePath", "BM_BoostAstarSearchNoInit");
    const double ours = perNode(reporter, "BM_GridmapCalculatePath", g_gridmapExpanded);
    const double boostInit = perNode(reporter, "BM_BoostAstarSearch", g_boostExpanded);
    const double boostNoInit = perNode(reporter, "BM_BoostAstarSearchNoInit", g_boostNoInitExpanded);
    std::printf("\nexpanded nodes per path: gridmap %.0f (cells), Boost %.0f ((cell, direction) states)\n",
                g_gridmapExpanded, g_boostNoInitExpanded > 0 ? g_boostNoInitExpanded : g_boostExpanded);
    std::printf("time per expanded node: gridmap %.1f ns, Boost astar_search %.1f ns, astar_search_no_init %.1f ns\n",
                ours, boostInit, boostNoInit);
    if (ours > 0 && boostNoInit > 0)
        std::printf("%-60s %6.2fx\n", "gridmap / Boost astar_search_no_init (time per expanded node)",
                    ours / boostNoInit);
    return 0;
}
