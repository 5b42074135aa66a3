// Resources (loads by name or name hash through the resource manager's index, asynchronous
// loads, unloads, the main data's reload, layers) and SystemInfo (device facts): class tables
// outside the module with static members.
#include <cmath>
#include <string>

#include "base/FileNameHash.h"
#include "bindings/tbx/ReloadOperation.h"
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxTypes.h"
#include "platform/android/PlayerJavaBridges.h"
#include "platform/runtime/app/Application.h"
#include "platform/runtime/app/ResourceOperations.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/core/Object.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/TextureFormat.h"
#include "platform/runtime/scene/TagManager.h"
#include "script/registry/ToluaFix.h"
#include "storage/runtime/ResourceNameIndex.h"
#include "storage/vfs/Vfs.h"

namespace {

// The class a load asks for without a type name: any.
constexpr int kAnyClass = 1;

// The resource hash of argument 1: none given is 0, a string its hashFileName (0 for the
// empty string), a number its integer value; any other value raises the binding's "ferror".
uint32_t resourceHash(lua_State* L, const char* fn) {
    if (lua_gettop(L) < 1) return 0;
    switch (lua_type(L, 1)) {
        case LUA_TSTRING: {
            // The switch tests the raw Lua type, so a string of digits counts as a name: "123" is
            // hashed, while the number 123 is taken as a hash already made.
            const char* name = lua_tostring(L, 1);
            return name[0] ? hashFileName(name) : 0;
        }
        case LUA_TNUMBER: return tbx_checkuint(L, 1, fn);
        // tbx_ferror must not return here: no value is given for this case.
        default: tbx_ferror(L, fn);
    }
}

// Hash 0 stands for "no resource" and is never looked up, so a missing argument, an empty name and
// the number 0 all end as a null entry.
const rt::ResourceManager::Entry* findResource(uint32_t hash) {
    return hash ? findResourceByHash(rt::GetResourceManager(), hash) : nullptr;
}

// An integer argument for a format test: false when the value is no whole number.
bool integerArgument(lua_State* L, int lo, int* out) {
    // The type must be number itself: the string "4", which Lua would convert, is refused.
    if (lua_gettop(L) < lo || lua_type(L, lo) != LUA_TNUMBER) return false;
    const double v = lua_tonumber(L, lo);
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. NaN fails the first test, as it differs from itself; an infinity equals its own
    // floor and falls to the range tests. So 4 passes, while 4.5 and 2147483648 are refused, and
    // *out keeps its value.
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) return false;
    *out = static_cast<int>(v);
    return true;
}

// ---- Resources --------------------------------------------------------------------------

int load(lua_State* L, const char* fn) {
    // All arguments are read before anything is loaded, so a wrong one raises its error without
    // leaving a load behind.
    const uint32_t hash = resourceHash(L, fn);
    const int top = lua_gettop(L);
    // An explicit nil as the class name also raises: to pass the third argument, a caller has to
    // name a class.
    if (top >= 2 && lua_type(L, 2) != LUA_TSTRING) tbx_ferror(L, fn);
    const int wanted = top >= 2 ? rt::StringToClassID(lua_tostring(L, 2)) : kAnyClass;
    const bool unloadStreams = top >= 3 ? tbx_checkboolean(L, 3, fn) : false;

    const rt::ResourceManager::Entry* entry = findResource(hash);
    rt::Object* object = entry ? rt::LoadAssetOfRef(entry->object) : nullptr;
    // Runs after the load, which may itself open streams, and also when no entry was found.
    if (unloadStreams) rt::GetPersistentManager().UnloadNonDirtyStreams();
    // With a class name, a missing object or one of another class gives no result at all; without
    // one, a missing object is pushed as it is and the caller gets one result. The ids must be
    // equal, so a base class does not match: asking for Texture refuses a Texture2D. The object
    // has been loaded by then, and a refusal here does not unload it.
    if (wanted != kAnyClass && !(object && object->GetClassID() == wanted)) return 0;
    toluafix_pushusertype_tbxobject(L, object);
    return 1;
}

// Queues the load and returns at once. An unknown name returns nothing and its callback is not
// registered, so a caller must test the result before waiting for the callback.
int loadAsync(lua_State* L, const char* fn) {
    const uint32_t hash = resourceHash(L, fn);
    if (hash == 0) return 0;
    const rt::ResourceManager::Entry* entry = findResource(hash);
    if (!entry) return 0;  // no operation for a name the game does not have
    rt::AsyncOperation* op = rt::LoadResourceAsync(entry->object);
    // The operation outlives this call, so it keeps an integer handle to the Lua function and not
    // a stack position. The function is taken only when exactly two arguments are given.
    if (lua_gettop(L) == 2) op->SetLuaHandle(toluafix_ref_function(L, 2, 0));
    op->Release();  // the queue holds its own reference
    // Pushed as a number, not an integer, because the hash is unsigned: 4000000000 does not fit a
    // signed 32-bit integer. The result can be passed back to Load, which accepts a hash in place
    // of the name.
    lua_pushnumber(L, hash);
    return 1;
}

int unloadUnusedAssets(lua_State* L, const char*) {
    rt::AsyncOperation* op = rt::UnloadUnusedAssetsAsync();
    if (lua_gettop(L) >= 1) op->SetLuaHandle(toluafix_ref_function(L, 1, 0));
    // As in loadAsync, this drops the reference the call handed over; the operation must not be
    // used after it.
    op->Release();
    return 0;
}

void unloadAsset(rt::Object* object) {
    if (object) rt::UnloadLoadedAsset(object);
}
void unloadAssetAfter(rt::Object* object, float) { unloadAsset(object); }  // the unload takes no time

// Nothing is returned both when the request is refused and when the reload runs without a
// callback; only the queued form answers true.
int reloadMainData(lua_State* L, const char*) {
    const int top = lua_gettop(L);
    if (top < 2 || lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING) return 0;
    const char* path = lua_tostring(L, 1);
    const char* key = lua_tostring(L, 2);
    VfsReadStream stream;
    // The stream is opened only to learn whether the path can be read, and closed again at once,
    // so a bad path is refused before any reload starts.
    if (!vfsOpenStream(&vfsTable3D, path, &stream)) return 0;
    vfsCloseStream(&stream);
    rt::LogMessage(rt::kLogLog, "ReloadMainData\n");
    // With a function the reload goes through the preload queue, and true means that it was
    // queued, not that it has finished. A third argument of another kind is ignored and the direct
    // reload below is used.
    if (top >= 3 && lua_type(L, 3) == LUA_TFUNCTION) {
        auto* op = new ReloadOperation(path, key, toluafix_ref_function(L, 3, 0));
        rt::GetPreloadManager().AddToQueue(op);
        op->Release();
        lua_pushboolean(L, 1);
        return 1;
    }
    ReloadMainData(path, key);
    return 0;
}

void unloadNonDirtyStreams() { rt::GetPersistentManager().UnloadNonDirtyStreams(); }

// The null test is needed because the instance id is read from the object.
void preloadDependencies(rt::Object* object) {
    if (object) rt::PreloadDependencies(object->GetInstanceID());
}

int layers(lua_State* L, const char*) {
    lua_newtable(L);
    // Covers layer numbers 0 to 31. Layers without a name are left out, so the table may have
    // fewer than 32 keys.
    for (int layer = 0; layer < 32; ++layer) {
        const std::string& name = rt::LayerToName(layer);
        if (name.empty()) continue;
        // The name is pushed first and the number second, as lua_rawset expects, with the table
        // below them at -3. If two layers share a name, the higher number replaces the lower.
        tbx_pushstring(L, name);
        lua_pushinteger(L, layer);
        lua_rawset(L, -3);
    }
    return 1;
}

// ---- SystemInfo -------------------------------------------------------------------------

int supportsTextureFormat(lua_State* L, const char*) {
    int format = 0;
    // The order matters: the argument must be a whole number before it is checked as a format, and
    // a valid format before it is cast to the enum and shown to the device. A failure at any step
    // answers false and raises nothing.
    const bool supported = integerArgument(L, 1, &format) && rt::IsValidTextureFormat(format) &&
                           rt::GetGfxDevice().IsFormatSupported(static_cast<rt::TextureFormat>(format));
    lua_pushboolean(L, supported);
    return 1;
}

int supportsRenderTextureFormat(lua_State* L, const char*) {
    const rt::GfxDevice& device = rt::GetGfxDevice();
    int format = 0;
    // The device is asked first, so one without render textures answers false whatever the
    // argument is.
    const bool supported = device.SupportsRenderTextures() && integerArgument(L, 1, &format) &&
                           device.IsRenderTextureFormatSupported(format);
    lua_pushboolean(L, supported);
    return 1;
}

using tbx::body;
using tbx::function;
using zvb::property;

// Rows made with body read the Lua stack themselves, so their signature is written out as text;
// when such a function changes its arguments or results, change its text too.
const zvb::Member kResourcesMembers[] = {
    {"Load", body<&load>, "Resources_USER_Load",
     "function (name: string or hash: integer [, className: string [, unloadStreams: boolean]]) -> the object (its "
     "own class) or nil, or nothing"},
    {"LoadAsync", body<&loadAsync>, "Resources_USER_LoadAsync",
     "function (name: string or hash: integer [, done: function]) -> integer (the name's hash) or nothing"},
    {"UnloadUnusedAssets", body<&unloadUnusedAssets>, "Resources_UnloadUnusedAssets", "function ([done: function])"},
    {"UnloadAsset", tbx::functionByArity<&unloadAsset, &unloadAssetAfter>, "Resources_USER_UnloadAsset"},
    {"ReloadMainData", body<&reloadMainData>, "Resources_ReloadMainData",
     "function (path: string, key: string [, done: function]) -> true (with done) or nothing; hand-written"},
    {"UnloadNonDirtyStreams", function<&unloadNonDirtyStreams>, "Resources_UnloadNonDirtyStreams"},
    {"PreloadDependencies", function<&preloadDependencies>, "Resources_USER_PreloadDependencies"},
    {"GetLayer", body<&layers>, "Resources_GetLayer", "function () -> {[layer name] = layer number}"},
};

// The four properties are given a getter and no setter.
const zvb::Member kSystemInfoMembers[] = {
    property("processorCount", "SystemInfo_Get_USER_PropProcessorCount", function<&rt::GetProcessorCount>),
    property("systemMemorySize", "SystemInfo_Get_PropSystemMemorySize", function<&rt::GetPhysicalMemoryMB>),
    property("deviceName", "SystemInfo_Get_PropDeviceName", function<&rt::GetDeviceName>),
    property("deviceModel", "SystemInfo_Get_PropDeviceModel", function<&rt::GetDeviceModel>),
    {"SupportsTextureFormat", body<&supportsTextureFormat>, "SystemInfo_SupportsTextureFormat",
     "function (format: integer) -> boolean; hand-written"},
    {"SupportsRenderTextureFormat", body<&supportsRenderTextureFormat>, "SystemInfo_SupportsRenderTextureFormat",
     "function (format: integer) -> boolean; hand-written"},
};

}  // namespace

// tolua_open comes first because it prepares the registry tables that tolua's class registration
// relies on. Neither table stands for a runtime class, hence the empty base, the class id -1 and
// no collector.
int register_all_BaseClass(lua_State* L) {
    tolua_open(L);
    tbx_registerClass(L, "Resources", "Resources", "", -1, nullptr, kResourcesMembers);
    tbx_registerClass(L, "SystemInfo", "SystemInfo", "", -1, nullptr, kSystemInfoMembers);
    return 1;
}
