// zv_fuzz_seeds <corpus folder> [target...]: writes the seeds of every registered target (or
// of the ones named) into <corpus folder>/<target>/. Seeds already there are rewritten;
// inputs a fuzzing run added beside them stay.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "FuzzSeeds.h"
#include "FuzzSupport.h"

namespace zvfuzz {

namespace {
// Registrations run while static objects of other source files are constructed, in no fixed order
// between files. A local static is built on first use, so the map exists for whichever comes
// first.
std::map<std::string, SeedWriter>& registry() {
    static std::map<std::string, SeedWriter> writers;
    return writers;
}
}  // namespace

// Registering the same target name twice keeps the later writer.
SeedRegistration::SeedRegistration(const char* target, SeedWriter writer) { registry()[target] = writer; }

}  // namespace zvfuzz

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_fuzz_seeds <corpus folder> [target...]\n");
        return 2;
    }
    zvfuzz::init();
    std::map<std::string, zvfuzz::SeedWriter> chosen;
    for (int i = 2; i < argc; ++i) {
        // All names are looked up before the first seed is written, so a misspelt one ends the run
        // with nothing changed.
        auto it = zvfuzz::registry().find(argv[i]);
        if (it == zvfuzz::registry().end()) {
            std::fprintf(stderr, "zv_fuzz_seeds: no seeds for %s\n", argv[i]);
            return 1;
        }
        // A name given twice is inserted once and written once.
        chosen.insert(*it);
    }
    if (argc == 2) chosen = zvfuzz::registry();
    int failures = 0;
    for (const auto& target : chosen) {
        const std::string dir = std::string(argv[1]) + "/" + target.first;
        std::error_code ec;
        // The overload with an error code does not throw, so one bad folder does not end the run
        // for the other targets.
        std::filesystem::create_directories(dir, ec);
        zvfuzz::SeedSet set;
        set.workDir = zvfuzz::scratchFile(target.first + "/");
        std::filesystem::create_directories(set.workDir, ec);
        target.second(set);
        for (const auto& seed : set.seeds())
            if (!zvfuzz::writeFile(dir + "/seed-" + seed.first, seed.second)) ++failures;
        // An empty set counts as a failure, but the loop still goes on.
        if (set.seeds().empty()) {
            std::fprintf(stderr, "zv_fuzz_seeds: %s wrote no seeds\n", target.first.c_str());
            ++failures;
        }
        std::printf("%-20s %zu seeds\n", target.first.c_str(), set.seeds().size());
    }
    return failures ? 1 : 0;
}
