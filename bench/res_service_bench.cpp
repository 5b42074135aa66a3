// Small-file loads through the resource service against reading the same files synchronously
// through the virtual file system, in the same run. The service's figure is what the main
// thread gets: loads requested, read on the loader thread and delivered by update within its
// cap of 6 per frame. Printed at the end: the time ratio of a batch through the service to
// the same batch read synchronously, and the loads delivered per frame-second at 60 frames
// per second (the cap allows 360).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/FileUtils.h"
#include "storage/FileNameHash.h"
#include "storage/res/ResService.h"
#include "storage/vfs/Vfs.h"

namespace {

const int kFiles = 256;
const std::size_t kFileSize = 2048;

// The files live in a folder under /tmp for the run, mounted in the 2D search table.
struct Files {
    std::string dir;
    std::vector<std::string> names;
    std::vector<unsigned> hashes;
    bool mounted = false;
    Files() {
        android::setLogEcho(false);
        char pattern[] = "/tmp/zv_res_bench_XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        mkdir((dir + "/small").c_str(), 0755);
        std::string bytes(kFileSize, 'x');
        for (int i = 0; i < kFiles; ++i) {
            std::string name = "small/file_" + std::to_string(i) + ".bin";
            bytes[0] = static_cast<char>(i);
            FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
            if (!f) return;
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            names.push_back(name);
            hashes.push_back(hashFileName(name.c_str()));
        }
        mounted = vfsMount(&vfsTable2D, (dir + "/").c_str(), true, "", false, false) == 1;
    }
    ~Files() {
        for (const std::string& name : names) std::remove((dir + "/" + name).c_str());
        rmdir((dir + "/small").c_str());
        rmdir(dir.c_str());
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
        // A frame is an update that delivered something; updates that find the done ring
        // still empty only wait for the loader.
        while (listener.answered < kFiles) {
            int before = listener.answered;
            service->update(1.f / 60);
            if (listener.answered != before) ++frames;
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
        std::printf("service: %.1f delivering frames per batch, %.0f loads per frame-second at 60 frames per second "
                    "(cap 6 per frame: 360)\n",
                    g_framesPerBatch, kFiles * 60.0 / g_framesPerBatch);
    }
    benchmark::Shutdown();
    return 0;
}
