// Flags, keys and the small helpers of the class runtime's native interface.
#include <cstdlib>
#include <cstring>

#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

namespace classrt {
const char* const kLogTag = "Zorvane";
}  // namespace classrt

// Shared by the whole process, not kept per Lua state: a flag changed for one state changes for
// every other.
int32_t toluaflags = kToluaFlagStrict;

void tolua_setflag(int32_t flag, bool on) {
    if (on) {
        toluaflags |= flag;
    } else {
        toluaflags &= ~flag;
    }
}

// With a mask of several bits, one set bit is enough: flags 1 and mask 3 give true. A mask of 0
// gives false.
bool tolua_getflag(int32_t flag) { return (toluaflags & flag) != 0; }

namespace {
// Any four distinct static objects: only their addresses matter.
char g_tagKey, g_getTagKey, g_setTagKey, g_baseKey;

// Handed out in rotation, so the fifth tolua_buffinit reuses the first buffer. At most four
// strings may be under construction at once, across all Lua states.
luaL_Buffer g_buffers[4];
unsigned g_nextBuffer = 0;
}  // namespace

// These addresses serve as light userdata keys, which cannot collide with a string or number key a
// script uses.
void* tolua_tag() { return &g_tagKey; }
void* tolua_gettag() { return &g_getTagKey; }
void* tolua_settag() { return &g_setTagKey; }
void* tolua_basekey() { return &g_baseKey; }

// Works from any coroutine, since all threads of a state share the registry. The registry slot
// keeps the thread alive after the pop. tolua_setluabaseridx must have filled the slot first.
lua_State* tolua_getmainstate(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kMainThread);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

// Leaves the message on the stack and returns; unlike luaL_argerror it does not raise, so the
// caller has to. For `obj:move("x")`, a bad argument 2 is reported as #1, and a bad argument 1 as
// a bad self.
void tolua_argerror(lua_State* L, int narg, const char* message) {
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar)) {
        lua_pushfstring(L, "bad argument #%d (%s)", narg, message);
        return;
    }
    lua_getinfo(L, "n", &ar);
    const char* name = ar.name ? ar.name : "?";
    if (ar.namewhat && std::strcmp(ar.namewhat, "method") == 0) {
        // As Lua counts for methods: self is not an argument the caller wrote.
        --narg;
        if (narg == 0) {
            luaL_where(L, 1);
            lua_pushfstring(L, "calling '%s' on bad self (%s)", name, message);
            lua_concat(L, 2);
            return;
        }
    }
    luaL_where(L, 1);
    lua_pushfstring(L, "bad argument #%d to '%s' (%s)", narg, name, message);
    lua_concat(L, 2);
}

// Pushes exactly one string on both paths, such as "a.lua:12:" with 12 returned. C functions have
// no current line and, like a level past the stack's end, give "" and -1.
int tolua_where(lua_State* L, int level) {
    lua_Debug ar;
    if (lua_getstack(L, level, &ar)) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d:", ar.short_src, ar.currentline);
            return ar.currentline;
        }
    }
    lua_pushliteral(L, "");
    return -1;
}

// The buffer stays owned here and is not to be freed. It may keep partial pieces on the Lua stack,
// so the caller's own pushes and pops must balance until tolua_pushresult.
luaL_Buffer* tolua_buffinit(lua_State* L) {
    luaL_Buffer* b = &g_buffers[g_nextBuffer];
    g_nextBuffer = (g_nextBuffer + 1) % 4;
    luaL_buffinit(L, b);
    return b;
}

void tolua_addchar(luaL_Buffer* b, char c) { luaL_addchar(b, c); }
void tolua_addlstring(luaL_Buffer* b, const char* s, size_t len) { luaL_addlstring(b, s, len); }
void tolua_addstring(luaL_Buffer* b, const char* s) { luaL_addstring(b, s); }
void tolua_pushresult(luaL_Buffer* b) { luaL_pushresult(b); }

const char* tolua_tolstring(lua_State* L, int index, size_t* len) { return lua_tolstring(L, index, len); }
void tolua_pushlstring(lua_State* L, const char* s, size_t len) { lua_pushlstring(L, s, len); }
void* tolua_newuserdata(lua_State* L, size_t size) { return lua_newuserdata(L, size); }
size_t tolua_objlen(lua_State* L, int index) { return lua_objlen(L, index); }
int tolua_getn(lua_State* L, int index) { return static_cast<int>(lua_objlen(L, index)); }
lua_Integer tolua_tointeger(lua_State* L, int index) { return lua_tointeger(L, index); }

// Compiles without running: pushes the chunk as a function and returns 0, or pushes the error
// message and returns a nonzero status.
int tolua_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    return luaL_loadbuffer(L, buff, size, name);
}

int tolua_strlen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// Copies by length, so `s` needs no terminator and zero bytes inside it survive: 3 bytes take a
// block of 4. Returns null when memory runs out. The caller owns the block and gives it back
// through tolua_freebuffer, which matches this malloc.
char* tolua_tocbuffer(const char* s, size_t size) {
    char* copy = static_cast<char*>(std::malloc(size + 1));
    if (!copy) return nullptr;
    if (s && size) std::memcpy(copy, s, size);
    copy[size] = '\0';
    return copy;
}

void tolua_freebuffer(void* buffer) { std::free(buffer); }
