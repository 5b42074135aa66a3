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
// nodes, and a cell reached first at a higher cost but in a better direction for what follows
// is not looked at again: its path can cost more than the one over (cell, direction) states.
// Both stop as the gridmap search does, when the target is first reached.
//
// So the two are compared where they found paths of the same cost: each pair's two path costs
// are worked out (the gridmap's from its turning points, Boost's from its distances), the
// number of pairs that agree and what the gridmap's paths cost more elsewhere are printed, and
// the time ratios are given over the agreeing pairs (and, for reference, over all pairs).
// Besides the time per path, the time per expanded node is printed.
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

// The same search over the cells themselves, as the gridmap search models it: one record per
// cell (its best arrival so far), the turn charge of a step taken from the direction that
// record arrived in. Boost's A* takes the charge from a weight map that reads the search's
// own predecessors.
struct CellStep {
    long weight;         // straight or diagonal
    uint32_t direction;  // (dx + 1) * 3 + (dy + 1)
};
using CellGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, CellStep,
                                                     boost::no_property, uint32_t, uint32_t>;
using CellEdge = boost::graph_traits<CellGraph>::edge_descriptor;

struct LiveCellEdges {
    const bool* stop = nullptr;
    bool operator()(const CellEdge&) const { return !*stop; }
};
using StoppableCells = boost::filtered_graph<CellGraph, LiveCellEdges>;

uint32_t directionBetween(uint32_t from, uint32_t to) {
    const int dx = int(to % kSize) - int(from % kSize), dy = int(to / kSize) - int(from / kSize);
    return static_cast<uint32_t>((dx + 1) * 3 + (dy + 1));
}

struct TurnWeight {
    typedef CellEdge key_type;
    typedef long value_type;
    typedef long reference;
    typedef boost::readable_property_map_tag category;
    const CellGraph* graph;
    const std::vector<uint32_t>* pred;
};

long get(const TurnWeight& w, const CellEdge& e) {
    const uint32_t u = boost::source(e, *w.graph), before = (*w.pred)[u];
    const uint32_t arrival = before == u ? kNoDirection : directionBetween(before, u);
    const CellStep& step = (*w.graph)[e];
    return step.weight + (step.direction != arrival ? gridmap::kTurnCost : 0);
}

struct CellManhattan : boost::astar_heuristic<StoppableCells, long> {
    explicit CellManhattan(uint32_t goalCell) : gx(goalCell % kSize), gy(goalCell / kSize) {}
    long operator()(uint32_t c) const {
        long x = c % kSize, y = c / kSize;
        return (std::labs(x - gx) + std::labs(y - gy)) * gridmap::kHeuristicCost;
    }
    long gx, gy;
};

struct CellLog {
    bool stop = false;
    size_t expanded = 0;
    std::vector<uint32_t>* touched = nullptr;
};

struct CellTargetVisitor : boost::default_astar_visitor {
    CellTargetVisitor(uint32_t cell, CellLog* l) : target(cell), log(l) {}
    void discover_vertex(uint32_t u, const StoppableCells&) const {
        log->touched->push_back(u);
        if (u == target) log->stop = true;
    }
    void examine_vertex(uint32_t, const StoppableCells&) const {
        if (!log->stop) ++log->expanded;
    }
    uint32_t target;
    CellLog* log;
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

using Pair = std::pair<uint32_t, uint32_t>;  // start and target cell indices

// The cost of a path of the gridmap search under the model: each straight stretch between two
// turning points is one direction, entered with a turn charge.
long gridmapCost(const std::vector<gridmap::PathTurn>& turns) {
    long cost = 0;
    for (size_t i = 1; i < turns.size(); ++i) {
        const long dx = std::labs(turns[i].cx - turns[i - 1].cx), dz = std::labs(turns[i].cz - turns[i - 1].cz);
        const long steps = dx > dz ? dx : dz;
        cost += steps * (dx != 0 && dz != 0 ? gridmap::kDiagonalCost : gridmap::kStraightCost) + gridmap::kTurnCost;
    }
    return cost;
}

struct World {
    zvtest::GridMapSpec spec{kSize, kSize};
    gridmap::GridMap map;
    gridmap::GridPathFinder finder;
    Graph graph;
    CellGraph cells;
    std::vector<Pair> pairs;       // every pair
    std::vector<Pair> equalPairs;  // the pairs whose gridmap and Boost cell paths cost the same
    std::vector<long> gridmapCosts, stateCosts, cellCosts;  // by pair: the three searches' paths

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
        std::vector<std::pair<uint32_t, uint32_t>> cellEdges;
        std::vector<CellStep> cellSteps;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (blocked(x, y)) continue;
                const uint32_t cell = static_cast<uint32_t>(y * kSize + x);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        if ((dx == 0 && dy == 0) || blocked(x + dx, y + dy)) continue;
                        const bool diagonal = dx != 0 && dy != 0;
                        if (diagonal && (blocked(x + dx, y) || blocked(x, y + dy))) continue;
                        cellEdges.emplace_back(cell, static_cast<uint32_t>((y + dy) * kSize + x + dx));
                        cellSteps.push_back(CellStep{diagonal ? gridmap::kDiagonalCost : gridmap::kStraightCost,
                                                     static_cast<uint32_t>((dx + 1) * 3 + (dy + 1))});
                    }
                }
            }
        }
        cells = CellGraph(boost::edges_are_sorted, cellEdges.begin(), cellEdges.end(), cellSteps.begin(),
                          static_cast<uint32_t>(kSize * kSize));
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
        comparePaths();
    }

    // Both searches once per pair, their costs kept.
    void comparePaths();
};

// The cost Boost's search finds for a pair (the distance of the state the target was reached
// in); -1 when it is not reached.
long boostCost(const World& w, Pair pair) {
    SearchLog log;
    StoppableGraph g(w.graph, LiveEdges{&log.stop});
    const size_t n = boost::num_vertices(w.graph);
    std::vector<Vertex> pred(n);
    std::vector<long> dist(n), cost(n);
    std::vector<boost::default_color_type> color(n);
    auto index = boost::get(boost::vertex_index, w.graph);
    const Vertex start = pair.first * kDirections + kNoDirection;
    boost::astar_search(g, start, Manhattan(pair.second),
                        boost::visitor(TargetVisitor(pair.second, &log))
                            .weight_map(boost::get(&Step::weight, w.graph))
                            .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                            .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                            .rank_map(boost::make_iterator_property_map(cost.begin(), index))
                            .color_map(boost::make_iterator_property_map(color.begin(), index)));
    return log.stop ? dist[log.reached] : -1;
}

// The search over cells, its maps reset afterwards where it touched them (as the gridmap
// finder clears only what it touched); the cost it reached the target at, or -1.
struct CellSearch {
    std::vector<uint32_t> pred;
    std::vector<long> dist, cost;
    std::vector<boost::default_color_type> color;
    std::vector<uint32_t> touched;

    explicit CellSearch(size_t n)
        : pred(n), dist(n, std::numeric_limits<long>::max()), cost(n, std::numeric_limits<long>::max()),
          color(n, boost::white_color) {
        for (size_t v = 0; v < n; ++v) pred[v] = static_cast<uint32_t>(v);
    }

    long run(const CellGraph& cells, Pair pair, size_t* expanded) {
        const long inf = std::numeric_limits<long>::max();
        CellLog log;
        log.touched = &touched;
        touched.clear();
        touched.push_back(pair.first);
        StoppableCells g(cells, LiveCellEdges{&log.stop});
        auto index = boost::get(boost::vertex_index, cells);
        CellManhattan h(pair.second);
        dist[pair.first] = 0;
        cost[pair.first] = h(pair.first);
        boost::astar_search_no_init(g, pair.first, h, CellTargetVisitor(pair.second, &log),
                                    boost::make_iterator_property_map(pred.begin(), index),
                                    boost::make_iterator_property_map(cost.begin(), index),
                                    boost::make_iterator_property_map(dist.begin(), index), TurnWeight{&cells, &pred},
                                    boost::make_iterator_property_map(color.begin(), index), index,
                                    std::less<long>(), boost::closed_plus<long>(inf), inf, 0L);
        const long reached = log.stop ? dist[pair.second] : -1;
        for (uint32_t v : touched) {
            pred[v] = v;
            dist[v] = cost[v] = inf;
            color[v] = boost::white_color;
        }
        if (expanded) *expanded += log.expanded;
        return reached;
    }
};

void World::comparePaths() {
    std::vector<gridmap::PathTurn> turns;
    CellSearch search(boost::num_vertices(cells));
    for (const Pair& p : pairs) {
        long ours = -1;
        if (finder.search(p.first % kSize, p.first / kSize, p.second % kSize, p.second / kSize, &turns))
            ours = gridmapCost(turns);
        gridmapCosts.push_back(ours);
        stateCosts.push_back(boostCost(*this, p));
        cellCosts.push_back(search.run(cells, p, nullptr));
        if (ours >= 0 && ours == cellCosts.back()) equalPairs.push_back(p);
    }
}

World& world() {
    static World w;
    return w;
}

// The pairs of a benchmark: argument 0 every pair, 1 those whose two paths cost the same.
const std::vector<Pair>& pairsOf(const benchmark::State& state) {
    return state.range(0) ? world().equalPairs : world().pairs;
}

// Skips a benchmark whose pair set is empty; whether it did.
bool noPairs(benchmark::State& state) {
    if (!pairsOf(state).empty()) return false;
    state.SkipWithError("no pairs in this set");
    return true;
}

// Expanded nodes per path of each run (by pair set: 0 all, 1 those of equal cost), for the
// cost per node.
double g_gridmapExpanded[2] = {0, 0}, g_boostExpanded[2] = {0, 0}, g_boostNoInitExpanded[2] = {0, 0};

void BM_GridmapCalculatePath(benchmark::State& state) {
    World& w = world();
    if (noPairs(state)) return;
    const std::vector<Pair>& pairs = pairsOf(state);
    std::vector<gridmap::PathPoint> points;
    size_t i = 0, turns = 0, expanded = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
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
    g_gridmapExpanded[state.range(0)] = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_gridmapExpanded[state.range(0)];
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
    if (noPairs(state)) return;
    const std::vector<Pair>& pairs = pairsOf(state);
    SearchLog log;
    StoppableGraph g(w.graph, LiveEdges{&log.stop});
    size_t n = boost::num_vertices(w.graph);
    std::vector<Vertex> pred(n);
    std::vector<long> dist(n), cost(n);
    std::vector<boost::default_color_type> color(n);
    auto index = boost::get(boost::vertex_index, w.graph);
    size_t i = 0, length = 0, expanded = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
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
    g_boostExpanded[state.range(0)] = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_boostExpanded[state.range(0)];
    state.SetItemsProcessed(state.iterations());
}

void BM_BoostAstarSearchNoInit(benchmark::State& state) {
    World& w = world();
    if (noPairs(state)) return;
    const std::vector<Pair>& pairs = pairsOf(state);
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
        const auto& p = pairs[i++ % pairs.size()];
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
    g_boostNoInitExpanded[state.range(0)] = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_boostNoInitExpanded[state.range(0)];
    state.SetItemsProcessed(state.iterations());
}

double g_cellExpanded[2] = {0, 0};

void BM_BoostCellSearch(benchmark::State& state) {
    if (noPairs(state)) return;
    World& w = world();
    const std::vector<Pair>& pairs = pairsOf(state);
    static CellSearch* search = new CellSearch(boost::num_vertices(w.cells));
    size_t i = 0, expanded = 0;
    long total = 0;
    for (auto _ : state) {
        const long c = search->run(w.cells, pairs[i++ % pairs.size()], &expanded);
        if (c < 0) {
            state.SkipWithError("no path");
            break;
        }
        total += c;
    }
    benchmark::DoNotOptimize(total);
    g_cellExpanded[state.range(0)] = state.iterations() ? double(expanded) / double(state.iterations()) : 0;
    state.counters["expanded_per_path"] = g_cellExpanded[state.range(0)];
    state.SetItemsProcessed(state.iterations());
}

// Argument 0: every pair; 1: the pairs whose gridmap and Boost cell paths cost the same.
BENCHMARK(BM_GridmapCalculatePath)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstarSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstarSearchNoInit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostCellSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Time per expanded node of a run, in nanoseconds; negative when it did not run.
double perNode(const bench::RatioReporter& r, const char* name, double expanded) {
    double t = r.timeOf(name);  // microseconds per path
    return t > 0 && expanded > 0 ? t * 1000.0 / expanded : -1;
}

}  // namespace

// "path costs, gridmap against <search>: n pairs, k equal, m dearer, l cheaper (by a% on
// average, b% at most)".
void printCosts(const char* against, const World& w, const std::vector<long>& theirs) {
    size_t equal = 0, more = 0, less = 0;
    double excess = 0, worst = 0;
    for (size_t i = 0; i < w.pairs.size(); ++i) {
        const long a = w.gridmapCosts[i], b = theirs[i];
        if (a < 0 || b <= 0) continue;
        if (a == b) {
            ++equal;
            continue;
        }
        const double e = double(a - b) / double(b);
        if (a > b) {
            ++more;
        } else {
            ++less;
        }
        excess += e;
        if (e > worst) worst = e;
    }
    std::printf("path costs, gridmap against %s: %zu pairs, %zu equal, %zu dearer, %zu cheaper\n", against,
                w.pairs.size(), equal, more, less);
    if (more + less)
        std::printf("  (where they differ the gridmap's cost %+.1f%% on average, %+.1f%% at most)\n",
                    100.0 * excess / double(more + less), 100.0 * worst);
}

int main(int argc, char** argv) {
    World& w = world();  // built before timing starts
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    printCosts("Boost over cells (the same model)", w, w.cellCosts);
    printCosts("Boost over (cell, direction) states (the cheapest paths)", w, w.stateCosts);
    for (int set : {1, 0}) {
        const std::string arg = set ? "/1" : "/0";
        std::printf("%s:\n", set ? "the pairs of equal cost (gridmap and Boost over cells)" : "every pair");
        reporter.printRatio("  gridmap calculatePath / Boost over cells (time per path)",
                            "BM_GridmapCalculatePath" + arg, "BM_BoostCellSearch" + arg);
        reporter.printRatio("  gridmap calculatePath / Boost over states, astar_search (time per path)",
                            "BM_GridmapCalculatePath" + arg, "BM_BoostAstarSearch" + arg);
        reporter.printRatio("  gridmap calculatePath / Boost over states, no_init (time per path)",
                            "BM_GridmapCalculatePath" + arg, "BM_BoostAstarSearchNoInit" + arg);
        const double ours = perNode(reporter, ("BM_GridmapCalculatePath" + arg).c_str(), g_gridmapExpanded[set]);
        const double overCells = perNode(reporter, ("BM_BoostCellSearch" + arg).c_str(), g_cellExpanded[set]);
        const double overStates =
            perNode(reporter, ("BM_BoostAstarSearchNoInit" + arg).c_str(), g_boostNoInitExpanded[set]);
        std::printf("  expanded nodes per path: gridmap %.0f, Boost over cells %.0f, over states %.0f\n",
                    g_gridmapExpanded[set], g_cellExpanded[set], g_boostNoInitExpanded[set]);
        std::printf("  time per expanded node: gridmap %.1f ns, Boost over cells %.1f ns, over states %.1f ns\n", ours,
                    overCells, overStates);
        if (ours > 0 && overCells > 0)
            std::printf("  %-66s %6.2fx\n", "gridmap / Boost over cells (time per expanded node)", ours / overCells);
    }
    return 0;
}
