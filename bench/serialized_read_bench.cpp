// Serialized-file reading from a 64 MiB chunked package entry: random 4 KiB reads through
// the runtime's LZ4 block cacher (ten decoded chunks cached), against decoding the chunks each
// read needs directly with no cache, in the same run. A second pair reads 4 KiB pieces in
// file order, where the cache keeps each chunk for the 32 reads that fall in it.
// Prints both ratios after the runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchPackages.h"
#include "BenchRatio.h"
#include "platform/android/AndroidLog.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/runtime/LZ4BlockFileCacherRead.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "support/TestFiles.h"

namespace {

constexpr std::size_t kEntrySize = 64u << 20;
constexpr std::size_t kReadSize = 4096;
// The package's chunks must have this size: the direct loop divides offsets by it and aborts on a
// chunk of another length. The entry holds 64 MiB / 128 KiB = 512 whole chunks, so even the last
// one decodes to the full size.
constexpr std::size_t kChunk = 0x20000;

struct Fixture {
    testfiles::TempDir dir{"zv_serialized_bench"};
    std::string root = dir.pathWithSlash();
    VfsSearchPathTable table;
};
Fixture* g_fx = nullptr;

// Text-like bytes that LZ4 packs to about a third, as game data often does.
std::vector<unsigned char> entryBytes() {
    static const char* const words[] = {"vertex ", "normal ", "uv0 ", "bone\n", "0.25 ", "-1.5 ", "mesh ", "id42 "};
    std::vector<unsigned char> b(kEntrySize);
    // The fixed seed gives the same entry bytes on every run.
    uint32_t x = 12345;
    for (std::size_t i = 0; i < b.size();) {
        x = x * 1103515245u + 12345u;
        const char* w = words[(x >> 16) % 8];
        for (const char* p = w; *p && i < b.size(); ++p) b[i++] = static_cast<unsigned char>(*p);
        // About one word in sixteen is followed by an arbitrary byte, which breaks up the repeats.
        // Both writes check the end of the buffer, so the last word may be cut short.
        if (((x >> 8) & 15) == 0 && i < b.size()) b[i++] = static_cast<unsigned char>(x >> 24);
    }
    return b;
}

void buildFixture() {
    g_fx = new Fixture();
    const std::string pak = g_fx->root + "big.pak";
    bench::writePackage(pak, {{"sharedassets0.assets", entryBytes()}}, zp::EntryCodec::Lz4Chunked);
    vfsInit(&g_fx->table);
    if (vfsMount(&g_fx->table, pak.c_str(), true, "", false, false) != 1) std::abort();
}

void destroyFixture() {
    // The packages are closed first because the table they are mounted in is a member of the
    // fixture.
    bench::closeMountedPackages(&g_fx->table);
    delete g_fx;
}

VfsReadStream openEntry() {
    VfsReadStream s;
    if (!vfsOpenStream(&g_fx->table, "sharedassets0.assets", &s) || s.kind != kVfsStreamEntryChunks) std::abort();
    return s;
}

// The same read positions for both roads.
struct Positions {
    explicit Positions(bool random) : random_(random) {}
    std::size_t next() {
        if (!random_) {
            std::size_t p = at_;
            // The modulus is 16,383 * 4096, so the position after 67,100,672 is 0 again and no
            // read runs past the entry's end.
            at_ = (at_ + kReadSize) % (kEntrySize - kReadSize);
            return p;
        }
        // The shift drops the low bits, which repeat quickly in a generator of this kind. Offsets
        // are not aligned to 4 KiB, so a read can cross into a second chunk. The seed is fixed, so
        // both roads walk the same sequence from its start.
        x_ = x_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((x_ >> 20) % (kEntrySize - kReadSize));
    }
    bool random_;
    uint64_t x_ = 99;
    std::size_t at_ = 0;
};

void readThroughCacher(benchmark::State& state, bool random) {
    VfsReadStream s = openEntry();
    // Built once, before timing, so chunks kept by one iteration can serve the next.
    LZ4BlockFileCacherRead reader("sharedassets0.assets", s, chunkedCacheSize(kEntrySize, 4));
    Positions pos(random);
    std::vector<unsigned char> out(kReadSize);
    for (auto _ : state) {
        if (reader.DirectRead(out.data(), pos.next(), kReadSize) != int64_t(kReadSize)) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadSize));
    // In file order this should come near 1/32, one decode for 32 reads. Random reads should stay
    // near 1, since ten cached chunks out of 512 are rarely the ones needed.
    state.counters["chunks_decoded_per_read"] = double(reader.GetBlockReadCount()) / double(state.iterations());
}

// Baseline: decode every chunk the read covers, keep nothing.
void readDecodingDirectly(benchmark::State& state, bool random) {
    VfsReadStream s = openEntry();
    Positions pos(random);
    std::vector<unsigned char> chunk(kChunk), out(kReadSize);
    for (auto _ : state) {
        const std::size_t at = pos.next();
        std::size_t done = 0;
        while (done < kReadSize) {
            // For a read at 131,000 the first pass takes chunk 0 from offset 131,000 and copies 72
            // bytes. The second takes chunk 1 from offset 0 and copies the other 4024.
            const std::size_t p = at + done, c = p / kChunk, in = p % kChunk;
            if (vfsStreamReadBlock(&s, uint32_t(c), chunk.data(), int(kChunk)) != int(kChunk)) std::abort();
            const std::size_t n = std::min(kChunk - in, kReadSize - done);
            std::memcpy(out.data() + done, chunk.data() + in, n);
            done += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    vfsCloseStream(&s);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadSize));
}

void BM_Random4KThroughBlockCacher(benchmark::State& state) { readThroughCacher(state, true); }
void BM_Random4KDecodingChunksDirectly(benchmark::State& state) { readDecodingDirectly(state, true); }
void BM_InOrder4KThroughBlockCacher(benchmark::State& state) { readThroughCacher(state, false); }
void BM_InOrder4KDecodingChunksDirectly(benchmark::State& state) { readDecodingDirectly(state, false); }
BENCHMARK(BM_Random4KThroughBlockCacher);
BENCHMARK(BM_Random4KDecodingChunksDirectly);
BENCHMARK(BM_InOrder4KThroughBlockCacher);
BENCHMARK(BM_InOrder4KDecodingChunksDirectly);

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    // The benchmarks open the entry through g_fx, so the fixture has to exist before they run.
    buildFixture();
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    // The results are looked up by these strings, so they must follow the benchmark functions'
    // names. A ratio below 1 means the cacher is faster.
    r.printRatio("random 4 KiB reads: block cacher / decoding chunks directly", "BM_Random4KThroughBlockCacher",
                 "BM_Random4KDecodingChunksDirectly");
    r.printRatio("in-order 4 KiB reads: block cacher / decoding chunks directly", "BM_InOrder4KThroughBlockCacher",
                 "BM_InOrder4KDecodingChunksDirectly");
    destroyFixture();
    benchmark::Shutdown();
    return 0;
}
