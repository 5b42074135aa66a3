#pragma once
// Seed inputs of the fuzz targets, written by the program zv_fuzz_seeds into
// <corpus>/<target>/ from the project's fixture writers (tests/support). Each target
// <name>_fuzz.cpp has a <name>_seeds.cpp with one ZV_FUZZ_SEEDS(<name>) block:
//
//     ZV_FUZZ_SEEDS(package_read) {
//         seeds.add("two-entries", bytes);
//     }
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvfuzz {

class SeedSet {
public:
    void add(const std::string& name, const std::vector<uint8_t>& bytes) { m_seeds.emplace_back(name, bytes); }
    void add(const std::string& name, const std::string& bytes) {
        m_seeds.emplace_back(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds() const { return m_seeds; }
    // A scratch folder the seed writer may use for files it builds on disk.
    std::string workDir;

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_seeds;
};

typedef void (*SeedWriter)(SeedSet& seeds);

struct SeedRegistration {
    SeedRegistration(const char* target, SeedWriter writer);
};

}  // namespace zvfuzz

#define ZV_FUZZ_SEEDS(target)                                                                  \
    static void zvFuzzSeeds_##target(::zvfuzz::SeedSet& seeds);                                \
    static ::zvfuzz::SeedRegistration zvFuzzSeedRegistration_##target(#target, zvFuzzSeeds_##target); \
    static void zvFuzzSeeds_##target(::zvfuzz::SeedSet& seeds)
