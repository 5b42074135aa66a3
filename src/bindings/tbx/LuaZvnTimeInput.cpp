// Time and Input, static classes of the class runtime (their properties are read without a
// receiver), and Screen, a class table outside the module: the runtime's clock, its input
// and its screen.
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"

namespace {

// An integer argument (a number, truncated toward zero); false for any other value.
bool integerArgument(lua_State* L, int lo, int* out) {
    if (lua_gettop(L) < lo || lua_type(L, lo) != LUA_TNUMBER) return false;
    int v = 0;
    if (!luaval_to_int32(L, lo, &v, "")) return false;
    *out = v;
    return true;
}

// The key codes GetKey and GetKeyDown test: 1-569. 0 is no key (quietly false); any other
// code is an invalid key code.
bool testableKey(int code) {
    if (code == 0) return false;
    if (code < 1 || code >= rt::kKeyCodeCount) {
        rt::LogMessage(rt::kLogError, "Invalid KeyCode enum.");
        return false;
    }
    return true;
}

}  // namespace

// ---- Time -------------------------------------------------------------------------------

static int Time_Get_PropDeltaTime(lua_State* L) {
    lua_pushnumber(L, rt::GetTimeManager().GetDeltaTime());
    return 1;
}

static int Time_Get_PropSmoothDeltaTime(lua_State* L) {
    lua_pushnumber(L, rt::GetTimeManager().GetSmoothDeltaTime());
    return 1;
}

static int Time_Get_PropFrameCount(lua_State* L) {
    lua_pushinteger(L, rt::GetTimeManager().GetFrameCount());
    return 1;
}

static int Time_Get_PropFixedDeltaTime(lua_State* L) {
    lua_pushnumber(L, rt::GetTimeManager().GetFixedDeltaTime());
    return 1;
}

static int Time_Get_PropFixedTime(lua_State* L) {
    lua_pushnumber(L, rt::GetTimeManager().GetFixedTime());
    return 1;
}

static int Time_Get_PropTimeScale(lua_State* L) {
    lua_pushnumber(L, rt::GetTimeManager().GetTimeScale());
    return 1;
}

// The static setter gets the class and the value.
static int Time_Set_PropTimeScale(lua_State* L) {
    if (lua_gettop(L) >= 2 && lua_type(L, 2) == LUA_TNUMBER)
        rt::GetTimeManager().SetTimeScale(static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

// ---- Input ------------------------------------------------------------------------------

// Held, or pressed this frame (a key pressed and released within one frame counts).
static int Input_GetKey(lua_State* L) {
    const rt::InputManager& input = rt::GetInputManager();
    int code = 0;
    const bool valid = integerArgument(L, 1, &code) && testableKey(code);
    lua_pushboolean(L, valid && (input.GetKey(code) || input.GetKeyDown(code)));
    return 1;
}

static int Input_GetKeyDown(lua_State* L) {
    int code = 0;
    lua_pushboolean(L, integerArgument(L, 1, &code) && testableKey(code) && rt::GetInputManager().GetKeyDown(code));
    return 1;
}

static int mouseButton(lua_State* L, bool (rt::InputManager::*test)(int) const) {
    int button = 0;
    if (!integerArgument(L, 1, &button)) return 0;
    const long long code = static_cast<long long>(button) + rt::kMouseButton0;
    lua_pushboolean(L, code >= 1 && code < rt::kKeyCodeCount && (rt::GetInputManager().*test)(static_cast<int>(code)));
    return 1;
}

static int Input_GetMouseButtonDown(lua_State* L) { return mouseButton(L, &rt::InputManager::GetKeyDown); }
static int Input_GetMouseButtonUp(lua_State* L) { return mouseButton(L, &rt::InputManager::GetKeyUp); }

TBX_BINDING(Input_USER_GetTouch) {
    const int index = tbx_checkint(L, 1, fn);
    rt::Touch touch;
    if (!rt::GetInputManager().GetTouch(index, touch)) {
        rt::LogMessage(rt::kLogError, "Index out of bounds.");
        tolua_pushvec2(L, 0.0f, 0.0f);
        lua_pushinteger(L, 0);
        return 2;
    }
    tolua_pushvec2(L, touch.position.x, touch.position.y);
    lua_pushinteger(L, touch.phase);
    return 2;
}

static int Input_Get_PropTouchCount(lua_State* L) {
    lua_pushinteger(L, rt::GetInputManager().GetTouchCount());
    return 1;
}

static int Input_Get_PropMousePosition(lua_State* L) {
    const rt::Vector2f& p = rt::GetInputManager().GetMousePosition();
    tolua_pushvec3(L, p.x, p.y, 0.0f);
    return 1;
}

static int Input_Get_PropAcceleration(lua_State* L) {
    const rt::Vector3f& a = rt::GetInputManager().GetAcceleration();
    tolua_pushvec3(L, a.x, a.y, 0.0f);
    return 1;
}

static int Input_GetAxis(lua_State* L) {
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TSTRING) return 0;
    lua_pushnumber(L, rt::GetInputManager().GetAxis(lua_tostring(L, 1)));
    return 1;
}

// ---- Screen -----------------------------------------------------------------------------

static int Screen_getCurrentResolution(lua_State* L) {
    const rt::ScreenManager& screen = rt::GetScreenManager();
    lua_pushinteger(L, screen.GetWidth());
    lua_pushinteger(L, screen.GetHeight());
    return 2;
}

TBX_BINDING(Screen_USER_SetResolutions) {
    const int width = tbx_checkint(L, 1, fn);
    const int height = tbx_checkint(L, 2, fn);
    const bool fullscreen = tbx_checkboolean(L, 3, fn);
    rt::GetScreenManager().RequestResolution(width, height, fullscreen, 0);
    return 0;
}

namespace {

const TbxMember kTimeMembers[] = {
    TBX_PROPERTY("deltaTime", Time_Get_PropDeltaTime, nullptr),
    TBX_PROPERTY("smoothDeltaTime", Time_Get_PropSmoothDeltaTime, nullptr),
    TBX_PROPERTY("frameCount", Time_Get_PropFrameCount, nullptr),
    TBX_PROPERTY("fixedDeltaTime", Time_Get_PropFixedDeltaTime, nullptr),
    TBX_PROPERTY("fixedTime", Time_Get_PropFixedTime, nullptr),
    TBX_PROPERTY("timeScale", Time_Get_PropTimeScale, Time_Set_PropTimeScale),
};

const TbxMember kInputMembers[] = {
    TBX_FUNCTION("GetKey", Input_GetKey),
    TBX_FUNCTION("GetKeyDown", Input_GetKeyDown),
    TBX_FUNCTION("GetMouseButtonDown", Input_GetMouseButtonDown),
    TBX_FUNCTION("GetMouseButtonUp", Input_GetMouseButtonUp),
    TBX_FUNCTION("GetTouch", Input_USER_GetTouch),
    TBX_PROPERTY("touchCount", Input_Get_PropTouchCount, nullptr),
    TBX_PROPERTY("mousePosition", Input_Get_PropMousePosition, nullptr),
    TBX_PROPERTY("acceleration", Input_Get_PropAcceleration, nullptr),
    TBX_FUNCTION("GetAxis", Input_GetAxis),
};

const TbxMember kScreenMembers[] = {
    TBX_FUNCTION("getCurrentResolution", Screen_getCurrentResolution),
    TBX_FUNCTION("SetResolutions", Screen_USER_SetResolutions),
};

}  // namespace

int lua_register_zvn_Time(lua_State* L) {
    tbx_registerStaticClass(L, "Time", kTimeMembers);
    return 1;
}

int lua_register_zvn_Input(lua_State* L) {
    tbx_registerStaticClass(L, "Input", kInputMembers);
    return 1;
}

int lua_register_zvn_Screen(lua_State* L) {
    tbx_registerClass(L, "Screen", "Screen", "", -1, nullptr, kScreenMembers);
    return 1;
}
