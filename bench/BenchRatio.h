#pragma once
// Shared by the benchmark programs: a console reporter that remembers each benchmark's time
// per iteration, so a program can print how its measured road compares with the baseline it
// ran in the same process. With repetitions it keeps the fastest one by default (on a shared
// machine the slower runs measure the neighbours), or the median of their processor times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Statistic { Fastest, Median };

    explicit RatioReporter(Statistic statistic = Statistic::Fastest)
        : ConsoleReporter(OO_None), statistic_(statistic) {}  // plain text: the output goes to logs

    // Fastest: times under the benchmark's whole name (repetitions and time type included).
    // Median: under its registered name (and its arguments, "name/10000"), from the
    // repetitions or their "median" aggregate (when only aggregates are displayed), in
    // processor time: on a loaded machine the time the process waits for a processor is
    // the neighbours' (single-threaded benchmarks only).
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (statistic_ == Statistic::Fastest && r.run_type == Run::RT_Iteration) {
                const std::string name = r.benchmark_name();
                auto it = times_.find(name);
                const double t = r.GetAdjustedRealTime();
                if (it == times_.end() || t < it->second) times_[name] = t;
            } else if (statistic_ == Statistic::Median) {
                const std::string name =
                    r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                if (r.run_type == Run::RT_Iteration) {
                    std::vector<double>& samples = samples_[name];
                    samples.push_back(r.GetAdjustedCPUTime());
                    std::vector<double> sorted = samples;
                    std::sort(sorted.begin(), sorted.end());
                    times_[name] = sorted[sorted.size() / 2];
                } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                    times_[name] = r.GetAdjustedCPUTime();
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration of one benchmark in its time unit (default ns); negative when it did not run.
    double timeOf(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? -1 : it->second;
    }

    // Time of `ours` divided by the time of `base` (below 1: faster than the baseline);
    // negative when either did not run.
    double ratio(const std::string& ours, const std::string& base) const {
        auto a = times_.find(ours), b = times_.find(base);
        if (a == times_.end() || b == times_.end() || b->second <= 0) return -1;
        return a->second / b->second;
    }

    // One line "<what>  <ratio>x"; nothing when either benchmark did not run.
    void printRatio(const char* what, const std::string& ours, const std::string& base) const {
        double r = ratio(ours, base);
        if (r >= 0) std::printf("%-60s %6.2fx\n", what, r);
    }

private:
    Statistic statistic_;
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> times_;
};

// "--iterations=N" runs every benchmark exactly N times, so an instruction counter (such as
// callgrind) sees the same work in every run. Takes the flag out of the arguments and gives
// N, or 0 when it is not there.
inline int fixedIterations(int* argc, char** argv) {
    int n = 0;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--iterations=", 13) != 0) continue;
        n = std::atoi(argv[i] + 13);
        for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
        --*argc;
        break;
    }
    return n;
}

// Takes `flag` out of the arguments; whether it was there.
inline bool takeFlag(int* argc, char** argv, const char* flag) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) continue;
        for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
        --*argc;
        return true;
    }
    return false;
}

// The arguments with "--benchmark_enable_random_interleaving=true" added unless they set it:
// the repetitions of every benchmark then run in random order among the others', so a
// neighbour's burst of work spreads over all of them instead of falling on one.
inline std::vector<char*> withRandomInterleaving(int argc, char** argv) {
    static char flag[] = "--benchmark_enable_random_interleaving=true";
    const size_t name = std::strlen("--benchmark_enable_random_interleaving");
    std::vector<char*> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, name) == 0) return args;
    args.insert(args.begin() + 1, flag);
    return args;
}

// Runs the registered benchmarks with the reporter; returns false on bad arguments.
inline bool runWithRatios(int* argc, char** argv, RatioReporter* reporter) {
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(reporter);
    std::printf("\ntime ratios (ours / baseline, same run):\n");
    return true;
}

}  // namespace bench
