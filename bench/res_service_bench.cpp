// What the resource service is for: a game's frames go on while files load. Both runs load the
// same batch of small files as frames of a game that has 50 us of its own work each frame:
//  - through the service: each frame does its work while the loader thread reads, then the
//    service's update hands over what is done (at most 6 a frame, its cap);
//  - the baseline: each frame reads its 6 files synchronously through the virtual file system,
//    then does the same work.
// Printed at the end: the time ratio of the two batches, and the frames each needed.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "storage/res/ResService.h"
#include "storage/vfs/Vfs.h"
#include "support/TestFiles.h"

namespace {

const int kFiles = 256;
const std::size_t kFileSize = 2048;

// The files live in a folder under /tmp for the run, mounted in the 2D search table.
struct Files {
    testfiles::TempDir folder{"zv_res_bench"};
    std::string dir = folder.path();
    std::vector<std::string> names;
    std::vector<unsigned> hashes;
    bool mounted = false;
    Files() {
        android::setLogEcho(false);
        std::string bytes(kFileSize, 'x');
        for (int i = 0; i < kFiles; ++i) {
            std::string name = "small/file_" + std::to_string(i) + ".bin";
            bytes[0] = static_cast<char>(i);
            if (!testfiles::writeFileText(folder / name, bytes)) return;
            names.push_back(name);
            hashes.push_back(hashFileName(name.c_str()));
        }
        mounted = vfsMount(&vfsTable2D, (dir + "/").c_str(), true, "", false, false) == 1;
    }
};

Files& files() {
    static Files f;
    return f;
}

constexpr auto kFrameWork = std::chrono::microseconds(50);

// The game's own work in a frame: the processor kept busy for kFrameWork.
void frameWork() {
    const auto end = std::chrono::steady_clock::now() + kFrameWork;
    unsigned x = 1;
    while (std::chrono::steady_clock::now() < end) x = x * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(x);
}

double g_syncFramesPerBatch = 0;

void BM_SyncReadsInFrames(benchmark::State& state) {
    Files& f = files();
    if (!f.mounted) {
        state.SkipWithError("the test folder did not mount in the 2D search table");
        return;
    }
    long long frames = 0;
    for (auto _ : state) {
        for (int next = 0; next < kFiles; ++frames) {
            for (int n = 0; n < ResService::kMaxResultsPerFrame && next < kFiles; ++n, ++next) {
                std::size_t size = 0;
                unsigned char* data = vfsReadFileData(&vfsTable2D, f.names[next].c_str(), &size, false);
                benchmark::DoNotOptimize(data);
                std::free(data);
            }
            frameWork();
        }
    }
    g_syncFramesPerBatch = state.iterations() ? static_cast<double>(frames) / state.iterations() : 0;
    state.counters["frames_per_batch"] = g_syncFramesPerBatch;
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SyncReadsInFrames)->Unit(benchmark::kMillisecond);

// Counts answers; it lives for the whole run, so Free does nothing.
class CountingListener : public IResourceLoadListner {
public:
    void OperationCompleted(unsigned, ResLoadInfo& info) override {
        if (info.status == 0) ++loaded;
    }
    void Free() override { ++answered; }
    int loaded = 0;
    int answered = 0;
};

double g_framesPerBatch = 0;

void BM_ResServiceLoads(benchmark::State& state) {
    Files& f = files();
    if (!f.mounted) {
        state.SkipWithError("the test folder did not mount in the 2D search table");
        return;
    }
    ResService* service = ResService::getInstance();
    service->Start();
    CountingListener listener;
    long long frames = 0;
    for (auto _ : state) {
        listener.answered = 0;
        for (int i = 0; i < kFiles; ++i)
            service->RequestAsyncLoad(f.names[i].c_str(), f.hashes[i], &listener, 0, false, kResRequestFile, nullptr);
        // The frames of the game: its work while the loader reads, then the hand-back.
        while (listener.answered < kFiles) {
            frameWork();
            service->update(1.f / 60);
            ++frames;
        }
    }
    if (listener.loaded != kFiles * static_cast<int>(state.iterations())) state.SkipWithError("a load failed");
    ResService::destroyInstance();
    g_framesPerBatch = state.iterations() ? static_cast<double>(frames) / state.iterations() : 0;
    state.counters["frames_per_batch"] = g_framesPerBatch;
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ResServiceLoads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    char what[160];
    std::snprintf(what, sizeof what, "%d files of %zu bytes in frames of 50 us work: service / synchronous reads",
                  kFiles, kFileSize);
    reporter.printRatio(what, "BM_ResServiceLoads", "BM_SyncReadsInFrames");
    if (g_framesPerBatch > 0 && g_syncFramesPerBatch > 0)
        std::printf("frames per batch: %.1f through the service, %.1f reading synchronously (cap %d a frame)\n",
                    g_framesPerBatch, g_syncFramesPerBatch, ResService::kMaxResultsPerFrame);
    benchmark::Shutdown();
    return 0;
}
