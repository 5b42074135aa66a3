/*
 * Brings up the subsystems, graphics device, director and Lua state that a UI binding test needs,
 * and takes them down again. Scripts hold on to objects through keep(), and TearDown() releases
 * these while the Lua state is still open. Between the two, frame() steps the director by a given
 * time, and the log functions show what was printed.
 */
#include "support/UiBindingFixture.h"

#include "library/Subsystems.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/renderer/GUIShaders.h"

namespace zvtest {

void UiBindingTest::SetUp() {
    android::setLogEcho(false);
    android::clearLog();
    installSubsystems();
    rt::SetGfxDevice(&device);
    InitializeGUIShaders();
    UiDirectorServices::install();
    e2d::AutoreleasePool::createInstance();
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLView* view = e2d::GLView::create("test");
    // Frame and design size are equal, so the scale between them is 1.
    view->setFrameSize(1024, 640);
    view->setDesignResolutionSize(1024, 640, e2d::ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    ASSERT_NE(L, nullptr);
    // keep(object): retained until the test ends, then released before the teardown.
    ASSERT_EQ("", run("__kept = {}\n"
                      "function keep(o) o:retain(); __kept[#__kept + 1] = o; return o end"));
}

void UiBindingTest::TearDown() {
    // GoogleTest runs TearDown() even when SetUp() stopped at a failed assertion, so L can be null
    // here; "__kept or {}" covers a state in which the keep chunk did not run.
    if (L) {
        run("for _, o in ipairs(__kept or {}) do o:release() end; __kept = {}");
        // Clearing the pool here lets autoreleased objects go before the director and the script
        // engine do.
        if (e2d::AutoreleasePool::hasInstance()) e2d::AutoreleasePool::getInstance()->clear();
    }
    e2d::Director::destroyInstance();
    e2d::ScriptEngine::destroyInstance();
    e2d::AutoreleasePool::destroyInstance();
    e2d::FileUtils::destroyInstance();
    UiDirectorServices::uninstall();
    // The device stays in place until the director and the engine are gone.
    rt::SetGfxDevice(nullptr);
    L = nullptr;
}

void UiBindingTest::frame(float dt) { e2d::Director::getInstance()->stepFrame(dt); }

std::vector<std::string> UiBindingTest::debugLines() const {
    std::vector<std::string> lines;
    for (const android::LogEntry& e : android::logEntries())
        if (e.tag == e2d::kDebugTag) lines.push_back(e.text);
    return lines;
}

bool UiBindingTest::logged(const std::string& needle) const { return android::logContains(needle); }

void UiBindingTest::clearLog() { android::clearLog(); }

}  // namespace zvtest
