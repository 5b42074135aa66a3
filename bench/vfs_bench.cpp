// Virtual file system speed:
//  1. lookups through a table of 32 mounted slots (16 packages, 8 plain and 8 keyed
//     directories), against opening each file directly where it lives;
//  2. whole-file reads of small files through the VFS: from a package, against reading the
//     same bytes with fread from one file kept open (the package is one file kept open too);
//     from a plain directory, against opening, reading and closing each file where it lies,
//     as the VFS must.
// Prints both ratios after the runs.
#include <benchmark/benchmark.h>

#include "BenchPackages.h"
#include "BenchRatio.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "base/FileNameHash.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/vfs/Vfs.h"
#include "support/TestFiles.h"

namespace {

constexpr int kPackages = 16;
constexpr int kPlainDirs = 8;
constexpr int kKeyedDirs = 8;
constexpr int kFilesPerSlot = 200;
constexpr int kSmallFiles = 512;

struct Fixture {
    testfiles::TempDir dir{"zv_vfs_bench"};
    std::string root = dir.pathWithSlash();
    VfsSearchPathTable lookupTable;
    VfsSearchPathTable packageReadTable;
    VfsSearchPathTable dirReadTable;
    // Lookup names with where each lives (a package, or a path on disk).
    struct Target {
        std::string name;
        zp::Package* package;
        std::string path;
    };
    std::vector<Target> targets;
    std::vector<std::string> smallNames;
    std::vector<std::string> smallPaths;  // each small file where the directory slot has it
    std::vector<std::pair<long, size_t>> smallRanges;  // in the one concatenated file
    std::string concatenated;
};

Fixture* g_fx = nullptr;

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!testfiles::writeFileBytes(path, bytes)) std::abort();
}

std::vector<unsigned char> someBytes(size_t n, unsigned seed) {
    std::vector<unsigned char> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 31 + seed * 7) ^ (i >> 3));
    return b;
}

std::string keyedPath(const std::string& dir, const std::string& name, uint32_t key) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", hashFileName(name.c_str()) ^ key);
    return dir + std::string(hex).substr(0, 2) + "/" + hex;
}

void buildFixture() {
    g_fx = new Fixture();
    Fixture& fx = *g_fx;
    vfsInit(&fx.lookupTable);
    vfsInit(&fx.packageReadTable);
    vfsInit(&fx.dirReadTable);

    // 32 slots in the order they are mounted, packages and directories interleaved.
    int slot = 0;
    for (int i = 0; i < kPackages + kPlainDirs + kKeyedDirs; ++i, ++slot) {
        bench::PackageFiles files;
        for (int f = 0; f < kFilesPerSlot; ++f) {
            std::string name = "slot" + std::to_string(slot) + "/file" + std::to_string(f) + ".dat";
            files.emplace_back(name, someBytes(64, static_cast<unsigned>(f)));
        }
        if (i % 2 == 0) {  // a package
            std::string pak = fx.root + "p" + std::to_string(slot) + ".pak";
            bench::writePackage(pak, files, zp::EntryCodec::Lz4Block);
            vfsMount(&fx.lookupTable, pak.c_str(), true, "", false, false);
            zp::Package* p = fx.lookupTable.slots[fx.lookupTable.frontCount.load() - 1].package;
            for (auto& f : files) fx.targets.push_back({f.first, p, ""});
        } else {
            bool keyed = (i / 2) % 2 == 1;
            std::string dir = fx.root + "d" + std::to_string(slot) + "/";
            std::string key = "key" + std::to_string(slot);
            uint32_t k = hashFileName(key.c_str());
            for (auto& f : files) {
                std::string path = keyed ? keyedPath(dir, f.first, k) : dir + f.first;
                writeFile(path, f.second);  // content left plain: lookups do not read it
                fx.targets.push_back({f.first, nullptr, path});
            }
            vfsMount(&fx.lookupTable, dir.c_str(), true, keyed ? key.c_str() : "", false, false);
        }
    }

    // Small files for the whole-file reads: one package, one directory, one concatenated file.
    bench::PackageFiles small;
    std::vector<unsigned char> all;
    for (int i = 0; i < kSmallFiles; ++i) {
        std::string name = "small/s" + std::to_string(i) + ".txt";
        std::vector<unsigned char> b = someBytes(512 + static_cast<size_t>(i % 7) * 512, static_cast<unsigned>(i));
        fx.smallNames.push_back(name);
        fx.smallRanges.emplace_back(static_cast<long>(all.size()), b.size());
        all.insert(all.end(), b.begin(), b.end());
        fx.smallPaths.push_back(fx.root + "smalldir/" + name);
        writeFile(fx.smallPaths.back(), b);
        small.emplace_back(name, b);
    }
    std::string pak = fx.root + "small.pak";
    bench::writePackage(pak, small, zp::EntryCodec::Plain);
    vfsMount(&fx.packageReadTable, pak.c_str(), true, "", false, false);
    vfsMount(&fx.dirReadTable, (fx.root + "smalldir/").c_str(), true, "", false, false);
    fx.concatenated = fx.root + "all.bin";
    writeFile(fx.concatenated, all);
}

void destroyFixture() {
    for (VfsSearchPathTable* t : {&g_fx->lookupTable, &g_fx->packageReadTable, &g_fx->dirReadTable})
        bench::closeMountedPackages(t);
    delete g_fx;
}

// ---- lookups ------------------------------------------------------------------------

void BM_VfsLookup32Slots(benchmark::State& state) {
    const auto& targets = g_fx->targets;
    size_t i = 0;
    for (auto _ : state) {
        const auto& t = targets[(i++ * 7919) % targets.size()];
        VfsReadStream s = vfsLocateFile(&g_fx->lookupTable, t.name.c_str());
        benchmark::DoNotOptimize(s.handle);
        vfsCloseStream(&s);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_VfsLookup32Slots);

// Baseline: open the same file where it is known to live (its package's entry, or its path).
void BM_DirectOpenWhereItLives(benchmark::State& state) {
    const auto& targets = g_fx->targets;
    size_t i = 0;
    for (auto _ : state) {
        const auto& t = targets[(i++ * 7919) % targets.size()];
        if (t.package) {
            benchmark::DoNotOptimize(t.package->hasFile(t.name.c_str()));
        } else {
            FILE* f = std::fopen(t.path.c_str(), "rb");
            struct stat st;
            benchmark::DoNotOptimize(fstat(fileno(f), &st));
            std::fclose(f);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DirectOpenWhereItLives);

// ---- whole-file reads of small files ------------------------------------------------

void readSmallThrough(benchmark::State& state, VfsSearchPathTable* table) {
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        size_t size = 0;
        unsigned char* data = vfsReadFileData(table, g_fx->smallNames[i++ % kSmallFiles].c_str(), &size, false);
        benchmark::DoNotOptimize(data);
        bytes += size;
        std::free(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
void BM_VfsReadSmallFromPackage(benchmark::State& state) { readSmallThrough(state, &g_fx->packageReadTable); }
void BM_VfsReadSmallFromDirectory(benchmark::State& state) { readSmallThrough(state, &g_fx->dirReadTable); }
BENCHMARK(BM_VfsReadSmallFromPackage);
BENCHMARK(BM_VfsReadSmallFromDirectory);

// Baseline: the same bytes, each file's range read with fread into a new buffer, from one
// file kept open.
void BM_FreadSmallFromOneFile(benchmark::State& state) {
    FILE* f = std::fopen(g_fx->concatenated.c_str(), "rb");
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const auto& r = g_fx->smallRanges[i++ % kSmallFiles];
        unsigned char* data = static_cast<unsigned char*>(std::malloc(r.second));
        std::fseek(f, r.first, SEEK_SET);
        bytes += std::fread(data, 1, r.second, f);
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
    std::fclose(f);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FreadSmallFromOneFile);

// Baseline of the directory reads: each file opened, measured, read into a new buffer and
// closed, by its known path.
void BM_FopenReadCloseEachFile(benchmark::State& state) {
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(g_fx->smallPaths[i++ % kSmallFiles].c_str(), "rb");
        struct stat st;
        if (!f || fstat(fileno(f), &st) != 0) std::abort();
        unsigned char* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(st.st_size) + 1));
        bytes += std::fread(data, 1, static_cast<size_t>(st.st_size), f);
        std::fclose(f);
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FopenReadCloseEachFile);

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    buildFixture();
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    if (r.timeOf("BM_VfsLookup32Slots") > 0)
        std::printf("%-60s %8.0f\n", "lookups per second through 32 slots", 1e9 / r.timeOf("BM_VfsLookup32Slots"));
    r.printRatio("lookup through 32 slots / direct open where it lives", "BM_VfsLookup32Slots",
                 "BM_DirectOpenWhereItLives");
    r.printRatio("small read from a package / fread from one file", "BM_VfsReadSmallFromPackage",
                 "BM_FreadSmallFromOneFile");
    r.printRatio("small read from a directory / fopen, fread, fclose of each file", "BM_VfsReadSmallFromDirectory",
                 "BM_FopenReadCloseEachFile");
    destroyFixture();
    benchmark::Shutdown();
    return 0;
}
