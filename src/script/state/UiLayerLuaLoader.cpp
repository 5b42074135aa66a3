// The searcher that reads the scripts' modules from "scripts/" through the file layer.
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "script/state/LuaStackSetup.h"
#include "storage/fileutils/UiFileUtils.h"
#include "base/ZorvStackStringT.h"

namespace {

enum class LoadResult { Chunk, NotLoaded, Error };

// Leaves the chunk, or the error message, on the stack. Every C++ object is gone by the time
// the caller raises, so the file buffer is freed on every path.
LoadResult loadModule(lua_State* L, const char* name) {
    ZorvStackStringT<char, 256> path("scripts/");
    path += name;
    for (std::size_t i = 0; i < path.length(); ++i) path[i] = static_cast<char>(conver_dot(path[i]));
    path += ".lua";

    e2d::Data data = UiFileUtils::getFileDataFromFileSytem(path.c_str(), false);
    // An empty file still has a buffer: it counts as a short file, not a missing one.
    if (!data.getBytes()) {
        e2d::log("can not get file data of %s", path.c_str());
        return LoadResult::NotLoaded;
    }
    const char* bytes = reinterpret_cast<const char*>(data.getBytes());
    std::size_t size = data.getSize();
    if (size <= 3) return LoadResult::NotLoaded;
    if (std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    // Text only: scripts come from downloaded packages, and the virtual machine trusts a
    // precompiled chunk's bytes. A binary chunk fails here like a syntax error.
    if (luaL_loadbufferx(L, bytes, size, path.c_str(), "t") != 0) {
        const char* message = lua_tostring(L, -1);
        lua_pushfstring(L, "error loading module %s from file %s :\n\t%s", name, path.c_str(),
                        message ? message : "?");
        return LoadResult::Error;
    }
    return LoadResult::Chunk;
}

}  // namespace

int conver_dot(int c) { return c == '.' ? '/' : c; }

int uilayer_lua_loader(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    switch (loadModule(L, name)) {
    case LoadResult::Chunk:
        return 1;
    case LoadResult::Error:
        return lua_error(L);
    case LoadResult::NotLoaded:
        break;
    }
    lua_pushvalue(L, 1);
    return 1;
}
