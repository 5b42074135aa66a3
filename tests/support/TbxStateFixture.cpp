/*
 * Sets up and tears down the Lua state these tests run in, and collects the messages the runtime
 * prints. The printer is a plain function with no test object to write to, so the messages go to
 * one list shared by the file; openState() empties it, which keeps each test's log its own.
 */
#include "support/TbxStateFixture.h"

#include <cstdio>

#include "bindings/BindingsRegistrations.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/TagManager.h"
#include "script/state/LuaStackSetup.h"

namespace zvtest {

// The parentheses round gsub drop its second result, the count, so errorOf gives a single value:
// "x:3: bad" becomes "bad".
const char* const kTbxLuaHelpers = R"(
function errorOf(f, ...)
    local ok, e = pcall(f, ...)
    if ok then return nil end
    return (tostring(e):gsub("^[^:]*:%d+: ", ""))
end
function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-4) end
function vnear(v, x, y, z, eps) return near(v.x, x, eps) and near(v.y, y, eps) and near(v.z, z, eps) end
function count(...) return select('#', ...) end
)";

namespace {

std::vector<std::string> s_runtimeLog;

void keepMessage(int kind, const char* format, va_list args) {
    (void)kind;
    // Longer messages are cut to 1023 characters.
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    s_runtimeLog.push_back(text);
}

}  // namespace

void TbxStateTest::openState() {
    android::setLogEcho(false);
    android::clearLog();
    s_runtimeLog.clear();
    // Set before the installs and the first use of the engine here, so that what they print is
    // kept.
    rt::SetConsolePrinter(keepMessage);
    installBindingsRegistrations();
    installLuaStackHooks();
    L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
}

void TbxStateTest::TearDown() {
    // Scene objects go while the script engine is still there. The printer goes after all of these
    // steps, so messages from the teardown still reach the list.
    rt::GameObject::DestroyAll();
    rt::ClearDelayedDestruction();
    rt::ResetTagTable();
    rt::GetTimeManager().Reset();
    e2d::ScriptEngine::destroyInstance();
    e2d::Director::destroyInstance();
    e2d::FileUtils::destroyInstance();
    rt::SetConsolePrinter(nullptr);
    L = nullptr;
}

std::string TbxStateTest::run(const std::string& chunk) { return withoutPosition(luaRunError(L, chunk)); }

const std::vector<std::string>& TbxStateTest::runtimeLog() const { return s_runtimeLog; }

bool TbxStateTest::runtimeLogContains(const std::string& needle) const {
    for (const std::string& line : s_runtimeLog)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace zvtest
