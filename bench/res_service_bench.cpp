// Small-file loads through the resource service against reading the same files synchronously
// through the virtual file system, in the same run. The service's figure is what the main
// thread gets: loads requested, read on the loader thread and delivered by update within its
// cap of 6 per frame. Printed at the end: the time ratio of a batch through the service to
// the same batch read synchronously, and the loads delivered per frame-second at 60 frames
// per second (the cap allows 360; a frame spent reading synchronously would do far more, but
// would stall the frame).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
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

void BM_VfsSyncRead(benchmark::State& state) {
    Files& f = files();
    if (!f.mounted) {
        state.SkipWithError("the test folder did not mount in the 2D search table");
        return;
    }
    for (auto _ : state) {
        for (const std::string& name : f.names) {
            std::size_t size = 0;
            unsigned char* data = vfsReadFileData(&vfsTable2D, name.c_str(), &size, false);
            benchmark::DoNotOptimize(data);
            std::free(data);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_VfsSyncRead)->Unit(benchmark::kMillisecond);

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
        // Frames as a game paced at 60 per second sees them: the loader has the frame's time
        // to read, so each update finds at least the 6 results its cap lets through (or
        // what is left). The frame count is then the cap's bound, the wall time the cost of
        // the request, the reads on the loader and the hand-back together.
        while (listener.answered < kFiles) {
            int left = kFiles - listener.answered;
            std::size_t want = static_cast<std::size_t>(std::min(ResService::kMaxResultsPerFrame, left));
            while (service->GetDoneRequestCount() < want) std::this_thread::yield();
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
    char what[128];
    std::snprintf(what, sizeof what, "batch of %d files of %zu bytes: service / synchronous VFS reads", kFiles,
                  kFileSize);
    reporter.printRatio(what, "BM_ResServiceLoads", "BM_VfsSyncRead");
    if (g_framesPerBatch > 0) {
        std::printf("service: %.1f frames per batch, %.0f loads delivered per frame-second at 60 frames per second "
                    "(synchronous reads: see BM_VfsSyncRead items_per_second)\n",
                    g_framesPerBatch, kFiles * 60.0 / g_framesPerBatch);
    }
    benchmark::Shutdown();
    return 0;
}
