// The desktop player's frame on the sample game: frames per second through nativeRender with
// the recording and the OpenGL ES device (Mesa's software renderer), against the runtime's
// frame without the UI layer (the frame message unhooked) in the same run; and the share of a
// frame spent in the system's own code: UiLayerUpdate (the frame message) and the overlay
// render (from the UI camera's start to the frame's end: the 2D layer's draw of the sample's
// scene: colour layers, a clipped panel with an outlined label, an animated sprite and
// art-font digits).
//
// First, the memory of a long run on the OpenGL ES device: the sample with 10,000 colour
// layers more, its peak resident set after 300 frames and after 3,000 (target: at most 1.2x).
// The device ends each frame as a buffer swap does, waiting for the frame before, so the game
// runs at the rate frames are drawn and queued frames do not pile up (--no-peak-memory skips
// this part, which takes a minute or two).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "host/player/JniEntry.h"
#include "host/player/PlayerHooks.h"
#include "host/player/PlayerProcess.h"
#include "library/Subsystems.h"
#include "platform/android/AndroidLog.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/android/java/JavaWorld.h"
#include "platform/android/java/PlayerActivityFake.h"
#include "platform/runtime/gfx/GlesGfxDevice.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/RenderManager.h"
#include "player/GameFiles.h"
#include "support/TestFiles.h"
#include "ui2d/layer/UiLayerUpdate.h"

namespace {

typedef std::chrono::steady_clock Clock;

const int kWidth = 1280, kHeight = 720;

double s_uiSeconds = 0.0;       // in the frame message (UiLayerUpdate)
double s_overlaySeconds = 0.0;  // from the UI camera's start to the frame's end
Clock::time_point s_uiCameraStart;
bool s_uiCameraStarted = false;

void timedFrameMessage() {
    const Clock::time_point t = Clock::now();
    PlayerLoopUiMessage();
    s_uiSeconds += std::chrono::duration<double>(Clock::now() - t).count();
}

void cameraStarted(rt::Camera& camera) {
    if (&camera != GetUiCamera()) return;
    s_uiCameraStart = Clock::now();
    s_uiCameraStarted = true;
}

std::unique_ptr<rt::GfxDevice> makeGles(int width, int height) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string error;
    std::unique_ptr<rt::GlesGfxDevice> device = rt::GlesGfxDevice::Create(width, height, &error);
    if (!device) std::fprintf(stderr, "no OpenGL ES device: %s\n", error.c_str());
    return std::unique_ptr<rt::GfxDevice>(device.release());
}

void resetWorld() {
    ResetPlayerProcess();
    rt::SetGfxDeviceFactory(nullptr);
    rt::SetCameraRenderHook(nullptr);
}

// One life of the player on a game (the sample by default), started and set up (the UI
// layer running).
class PlayerLife {
public:
    explicit PlayerLife(bool gles, const std::string& game = std::string(ZV_SOURCE_DIR) + "/samples/demo") {
        android::setLogEcho(false);
        resetWorld();
        installSubsystems();
        rt::SetPlayerFrameHook(timedFrameMessage);
        rt::SetCameraRenderHook(cameraStarted);
        rt::SetGfxDeviceFactory(gles ? makeGles : nullptr);
        rt::PlayerJavaInfo info;
        info.filesDir = m_tmp.path();
        rt::SetPlayerJavaInfo(info);
        const std::string apk = m_tmp / "application.apk";
        int files = 0;
        std::string error;
        if (!writeApplicationPackage(game, GameKind::Folder, apk, &files, &error))
            std::fprintf(stderr, "%s\n", error.c_str());
        m_world.javaVM()->AttachCurrentThread(&m_env, nullptr);
        m_world.player().setScreenSize(kWidth, kHeight);
        m_activity.reset(new javaside::PlayerActivityFake(m_world, m_env));
        m_activity->loadLibrary(JNI_OnLoad);
        m_activity->onCreate(apk);
        m_activity->onSurfaceChanged(kWidth, kHeight);
        m_activity->onResume();
        for (int i = 0; i < 12; ++i) m_activity->drawFrame();  // the start, the level and the set-up
        m_ok = IsUiLayerSetUp();
    }
    ~PlayerLife() {
        m_activity->onDestroy();
        m_activity.reset();
        resetWorld();
        rt::SetJavaVM(nullptr);
        m_world.javaVM()->DetachCurrentThread();
    }
    bool ok() const { return m_ok; }
    void frame() {
        s_uiCameraStarted = false;
        m_activity->drawFrame();
        if (s_uiCameraStarted) s_overlaySeconds += std::chrono::duration<double>(Clock::now() - s_uiCameraStart).count();
        // The device ends the frame as a present does (the player loop tells it): the overlay's
        // share is what it costs the render thread to issue its drawing.
        // The recording device keeps every call; a long run must not keep them all.
        if (rt::RecordingGfxDevice* r = dynamic_cast<rt::RecordingGfxDevice*>(&rt::GetGfxDevice())) r->ClearCalls();
    }

private:
    testfiles::TempDir m_tmp{"zv_player_bench"};
    javaside::JavaWorld m_world;
    JNIEnv* m_env = nullptr;
    std::unique_ptr<javaside::PlayerActivityFake> m_activity;
    bool m_ok = false;
};

// The process's peak resident set in kB.
long peakKilobytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The sample game with `count` colour layers of 8 x 8 points more under its root, written
// into `folder`; false (with the reason on stderr) when the sample's entry script has changed.
bool writeCrowdGame(const std::string& folder, int count) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(std::string(ZV_SOURCE_DIR) + "/samples/demo", folder, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy the sample: %s\n", ec.message().c_str());
        return false;
    }
    std::ifstream in(folder + "/scripts/main.lua");
    std::string main((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string build = "    scene.build()\n";
    const size_t at = main.find(build);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the sample's main.lua no longer calls scene.build()\n");
        return false;
    }
    main.insert(at + build.size(), "    require(\"game.crowd\")(scene.root, " + std::to_string(count) + ")\n");
    std::ofstream(folder + "/scripts/main.lua") << main;
    std::ofstream(folder + "/scripts/game/crowd.lua")
        << "return function(root, n)\n"
           "    for i = 0, n - 1 do\n"
           "        local layer = ui.LayerColor:create({r = (i * 7) % 256, g = (i * 13) % 256, b = 200, a = 255}, 8, 8)\n"
           "        layer:setPosition((i % 160) * 8, math.floor(i / 160) * 8 % 720)\n"
           "        root:addChild(layer, 5)\n"
           "    end\n"
           "end\n";
    return true;
}

// The peak memory of a long run of 10,000 sprites on the OpenGL ES device.
void printPeakMemory() {
    const int kSprites = 10000, kShort = 300, kLong = 3000;
    testfiles::TempDir tmp("zv_player_crowd");
    const std::string game = tmp / "crowd";
    if (!writeCrowdGame(game, kSprites)) return;
    long afterShort = -1, afterLong = -1;
    {
        PlayerLife life(true, game);
        if (!life.ok()) {
            std::fprintf(stderr, "the crowd game did not set up\n");
            return;
        }
        for (int i = 0; i < kLong; ++i) {
            life.frame();
            if (i + 1 == kShort) afterShort = peakKilobytes();
        }
        afterLong = peakKilobytes();
    }
    std::printf("peak memory, %d sprites on the OpenGL ES device: %.1f MB after %d frames, %.1f MB after %d frames\n",
                kSprites, afterShort / 1024.0, kShort, afterLong / 1024.0, kLong);
    if (afterShort > 0)
        std::printf("%-60s %6.2fx   (target <= 1.2x)\n", "peak memory after 3,000 frames / after 300",
                    double(afterLong) / double(afterShort));
}

void runFrames(benchmark::State& state, bool gles, bool uiLayer) {
    PlayerLife life(gles);
    if (!life.ok()) {
        state.SkipWithError("the UI layer did not set up");
        return;
    }
    if (!uiLayer) rt::SetPlayerFrameHook(nullptr);
    s_uiSeconds = 0.0;
    s_overlaySeconds = 0.0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) life.frame();
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (uiLayer && total > 0) {
        state.counters["UiLayerUpdate%"] = 100.0 * s_uiSeconds / total;
        state.counters["overlay%"] = 100.0 * s_overlaySeconds / total;
    }
}

void BM_PlayerFrame_Record(benchmark::State& state) { runFrames(state, false, true); }
void BM_RuntimeFrameOnly_Record(benchmark::State& state) { runFrames(state, false, false); }
void BM_PlayerFrame_Gles(benchmark::State& state) { runFrames(state, true, true); }
void BM_RuntimeFrameOnly_Gles(benchmark::State& state) { runFrames(state, true, false); }

BENCHMARK(BM_PlayerFrame_Record)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RuntimeFrameOnly_Record)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_PlayerFrame_Gles)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RuntimeFrameOnly_Gles)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // First, while nothing else has raised the peak.
    if (!bench::takeFlag(&argc, argv, "--no-peak-memory")) printPeakMemory();
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    r.printRatio("player frame / runtime frame without the UI layer, recording device", "BM_PlayerFrame_Record/repeats:3/real_time",
                 "BM_RuntimeFrameOnly_Record/repeats:3/real_time");
    r.printRatio("player frame / runtime frame without the UI layer, OpenGL ES device", "BM_PlayerFrame_Gles/repeats:3/real_time",
                 "BM_RuntimeFrameOnly_Gles/repeats:3/real_time");
    for (const char* name : {"BM_PlayerFrame_Record/repeats:3/real_time", "BM_PlayerFrame_Gles/repeats:3/real_time"}) {
        const double ns = r.timeOf(name);
        if (ns > 0) std::printf("%-60s %8.0f frames/s\n", name, 1e9 / ns);
    }
    benchmark::Shutdown();
    return 0;
}
