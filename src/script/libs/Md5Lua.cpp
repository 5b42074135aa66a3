// The script globals md5(text) and GetFileMd5(path).
#include <string>

#include "script/libs/NativeLibs.h"
#include "storage/Md5.h"

namespace {

int md5Lua(lua_State* L) {
    if (!lua_isstring(L, 1)) {  // strings, and numbers in their Lua text form
        lua_pushliteral(L, "");
        return 1;
    }
    // The length comes from Lua, so text with embedded zero bytes is hashed whole.
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 1, &length);
    unsigned char digest[16];
    MD5_buffer(digest, bytes, length);
    // Two characters for each of the 16 digest bytes and no room for a terminator, hence the push
    // by explicit length.
    char text[32];
    MD52String(text, digest);
    lua_pushlstring(L, text, sizeof text);
    return 1;
}

int getFileMd5Lua(lua_State* L) {
    // Numbers pass this test too and are used as paths in their text form.
    if (!lua_isstring(L, 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    std::string digest = GetFileMd5(lua_tostring(L, 1));
    lua_pushlstring(L, digest.data(), digest.size());
    return 1;
}

}  // namespace

int luaopen_md5(lua_State* L) {
    lua_pushcfunction(L, md5Lua);
    lua_setglobal(L, "md5");
    lua_pushcfunction(L, getFileMd5Lua);
    lua_setglobal(L, "GetFileMd5");
    return 0;
}
