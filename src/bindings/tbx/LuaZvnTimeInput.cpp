// Time and Input, static classes of the class runtime (their properties are read without a
// receiver), and Screen, a class table outside the module: the runtime's clock, its input
// and its screen.
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"

namespace {

// An integer argument (a number, truncated toward zero); false for any other value.
bool integerArgument(lua_State* L, int lo, int* out) {
    // The type test is strict. lua_isnumber would also accept a numeric string, but here "5" is
    // refused just like nil or a missing argument.
    if (lua_gettop(L) < lo || lua_type(L, lo) != LUA_TNUMBER) return false;
    int v = 0;
    // Conversion goes through a local, so on failure *out keeps what the caller put there.
    if (!luaval_to_int32(L, lo, &v, "")) return false;
    *out = v;
    return true;
}

// The key codes GetKey and GetKeyDown test: 1-569. 0 is no key (quietly false); any other
// code is an invalid key code.
bool testableKey(int code) {
    // Zero has to be tested first, or the range test below would report it as an error. With codes
    // running to 569, a code of 570 is logged and 0 is not; both give false.
    if (code == 0) return false;
    if (code < 1 || code >= rt::kKeyCodeCount) {
        rt::LogMessage(rt::kLogError, "Invalid KeyCode enum.");
        return false;
    }
    return true;
}

using rt::InputManager;
using rt::TimeManager;
using tbx::function;
using zvb::property;

// Binds a TimeManager getter to the accessor instead of to an object, which yields a function
// without a receiver, the shape the static properties below need.
template <auto F>
using Time = zvb::OfInstance<&rt::GetTimeManager, F>;
// The same for InputManager; mousePosition and acceleration have functions of their own because
// they reshape the value.
template <auto F>
using Input = zvb::OfInstance<&rt::GetInputManager, F>;

// ---- Time -------------------------------------------------------------------------------

// The static setter gets the class and the value.
int setTimeScale(lua_State* L, const char*) {
    // Index 1 holds the class, so the value is at 2. A missing value or one that is not a number
    // leaves the time scale as it was, and no error is raised.
    if (lua_gettop(L) >= 2 && lua_type(L, 2) == LUA_TNUMBER)
        rt::GetTimeManager().SetTimeScale(static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

// ---- Input ------------------------------------------------------------------------------

// Held, or pressed this frame (a key pressed and released within one frame counts).
int getKey(lua_State* L, const char*) {
    const InputManager& input = rt::GetInputManager();
    int code = 0;
    // The order is needed: integerArgument fills code before testableKey reads it. If either
    // fails, the input manager is not asked and the script still gets false, not nil.
    const bool valid = integerArgument(L, 1, &code) && testableKey(code);
    lua_pushboolean(L, valid && (input.GetKey(code) || input.GetKeyDown(code)));
    return 1;
}

int getKeyDown(lua_State* L, const char*) {
    int code = 0;
    // The same chain of checks as getKey, in one expression, but only the press itself counts
    // here: a key that is merely held gives false.
    lua_pushboolean(L, integerArgument(L, 1, &code) && testableKey(code) && rt::GetInputManager().GetKeyDown(code));
    return 1;
}

// Serves both the pressed and the released query; the member pointer selects which one is asked of
// the input manager.
int mouseButton(lua_State* L, bool (InputManager::*test)(int) const) {
    int button = 0;
    // No result is pushed for a bad argument, so a script sees nil here, where GetKey and
    // GetKeyDown would give false.
    if (!integerArgument(L, 1, &button)) return 0;
    // Mouse buttons share the numbering of the keys, starting at kMouseButton0. The sum is made in
    // a wider type because a button near the largest int would overflow a 32-bit addition.
    const long long code = static_cast<long long>(button) + rt::kMouseButton0;
    // The range test guards the cast back to int and the lookup. A code outside it gives false
    // without the log message testableKey would write.
    lua_pushboolean(L, code >= 1 && code < rt::kKeyCodeCount && (rt::GetInputManager().*test)(static_cast<int>(code)));
    return 1;
}

int getMouseButtonDown(lua_State* L, const char*) { return mouseButton(L, &InputManager::GetKeyDown); }
int getMouseButtonUp(lua_State* L, const char*) { return mouseButton(L, &InputManager::GetKeyUp); }

int getTouch(lua_State* L, const char* fn) {
    // Unlike the key functions, this one raises an error through tbx_checkint if the index is not
    // an integer.
    const int index = tbx_checkint(L, 1, fn);
    rt::Touch touch;
    if (!rt::GetInputManager().GetTouch(index, touch)) {
        rt::LogMessage(rt::kLogError, "Index out of bounds.");
        // Two values are returned even for a bad index, so code such as local pos, phase =
        // Input.GetTouch(i) can use both without a nil test. touchCount tells beforehand how many
        // touches there are.
        tolua_pushvec2(L, 0.0f, 0.0f);
        lua_pushinteger(L, 0);
        return 2;
    }
    tolua_pushvec2(L, touch.position.x, touch.position.y);
    lua_pushinteger(L, touch.phase);
    return 2;
}

rt::Vector3f mousePosition() {
    const rt::Vector2f& p = rt::GetInputManager().GetMousePosition();
    // Scripts get a three-part vector although the runtime keeps two parts: a pointer at (120, 45)
    // is returned as (120, 45, 0).
    return rt::Vector3f(p.x, p.y, 0.0f);
}

rt::Vector3f acceleration() {
    const rt::Vector3f& a = rt::GetInputManager().GetAcceleration();
    // Only x and y are passed on: a reading of (0.1, -0.9, 0.3) reaches the script as (0.1, -0.9,
    // 0).
    return rt::Vector3f(a.x, a.y, 0.0f);
}

// ---- Screen -----------------------------------------------------------------------------

int currentResolution(lua_State* L, const char*) {
    const rt::ScreenManager& screen = rt::GetScreenManager();
    // Width is pushed first because Lua receives results in push order, as in local w, h =
    // Screen.getCurrentResolution().
    lua_pushinteger(L, screen.GetWidth());
    lua_pushinteger(L, screen.GetHeight());
    return 2;
}

void setResolutions(int width, int height, bool fullscreen) {
    // Scripts choose size and fullscreen; the last argument is fixed at 0 for every request made
    // from here.
    rt::GetScreenManager().RequestResolution(width, height, fullscreen, 0);
}

// timeScale is the only entry with a setter. Its setter is a raw body, so the type of the value is
// written out by hand.
const zvb::Member kTimeMembers[] = {
    property("deltaTime", "Time_Get_PropDeltaTime", function<&Time<&TimeManager::GetDeltaTime>::call>),
    property("smoothDeltaTime", "Time_Get_PropSmoothDeltaTime",
             function<&Time<&TimeManager::GetSmoothDeltaTime>::call>),
    property("frameCount", "Time_Get_PropFrameCount", function<&Time<&TimeManager::GetFrameCount>::call>),
    property("fixedDeltaTime", "Time_Get_PropFixedDeltaTime", function<&Time<&TimeManager::GetFixedDeltaTime>::call>),
    property("fixedTime", "Time_Get_PropFixedTime", function<&Time<&TimeManager::GetFixedTime>::call>),
    property("timeScale", "Time_Get_PropTimeScale", function<&Time<&TimeManager::GetTimeScale>::call>,
             "Time_Set_PropTimeScale", tbx::body<&setTimeScale>, "number"),
};

// The four key and button queries read the stack themselves to avoid raising errors on bad
// arguments, so their signatures are hand-written. "Or nothing" marks the two that can return no
// value.
const zvb::Member kInputMembers[] = {
    {"GetKey", tbx::body<&getKey>, "Input_GetKey", "function (keyCode: integer) -> boolean; hand-written"},
    {"GetKeyDown", tbx::body<&getKeyDown>, "Input_GetKeyDown", "function (keyCode: integer) -> boolean; hand-written"},
    {"GetMouseButtonDown", tbx::body<&getMouseButtonDown>, "Input_GetMouseButtonDown",
     "function (button: integer) -> boolean or nothing; hand-written"},
    {"GetMouseButtonUp", tbx::body<&getMouseButtonUp>, "Input_GetMouseButtonUp",
     "function (button: integer) -> boolean or nothing; hand-written"},
    {"GetTouch", tbx::body<&getTouch>, "Input_USER_GetTouch",
     "function (index: integer) -> Vector2 (position), integer (phase)"},
    property("touchCount", "Input_Get_PropTouchCount", function<&Input<&InputManager::GetTouchCount>::call>),
    property("mousePosition", "Input_Get_PropMousePosition", function<&mousePosition>),
    property("acceleration", "Input_Get_PropAcceleration", function<&acceleration>),
    {"GetAxis", tbx::quiet<&Input<&InputManager::GetAxis>::call>, "Input_GetAxis"},
};

const zvb::Member kScreenMembers[] = {
    {"getCurrentResolution", tbx::body<&currentResolution>, "Screen_getCurrentResolution",
     "function () -> integer (width), integer (height)"},
    {"SetResolutions", function<&setResolutions>, "Screen_USER_SetResolutions"},
};

}  // namespace
int lua_register_zvn_Time(lua_State* L) {
    // Registered as a static class, which is why the property getters above take no receiver and
    // setTimeScale finds its value at index 2.
    tbx_registerStaticClass(L, "Time", kTimeMembers);
    return 1;
}

int lua_register_zvn_Input(lua_State* L) {
    tbx_registerStaticClass(L, "Input", kInputMembers);
    return 1;
}

int lua_register_zvn_Screen(lua_State* L) {
    // Screen goes through the general registration with an empty base and -1 as class id, so it is
    // an ordinary table of functions and, unlike Input and Time, not a static class of the
    // runtime.
    tbx_registerClass(L, "Screen", "Screen", "", -1, nullptr, kScreenMembers);
    return 1;
}
