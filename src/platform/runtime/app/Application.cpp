/*
 * Answers path and processor queries, and holds screenshot requests until the player loop hands
 * them to a writer. CaptureScreenshot only queues; TakePendingScreenshots drains the queue, so a
 * writer has to be set before that call or the requests are traced and dropped. Both work on one
 * process-wide state, which ResetApplication empties.
 */
#include "platform/runtime/app/Application.h"

#include <thread>
#include <utility>
#include <vector>

#include "platform/android/ApkReader.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/runtime/player/PlayerTrace.h"

namespace rt {

namespace {

struct ScreenshotRequest {
    std::string path;
    int superSize;
};

struct AppState {
    std::vector<ScreenshotRequest> screenshots;
    ScreenshotWriter writer = nullptr;
};

// Allocated once and never deleted, so it stays usable while other statics are destroyed at exit.
AppState& app() {
    static AppState* s = new AppState();
    return *s;
}

}  // namespace

std::string GetAppDataPath() {
    const char* path = apkGetPackagePath();
    return path ? path : "";
}

std::string GetPersistentDataPath() { return GetFilesDir(); }
std::string GetTemporaryCachePath() { return GetCacheDir(); }
std::string GetStreamingAssetsPath() { return GetAppDataPath() + "!/assets"; }

void CaptureScreenshot(const std::string& path, int superSize) {
    std::string full = path;
    // With the base /files, a.png becomes /files/a.png; an absolute or empty path is queued
    // unchanged.
    if (!full.empty() && full[0] != '/') {
        const std::string base = GetPersistentDataPath();
        if (!base.empty()) full = base + "/" + full;
    }
    app().screenshots.push_back({full, superSize});
}

void SetScreenshotWriter(ScreenshotWriter writer) { app().writer = writer; }

void TakePendingScreenshots() {
    AppState& s = app();
    if (s.screenshots.empty()) return;
    std::vector<ScreenshotRequest> requests;
    // Emptying the queue first leaves a request made by the writer for the next call, and keeps it
    // from disturbing this loop.
    requests.swap(s.screenshots);
    for (const ScreenshotRequest& r : requests) {
        TracePlayerStepf("runtime: screenshot %s x%d", r.path.c_str(), r.superSize);
        if (s.writer) s.writer(r.path, r.superSize);
    }
}

int GetPendingScreenshotCount() { return static_cast<int>(app().screenshots.size()); }

int GetProcessorCount() {
    // The standard lets this return 0 when the count is unknown.
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}


void ResetApplication() {
    AppState& s = app();
    s.screenshots.clear();
    s.writer = nullptr;
}

}  // namespace rt
