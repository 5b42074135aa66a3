// Throughput of the file-name hash and of the MD5 digest. Each is measured beside a baseline
// on the same input in the same run: the hash beside the standard library's string hash, our
// MD5 beside OpenSSL's (through EVP) on the same buffer. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include <openssl/evp.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileNameHash.h"
#include "storage/Md5.h"

namespace {

// Names shaped like the ones the system hashes: resource paths of 10 to 60 characters.
const std::vector<std::string>& names() {
    // Built once, on the first call, from a fixed seed, so both hash benchmarks read the same 4096
    // strings in every run. They call this before their timing loops, which keeps the construction
    // out of the measured time.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        std::mt19937 rng(42);
        const char* dirs[] = {"ui/layout/", "textures/", "scripts/game/", "effects/particle/", ""};
        const char* exts[] = {".xml", ".png", ".lua", ".zsprite", ".pak"};
        for (int i = 0; i < 4096; ++i) {
            std::string s = dirs[rng() % 5];
            int len = 4 + static_cast<int>(rng() % 40);
            // The alphabet holds 26 + 1 + 10 + 6 = 43 characters, so the index runs from 0 to 42
            // and never picks the literal's terminating zero. A change to the alphabet needs the
            // same change to the modulus.
            for (int j = 0; j < len; ++j) s.push_back(static_cast<char>("abcdefghijklmnopqrstuvwxyz_0123456789ABCDEF"[rng() % 43]));
            s += exts[rng() % 5];
            v.push_back(s);
        }
        return v;
    }();
    return list;
}

int64_t totalNameBytes() {
    int64_t n = 0;
    for (const std::string& s : names()) n += static_cast<int64_t>(s.size());
    return n;
}

void BM_HashFileName(benchmark::State& state) {
    const auto& list = names();
    // One iteration hashes the whole list, hence the item count of iterations times list size
    // below.
    for (auto _ : state)
        for (const std::string& s : list) benchmark::DoNotOptimize(hashFileName(s.c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
    state.SetBytesProcessed(state.iterations() * totalNameBytes());
}
BENCHMARK(BM_HashFileName);

void BM_StdStringHash(benchmark::State& state) {
    const auto& list = names();
    std::hash<std::string_view> h;
    // The view is made from the bare pointer, so its length is found by scanning for the
    // terminator within the timed loop. hashFileName is handed only a pointer as well, so neither
    // side is given the length.
    for (auto _ : state)
        for (const std::string& s : list) benchmark::DoNotOptimize(h(std::string_view(s.c_str())));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
    state.SetBytesProcessed(state.iterations() * totalNameBytes());
}
BENCHMARK(BM_StdStringHash);

// Fills a buffer on the first request for its size and returns the same one afterwards, so both
// MD5 benchmarks digest identical bytes. References stay valid when other sizes are added, because
// std::map does not move its elements.
const std::vector<unsigned char>& buffer(std::size_t size) {
    static std::map<std::size_t, std::vector<unsigned char>> buffers;
    auto& b = buffers[size];
    if (b.empty()) {
        std::mt19937 rng(7);
        b.resize(size);
        for (auto& c : b) c = static_cast<unsigned char>(rng());
    }
    return b;
}

void BM_Md5(benchmark::State& state) {
    const auto& b = buffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[16];
    for (auto _ : state) {
        MD5_buffer(digest, b.data(), b.size());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The argument becomes part of the benchmark's name: 1 << 20 gives BM_Md5/1048576, the string main
// looks up. Sizes and names have to change together.
BENCHMARK(BM_Md5)->Arg(1024)->Arg(1 << 20);

void BM_Md5OpenSslEvp(benchmark::State& state) {
    const auto& b = buffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD* md = EVP_md5();
    for (auto _ : state) {
        // EVP_Digest returns 0 on failure. SkipWithError does not leave the loop by itself, so the
        // break is needed.
        if (!EVP_Digest(b.data(), b.size(), digest, &len, md, nullptr)) {
            state.SkipWithError("EVP_Digest failed");
            break;
        }
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5OpenSslEvp)->Arg(1024)->Arg(1 << 20);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter r;
    // The run has to come first, since the ratios below are read from the times the reporter
    // gathered.
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    r.printRatio("hashFileName / std::hash", "BM_HashFileName", "BM_StdStringHash");
    r.printRatio("MD5 / OpenSSL EVP MD5, 1 KiB", "BM_Md5/1024", "BM_Md5OpenSslEvp/1024");
    r.printRatio("MD5 / OpenSSL EVP MD5, 1 MiB", "BM_Md5/1048576", "BM_Md5OpenSslEvp/1048576");
    benchmark::Shutdown();
    return 0;
}
