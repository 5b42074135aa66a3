// The desktop player's frame on the sample game: frames per second through nativeRender with
// the recording device and with the OpenGL ES device (Mesa's software renderer), against the
// runtime's frame without the UI layer (the frame message unhooked) in the same run; and the
// share of a frame spent in the system's own code: UiLayerUpdate (the frame message) and the
// overlay render (from the UI camera's start to the frame's end: the 2D layer's draw). The
// sample game has no 2D nodes yet, so the 2D layer draws nothing: what it costs here is the
// layer's own frame work.
#include <benchmark/benchmark.h>

#include <chrono>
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

// One life of the player on the sample game, started and set up (the UI layer running).
class PlayerLife {
public:
    explicit PlayerLife(bool gles) : m_gles(gles) {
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
        if (!writeApplicationPackage(std::string(ZV_SOURCE_DIR) + "/samples/demo", GameKind::Folder, apk, &files, &error))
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
        // A device presents every frame; reading one pixel back waits for the frame's drawing
        // as the present would (OpenGL ES queues its work otherwise). The overlay's share is
        // what it costs the render thread to issue its drawing.
        if (m_gles) {
            unsigned char pixel[4];
            rt::GetGfxDevice().ReadPixels(0, 0, 1, 1, pixel);
        }
        // The recording device keeps every call; a long run must not keep them all.
        if (rt::RecordingGfxDevice* r = dynamic_cast<rt::RecordingGfxDevice*>(&rt::GetGfxDevice())) r->ClearCalls();
    }

private:
    testfiles::TempDir m_tmp{"zv_player_bench"};
    javaside::JavaWorld m_world;
    JNIEnv* m_env = nullptr;
    std::unique_ptr<javaside::PlayerActivityFake> m_activity;
    bool m_gles;
    bool m_ok = false;
};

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
