// The rich label's markup parser over 1 MB texts, against a scan of the same text that only
// finds (and records) every '<' and '>'. Texts: nested tags that never close ("<a>" over and
// over, and tags with attributes and words between), where a parser that retries failed
// tags takes exponential time, and closed chat-like markup. Each benchmark runs nine
// repetitions; the median is printed as time per KB and as the ratio to the scan.
// Target for the unclosed texts: at most 5x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "ui/richlabel/UiMiniHtmlParser.h"

namespace {

const std::size_t kTextBytes = 1 << 20;

std::string filled(const std::string& piece) {
    std::string out;
    out.reserve(kTextBytes + piece.size());
    while (out.size() < kTextBytes) out += piece;
    out.resize(kTextBytes);
    return out;
}

struct Texts {
    std::map<std::string, std::string> byName{
        {"unclosed", filled("<a>")},
        {"unclosed_attrs", filled("<f c='1'><u>word ")},
        {"chat", filled("<f color='#FF8000'>Ann</f>: hi <a href='item:12'><u>sword</u></a><br>")},
    };
};

const Texts& texts() {
    static const Texts* t = new Texts();
    return *t;
}

void BM_Parse(benchmark::State& state, const std::string& name) {
    const std::string& text = texts().byName.at(name);
    UiMiniHtmlParser parser;
    std::size_t segments = 0;
    for (auto _ : state) {
        segments = parser.Parse(text.c_str()).size();
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The least any tokenizer does: look at every byte once and note where each '<' and '>' is.
void BM_Scan(benchmark::State& state, const std::string& name) {
    const std::string& text = texts().byName.at(name);
    std::vector<uint32_t> found;
    found.reserve(text.size());
    for (auto _ : state) {
        found.clear();
        const char* p = text.data();
        const std::size_t n = text.size();
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] == '<' || p[i] == '>') found.push_back(static_cast<uint32_t>(i));
        benchmark::DoNotOptimize(found.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Keeps the median of each benchmark's repetitions (the machine is shared: single runs
// wander), in nanoseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    const char* const names[] = {"unclosed", "unclosed_attrs", "chat"};
    for (const char* name : names) {
        const std::string n = name;
        benchmark::RegisterBenchmark(("BM_Parse/" + n).c_str(), [n](benchmark::State& s) { BM_Parse(s, n); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_Scan/" + n).c_str(), [n](benchmark::State& s) { BM_Scan(s, n); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmedian time per KB, markup parse against the '<' and '>' scan of the same 1 MB text:\n");
    for (const char* name : names) {
        const auto parse = reporter.medians.find(std::string("BM_Parse/") + name);
        const auto scan = reporter.medians.find(std::string("BM_Scan/") + name);
        if (parse == reporter.medians.end() || scan == reporter.medians.end() || scan->second <= 0) continue;
        const double kb = kTextBytes / 1024.0;
        std::printf("  %-16s parse %8.1f ns/KB   scan %8.1f ns/KB   %6.2fx%s\n", name, parse->second * 1000 / kb,
                    scan->second * 1000 / kb, parse->second / scan->second,
                    std::string(name).rfind("unclosed", 0) == 0 ? "   (target at most 5x)" : "");
    }
    return 0;
}
