// The Lua module "media": voice conversion for scripts.
#include <algorithm>
#include <climits>
#include <vector>

#include "host/MediaLua.h"
#include "host/VoiceConversion.h"
#include "script/libs/NativeLibs.h"

namespace {

// pcmToAmrEndode(pcm) -> the AMR file image. Encodes a copy: Lua strings are immutable
// and may be shared.
int mediaPcmToAmrEndode(lua_State* L) {
    size_t size = 0;
    const char* pcm = luaL_checklstring(L, 1, &size);
    if (size == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    luaL_argcheck(L, size <= static_cast<size_t>(INT_MAX), 1, "recording too long");
    std::vector<char> buffer(std::max<size_t>(size, 6));
    std::copy(pcm, pcm + size, buffer.begin());
    int amr = pcmToAmrEndode(buffer.data(), static_cast<int>(size), buffer.data());
    lua_pushlstring(L, buffer.data(), static_cast<size_t>(amr));
    return 1;
}

// amrToWav(bytes) -> bytes: scripts play AMR as it is.
int mediaAmrToWav(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

}  // namespace

int luaopen_media(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"pcmToAmrEndode", mediaPcmToAmrEndode},
        {"amrToWav", mediaAmrToWav},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    return 1;
}

namespace host {

void InstallLuaModules() { setLuaPreloadOpener("media", luaopen_media); }

}  // namespace host
