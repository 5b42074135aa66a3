// The desktop stand-in of the Java activity: it loads the library's natives through their load
// hook on the fake Java VM and plays the activity's calls in order on one thread, on a virtual
// clock, answering the Java methods the library calls. See PlayerOptions.cpp for the usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileNameHash.h"
#include "host/player/JniEntry.h"
#include "host/player/PlayerProcess.h"
#include "library/Subsystems.h"
#include "platform/android/AndroidLog.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/android/java/JavaWorld.h"
#include "platform/android/java/PlayerActivityFake.h"
#include "platform/engine2d/script/ScriptStack.h"
#include "platform/runtime/app/Application.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/GlesGfxDevice.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerShell.h"
#include "player/DataFolder.h"
#include "player/GameFiles.h"
#include "player/PlayerOptions.h"
#include "player/Screenshot.h"
#include "player/TouchScript.h"
#include "script/state/LuaStackSetup.h"
#include "storage/Md5.h"
#include "ui2d/layer/UiLayerUpdate.h"

namespace {

std::string s_tempDir;

void printEntry(const android::LogEntry& entry) {
    const bool newline = !entry.text.empty() && entry.text.back() == '\n';
    if (entry.text.compare(0, 11, "[LUA-print]") == 0) {
        std::fprintf(stdout, "%s%s", entry.text.c_str() + 11, newline ? "" : "\n");
        std::fflush(stdout);
        return;
    }
    const bool error = entry.priority >= android::LOG_ERROR || entry.text.compare(0, 11, "[LUA ERROR]") == 0;
    static const char kPriority[] = "??VDIWEF";
    const char p = (entry.priority >= 0 && entry.priority <= 7) ? kPriority[entry.priority] : '?';
    std::FILE* out = error ? stderr : stdout;
    std::fprintf(out, "%c/%s: %s%s", p, entry.tag.c_str(), entry.text.c_str(), newline ? "" : "\n");
    std::fflush(out);
}

void fail(const std::string& message) { std::fprintf(stderr, "zorv_player: %s\n", message.c_str()); }

// The screenshots the game asks for.
bool writeRequestedScreenshot(const std::string& path, int superSize) {
    std::string error;
    if (captureFrameScreenshot(path, superSize, &error)) return true;
    fail("screenshot " + path + ": " + error);
    return false;
}

// The library may end the process itself (a game that cannot start): the scratch folder goes
// on every way out.
void removeTempDir() {
    if (!s_tempDir.empty()) removeTree(s_tempDir);
    s_tempDir.clear();
}

// The application package lives in a scratch folder of its own; the game's data does not.
bool makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorv_player.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return false;
    s_tempDir = buffer.data();
    std::atexit(removeTempDir);
    return true;
}

void collect(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string r = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (stat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            collect(root, r, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(r);
    }
    closedir(d);
}

int listFiles(const std::string& root) {
    if (examineGame(root) != GameKind::Folder) {
        fail("no folder at " + absolutePath(root));
        return 1;
    }
    std::vector<std::string> files;
    collect(root, "", files);
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        fail("no files under " + absolutePath(root));
        return 1;
    }
    for (const std::string& f : files) {
        const std::string digest = GetFileMd5((root + "/" + f).c_str());
        std::printf("%08X  %s  %s\n", hashFileName(f.c_str()), digest.c_str(), f.c_str());
    }
    return 0;
}

// Nothing of the desktop's own Lua folders: on the device they do not exist, so a module the
// game lacks must fail here too.
void clearDesktopLuaPaths(int step, lua_State* L) {
    if (step != 21 || !L) return;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "path");
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "cpath");
    }
    lua_pop(L, 1);
}

std::unique_ptr<rt::GfxDevice> makeGlesDevice(int width, int height) {
    // Mesa's software renderer, headless: no display or GPU is needed.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string error;
    std::unique_ptr<rt::GlesGfxDevice> device = rt::GlesGfxDevice::Create(width, height, &error);
    if (!device) fail("no OpenGL ES device: " + error);
    return std::unique_ptr<rt::GfxDevice>(device.release());
}

std::size_t s_recordedCalls = 0;

// The recording device keeps every call; the player counts them and lets them go each frame,
// so a long run stays small.
void dropRecordedCalls() {
    if (rt::RecordingGfxDevice* r = dynamic_cast<rt::RecordingGfxDevice*>(&rt::GetGfxDevice())) {
        s_recordedCalls += r->Calls().size();
        r->ClearCalls();
    }
}

void feedJavaInfo(double seconds) {
    rt::PlayerJavaInfo info = rt::GetPlayerJavaInfo();
    info.timeSinceStartup = seconds;
    rt::SetPlayerJavaInfo(info);
}

bool readTextFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

// Reads the frame back and writes it as a PNG; false (said on standard error) when it fails.
bool writeFramePng(const PlayerOptions& o, const std::string& path) {
    std::string error;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(o.width) * o.height * 4);
    if (!rt::GetGfxDevice().ReadPixels(0, 0, o.width, o.height, pixels.data())) {
        fail("the graphics device gave no pixels for the screenshot " + path);
        return false;
    }
    if (!writeScreenshotPng(path, o.width, o.height, pixels, &error)) {
        fail(error);
        return false;
    }
    return true;
}

// Frames the player renders while it waits for the game's main, beyond the permission polls
// it was told to refuse: the UI layer sets itself up within its first frames, or after at
// most 120 frames of waiting for the surface's height.
const int kStartWaitFrames = 240;

int play(const PlayerOptions& o, GameKind kind, const std::string& dataDir, const std::vector<ScriptedTouch>& touches) {
    if (!makeTempDir()) {
        fail("cannot make a scratch folder");
        return 1;
    }
    const std::string apk = s_tempDir + "/application.apk";
    int fileCount = 0;
    std::string error;
    if (!writeApplicationPackage(o.game, kind, apk, &fileCount, &error, ZV_DESKTOP_ASSETS)) {
        fail(error);
        return 1;
    }

    installSubsystems();
    setLuaStackSetupObserver(clearDesktopLuaPaths);
    rt::SetGfxDeviceFactory(o.gles ? makeGlesDevice : nullptr);
    rt::PlayerJavaInfo info;
    info.filesDir = dataDir + "/files";
    info.externalStorageDir = dataDir + "/external";
    info.packageName = "com.zorvane.player";
    info.versionCode = 1;
    info.versionName = "1.0";
    info.deviceUniqueIdentifier = "desktop-player";
    info.physicalMemoryMB = 2048;
    info.systemLanguageCode = "en";
    info.defaultDisplayDensity = 160.0f;
    info.cacheDir = dataDir + "/cache";
    info.deviceModel = "Desktop Player";
    info.deviceName = "desktop";
    rt::SetPlayerJavaInfo(info);
    rt::SetScreenshotWriter(writeRequestedScreenshot);

    javaside::JavaWorld world;
    JNIEnv* env = nullptr;
    world.javaVM()->AttachCurrentThread(&env, nullptr);
    world.player().setGrantAfter(o.grantAfter);
    world.player().setScreenSize(o.width, o.height);
    javaside::PlayerActivityFake activity(world, env);

    if (activity.loadLibrary(JNI_OnLoad) != JNI_VERSION_1_6) {
        fail("the library's natives could not be registered");
        return 1;
    }
    activity.onCreate(apk);
    activity.onSurfaceChanged(o.width, o.height);
    activity.onResume();

    const double step = rt::GetFrameStep();
    feedJavaInfo(0.0);
    bool running = activity.drawFrame() && activity.drawFrame();  // the start, then level 0
    const int pauseAfter = o.frames >= 2 ? o.frames / 2 : 0;
    const int resizeAfter = o.frames >= 4 ? o.frames * 3 / 4 : 0;
    // Game frames are counted from the one in which the UI layer set up and called the game's
    // main; the frames before it only wait.
    const int waitLimit = (o.grantAfter > 0 ? o.grantAfter : 0) + kStartWaitFrames;
    bool started = false;
    int waited = 0;
    int frames = 0;
    int status = 0;
    std::size_t nextTouch = 0, nextShot = 0;
    std::vector<std::string> shots;
    std::vector<ScriptedTouch> ordered = touches;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.frame < b.frame; });
    while (running && frames < o.frames && (started || waited < waitLimit)) {
        // The touches of a frame reach the library before it; until main has run (its frame
        // included) there is no 2D layer to hear them, so those of frame 1 come with frame 2.
        const int frame = frames + 1;
        while (started && nextTouch < ordered.size() && ordered[nextTouch].frame <= frame) {
            const ScriptedTouch& t = ordered[nextTouch++];
            activity.touch(t.action, t.finger, t.x, t.y);
        }
        feedJavaInfo(step * (waited + frame));
        running = activity.drawFrame();
        dropRecordedCalls();
        if (!started) {
            started = IsUiLayerSetUp();
            if (!started) {
                ++waited;
                continue;
            }
        }
        frames = frame;
        while (nextShot < o.screenshotFrames.size() && o.screenshotFrames[nextShot] == frames) {
            const std::string shot = screenshotAtFile(o.screenshotAt, frames);
            if (writeFramePng(o, shot)) {
                shots.push_back(shot);
            } else {
                status = 1;
            }
            ++nextShot;
        }
        if (running && frame == pauseAfter) {
            activity.onPause();
            running = activity.drawFrame() && activity.drawFrame();  // paused: no frame runs
            activity.onResume();
        }
        if (running && frame == resizeAfter) activity.resize(o.width, o.height, o.width, o.height);
    }
    if (!running) std::printf("zorv_player: the game asked to quit after frame %d\n", frames);
    if (!started) {
        const int polls = world.player().permissionPolls();
        const bool granted = o.grantAfter >= 0 && polls > o.grantAfter;
        fail("the game never started: its main did not run in " + std::to_string(waited) + " frame" +
             (waited == 1 ? "" : "s") +
             (granted ? " (the UI layer did not set up)" : " (the Java side never granted the permission)"));
        status = 1;
    }

    for (; nextShot < o.screenshotFrames.size(); ++nextShot) {
        fail("no screenshot " + screenshotAtFile(o.screenshotAt, o.screenshotFrames[nextShot]) + ": the game ended at frame " +
             std::to_string(frames));
        status = 1;
    }
    if (!o.screenshot.empty() && !writeFramePng(o, o.screenshot)) status = 1;

    activity.onDestroy();
    activity.unloadLibrary(JNI_OnUnload);

    const unsigned luaErrors = e2d::ScriptStack::failedCallCount();
    const int polls = world.player().permissionPolls();
    dropRecordedCalls();
    std::string graphics;
    if (!o.gles) graphics = ", " + std::to_string(s_recordedCalls) + " graphics calls recorded";
    if (!o.screenshot.empty()) graphics += ", screenshot " + o.screenshot;
    for (const std::string& shot : shots) graphics += ", screenshot " + shot;
    std::printf("zorv_player: %d render calls, %d game frame%s, %d permission poll%s (%s), %u failed Lua call%s%s\n",
                activity.renderCount(), frames, frames == 1 ? "" : "s", polls, polls == 1 ? "" : "s",
                o.grantAfter < 0 ? "never granted" : (polls > o.grantAfter ? "granted" : "not granted yet"), luaErrors,
                luaErrors == 1 ? "" : "s", graphics.c_str());
    std::fflush(stdout);
    ResetPlayerProcess();
    rt::SetJavaVM(nullptr);
    world.javaVM()->DetachCurrentThread();
    if (luaErrors > 0) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    PlayerOptions options;
    std::string error;
    if (!parsePlayerOptions(argc, argv, &options, &error)) {
        fail(error);
        std::fputs(kPlayerUsage, stderr);
        return 2;
    }
    if (options.mode == PlayerOptions::kHelp) {
        std::fputs(kPlayerUsage, stdout);
        return 0;
    }
    if (options.mode == PlayerOptions::kVersion) {
        std::fputs(kPlayerVersion, stdout);
        return 0;
    }
    android::setLogEcho(false);
    android::setLogListener(printEntry);
    if (options.mode == PlayerOptions::kList) return listFiles(options.game);

    const GameKind kind = examineGame(options.game);
    if (kind == GameKind::Missing) {
        fail("no game at " + absolutePath(options.game) + " (no such file or folder)");
        return 1;
    }
    if (kind == GameKind::Unknown) {
        fail(absolutePath(options.game) + " is neither a folder nor a package archive (no \"KAPY\" or \"ZPAK\" header)");
        return 1;
    }
    std::vector<ScriptedTouch> touches;
    if (!options.input.empty()) {
        std::string text;
        if (!readTextFile(options.input, &text)) {
            fail("--input " + options.input + ": cannot be read");
            return 2;
        }
        if (!parseTouchScript(text, &touches, &error)) {
            fail("--input " + options.input + ": " + error);
            return 2;
        }
    }
    std::string dataDir = options.dataDir;
    if (dataDir.empty() && !defaultDataFolder(gameDataName(options.game, kind), &dataDir, &error)) {
        fail(error);
        return 1;
    }
    dataDir = absolutePath(dataDir);
    if (!prepareDataFolder(dataDir, options.fresh, &error)) {
        fail(error);
        return 1;
    }
    std::printf("zorv_player: data folder %s%s\n", dataDir.c_str(), options.fresh ? " (fresh)" : "");
    std::fflush(stdout);
    return play(options, kind, dataDir, touches);
}
