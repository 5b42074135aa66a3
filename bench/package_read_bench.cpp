// Reading every entry of an archive of LZ4-chunked files, beside the baseline of decoding
// the very same chunks straight from memory with LZ4_decompress_safe into a reused buffer.
// The archive read adds the lookup, the file read, the checks and the result buffer; the
// ratio of the two is printed at the end (target: within 1.2x).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"
#include "support/TestFiles.h"

namespace {

// The scratch buffer of the raw decode bounds this count: sizes grow by 0x5000 an entry from
// 0x100000, so the last of 24 is 1,519,616 bytes, and beyond 52 files an entry would outgrow its
// 0x200000 bytes.
constexpr int kFiles = 24;

// Text-like content that LZ4 stores at roughly a third of its size.
std::vector<unsigned char> content(uint32_t seed, size_t size) {
    // The table must keep 16 words, since the draw below takes the index modulo 16.
    static const char* words[] = {"local ", "function ", "end\n", "return ", "self.", "value", " = ", "0.5, ",
                                  "sprite_", "layout", "{", "}", "if ", "then\n", "nil", "true"};
    // Seeded by the entry's index, so each run packs the same content.
    std::mt19937 rng(seed);
    std::vector<unsigned char> out;
    out.reserve(size);
    while (out.size() < size) {
        const char* w = words[rng() % 16];
        // A word is cut short when the size is reached, so the result is exactly size bytes long.
        for (const char* p = w; *p && out.size() < size; ++p) out.push_back(static_cast<unsigned char>(*p));
        // About one word in eight is followed by a random letter, which breaks up the repeats LZ4
        // would otherwise match.
        if (rng() % 8 == 0 && out.size() < size) out.push_back(static_cast<unsigned char>('a' + rng() % 26));
    }
    return out;
}

// Member order matters: path is built from dir, and the destructor body closes the package before
// dir is destroyed.
struct Fixture {
    testfiles::TempDir dir{"zv_pkgbench"};
    std::string path = dir / "bench.pak";
    zp::IPackage* package = nullptr;
    std::vector<std::string> names;
    std::vector<std::vector<unsigned char>> stored;  // the packed bytes of each entry
    std::vector<uint32_t> unpacked;
    int64_t totalBytes = 0;

    Fixture() {
        zp::IPackage* p = zp::createPackage(path.c_str(), zp::kDefaultChunkSizeField, 0);
        for (int i = 0; i < kFiles; ++i) {
            size_t size = 0x100000 + size_t(i) * 0x5000;  // 8 to 9 chunks each
            std::vector<unsigned char> data = content(uint32_t(i), size), packed;
            uint32_t flags = 0;
            zp::encodeEntryData(data.data(), uint32_t(size), zp::EntryCodec::Lz4Chunked, &packed, &flags);
            std::string name = "assets/file" + std::to_string(i) + ".bytes";
            static_cast<zp::Package*>(p)->addPackedFile(name.c_str(), 0, packed.data(), uint32_t(size), flags,
                                                        uint32_t(packed.size()), 0, false);
            names.push_back(name);
            // The same packed bytes go into the archive and into memory, so both benchmarks decode
            // identical chunks.
            stored.push_back(packed);
            unpacked.push_back(uint32_t(size));
            // Counts unpacked bytes, 30,818,304 over the 24 entries, so both benchmarks report
            // throughput of decoded data.
            totalBytes += int64_t(size);
        }
        zp::closePackage(p);
        package = zp::openPackage(path.c_str(), zp::kOpenReadOnly);
        if (!package) std::abort();
    }
    ~Fixture() { zp::closePackage(package); }
};

// Built on the first call, which each benchmark makes before its timed loop, and then shared by
// both.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PackageReadAll(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (const std::string& name : f.names) {
            uint32_t size = 0;
            unsigned char* data = f.package->readFileData(name.c_str(), &size, nullptr, false);
            if (!data) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(data);
            // The caller owns the returned buffer; freeing it inside the loop makes its release
            // part of the measured time.
            std::free(data);
        }
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}
BENCHMARK(BM_PackageReadAll);

void BM_RawLz4DecodeAll(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char> out(0x200000);
    for (auto _ : state) {
        for (size_t e = 0; e < f.stored.size(); ++e) {
            const std::vector<unsigned char>& s = f.stored[e];
            // An entry ends with its offset table followed by the table's length. With 8 chunks
            // the count is 9, so the table starts 4 + 36 = 40 bytes before the end.
            uint32_t count = zp::loadLE32(s.data() + s.size() - 4);  // n + 1 offsets
            const unsigned char* table = s.data() + s.size() - 4 - size_t(count) * 4;
            uint32_t left = f.unpacked[e];
            char* dst = out.data();
            // Neighbouring offsets bound one chunk, so 9 offsets give 8 passes.
            for (uint32_t i = 0; i + 1 < count; ++i) {
                uint32_t a = zp::loadLE32(table + 4 * i), b = zp::loadLE32(table + 4 * i + 4);
                // Every chunk but the last unpacks to the full chunk size; the last gives whatever
                // is left.
                int want = int(left < zp::kLz4ChunkBytes ? left : zp::kLz4ChunkBytes);
                int got = LZ4_decompress_safe(reinterpret_cast<const char*>(s.data() + a), dst, int(b - a), want);
                // LZ4 returns a negative number for malformed input, so this one comparison
                // catches both errors and short output.
                if (got != want) {
                    state.SkipWithError("decode failed");
                    return;
                }
                dst += got;
                left -= uint32_t(got);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}
BENCHMARK(BM_RawLz4DecodeAll);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    // The two names must match the registered benchmark functions, as the times are looked up by
    // name.
    r.printRatio("archive read / raw LZ4 decoding of the same chunks (target 1.2)", "BM_PackageReadAll",
                 "BM_RawLz4DecodeAll");
    benchmark::Shutdown();
    return 0;
}
