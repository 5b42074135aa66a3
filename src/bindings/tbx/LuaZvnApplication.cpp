// Application (paths, screenshots, asynchronous level loads) and AsyncOperation (the script's
// view of the runtime's asynchronous operations): class tables outside the module, members
// static for Application, with the operation as receiver for AsyncOperation. An operation's
// Lua function is called when it completes, on the main thread (AsyncOperation.h).
#include <string>

#include "bindings/tbx/TbxAsyncOperation.h"
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/app/Application.h"
#include "platform/runtime/app/BuildSettings.h"
#include "platform/runtime/app/LevelLoading.h"
#include "script/registry/ToluaFix.h"

namespace {

const char kAsyncOperationType[] = "AsyncOperation";
constexpr int kEngineVersion = 60;

// The operation of the receiver at 1: `ok` false for a value of another type; null for nil
// (or a dead value).
rt::AsyncOperation* operationOf(lua_State* L, bool* ok) {
    *ok = lua_gettop(L) >= 1 && tbx_isusertype(L, 1, kAsyncOperationType);
    return *ok ? static_cast<rt::AsyncOperation*>(tolua_tousertype(L, 1, nullptr)) : nullptr;
}

}  // namespace

void tbx_pushAsyncOperation(lua_State* L, rt::AsyncOperation* operation) {
    if (!operation) {
        lua_pushnil(L);
        return;
    }
    operation->Retain();
    tolua_pushusertype(L, operation, kAsyncOperationType);
    tolua_register_gc(L, lua_gettop(L));
}

int lua_AsyncOperation_finalize(lua_State* L) {
    auto* operation = static_cast<rt::AsyncOperation*>(zvb::takeCollectedObject(L, kAsyncOperationType));
    if (operation) operation->Release();
    return 0;
}

namespace {

// ---- Application ------------------------------------------------------------------------

int engineVersion() { return kEngineVersion; }
void captureScreenshot(std::string file) { rt::CaptureScreenshot(file, 0); }

int loadLevelAsync(lua_State* L, const char* fn) {
    // A name is a string or a number (1 names the level "1"); anything else would have to be
    // an integer level index, which no other value converts to.
    std::string name;
    const int type = lua_gettop(L) >= 1 ? lua_type(L, 1) : LUA_TNONE;
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        name = lua_tostring(L, 1);
    } else {
        tbx_checkint(L, 1, fn);
    }
    // Every argument is checked before the function is kept, so a failed check keeps nothing.
    const int top = lua_gettop(L);
    const bool additive = top >= 3 ? tbx_checkboolean(L, 3, fn) : false;
    const bool mustCompleteNextFrame = top >= 4 ? tbx_checkboolean(L, 4, fn) : false;
    const int handle = toluafix_ref_function(L, 2, 0);

    rt::LevelInfo level;
    if (!rt::FindLevel(name, -1, &level)) {
        // Nothing will ever complete, so nothing may keep the function.
        if (handle) toluafix_remove_funtion_by_handle(handle);
        return 0;
    }
    rt::AsyncOperation* op =
        rt::LoadLevelAsync(level.path, level.assetPath, level.index, additive, mustCompleteNextFrame);
    op->SetLuaHandle(handle);
    tbx_pushAsyncOperation(L, op);
    op->Release();  // the reference the load handed over; the queue and the Lua value hold theirs
    return 1;
}

// ---- AsyncOperation ---------------------------------------------------------------------

int isDone(lua_State* L, const char*) {
    bool ok = false;
    rt::AsyncOperation* op = operationOf(L, &ok);
    if (!op) return 0;
    lua_pushboolean(L, op->IsDone());
    return 1;
}

int priority(lua_State* L, const char*) {
    bool ok = false;
    rt::AsyncOperation* op = operationOf(L, &ok);
    if (!op) return 0;
    lua_pushinteger(L, op->GetPriority());
    return 1;
}

int setPriority(lua_State* L, const char* fn) {
    bool ok = false;
    rt::AsyncOperation* op = operationOf(L, &ok);
    if (!ok) tbx_ferror(L, fn);
    if (!op) return 0;
    op->SetPriority(tbx_checkint(L, 2, fn));
    return 0;
}

int progress(lua_State* L, const char* fn) {
    bool ok = false;
    rt::AsyncOperation* op = operationOf(L, &ok);
    if (!ok) tbx_ferror(L, fn);
    if (!op) return 0;
    lua_pushnumber(L, op->GetProgress());
    return 1;
}

using tbx::function;
using zvb::property;

const zvb::Member kApplicationMembers[] = {
    property("dataPath", "Application_Get_USER_PropDataPath", function<&rt::GetAppDataPath>),
    property("persistentDataPath", "Application_Get_USER_PropPersistentDataPath", function<&rt::GetPersistentDataPath>),
    property("temporaryCachePath", "Application_Get_USER_PropTemporaryCachePath", function<&rt::GetTemporaryCachePath>),
    property("streamingAssetsPath", "Application_Get_USER_PropStreamingAssetsPath",
             function<&rt::GetStreamingAssetsPath>),
    property("engineVersion", "Application_Get_PropEngineVersion", function<&engineVersion>),
    {"CaptureScreenshot", tbx::functionByArity<&captureScreenshot, &rt::CaptureScreenshot>,
     "Application_USER_CaptureScreenshot"},
    {"LoadLevelAsync", tbx::body<&loadLevelAsync>, "Application_USER_LoadLevelAsync",
     "function (level: string or number, done: function or nil [, additive: boolean [, mustCompleteNextFrame: "
     "boolean]]) -> AsyncOperation or nothing"},
};

const zvb::Member kAsyncOperationMembers[] = {
    property("isDone", "AsyncOperation_Get_USER_isDone", tbx::body<&isDone>, nullptr, nullptr, "boolean"),
    property("priority", "AsyncOperation_Get_USER_PropPriority", tbx::body<&priority>,
             "AsyncOperation_Set_USER_PropPriority", tbx::body<&setPriority>, "integer"),
    property("progress", "AsyncOperation_Get_USER_PropProgress", tbx::body<&progress>, nullptr, nullptr, "number"),
};

// Completions reach Lua through the reference registry.
int callHandle(int handle, int nargs) { return toluafix_call_funtion_by_handle(handle, nargs); }
int removeHandle(int handle) { return toluafix_remove_funtion_by_handle(handle); }

}  // namespace

int lua_register_zvn_AsyncOperation(lua_State* L) {
    rt::SetAsyncOperationLuaHooks(callHandle, removeHandle);
    tbx_registerClass(L, "AsyncOperation", kAsyncOperationType, "", -1, lua_AsyncOperation_finalize,
                      kAsyncOperationMembers);
    return 1;
}

int lua_register_zvn_Application(lua_State* L) {
    tbx_registerClass(L, "Application", "Application", "", -1, nullptr, kApplicationMembers);
    return 1;
}
