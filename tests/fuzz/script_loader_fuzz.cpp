// Script files of outside bytes loaded by the scripts' module searcher (found through the
// 2D file utilities), compiled and never run: a text that compiles gives a function, and
// anything else, a precompiled chunk above all, the loader's error.
#include <sys/stat.h>

#include <string>

#include "FuzzSupport.h"
#include "platform/engine2d/files/FileUtils.h"
#include "script/state/LuaStackSetup.h"

namespace {

lua_State* g_L = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    const std::string root = zvfuzz::scratchFile("scripts-root/");
    if (!g_L) {
        ::mkdir(root.c_str(), 0755);
        ::mkdir((root + "scripts").c_str(), 0755);
        e2d::FileUtils::getInstance()->addSearchPath(root);
        g_L = luaL_newstate();
        luaL_openlibs(g_L);
    }
    if (!zvfuzz::writeFile(root + "scripts/fuzz/module.lua", data, size) &&
        !(::mkdir((root + "scripts/fuzz").c_str(), 0755) == 0 &&
          zvfuzz::writeFile(root + "scripts/fuzz/module.lua", data, size)))
        return 0;
    lua_settop(g_L, 0);
    lua_pushcfunction(g_L, uilayer_lua_loader);
    lua_pushliteral(g_L, "fuzz.module");
    const int status = lua_pcall(g_L, 1, 1, 0);
    if (status == 0) {
        // A chunk, or the module name when the file was too short to load.
        ZV_FUZZ_CHECK(lua_isfunction(g_L, -1) || (size <= 3 && lua_isstring(g_L, -1)));
        // Text only: whatever the bytes, a chunk comes from a text (after an optional mark).
        if (lua_isfunction(g_L, -1)) {
            const std::size_t skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
            ZV_FUZZ_CHECK(size <= skip || data[skip] != 0x1B);
        }
    } else {
        const char* message = lua_tostring(g_L, -1);
        ZV_FUZZ_CHECK(message && std::string(message).rfind("error loading module fuzz.module from file "
                                                            "scripts/fuzz/module.lua :\n\t",
                                                            0) == 0);
    }
    lua_settop(g_L, 0);
    lua_gc(g_L, LUA_GCSTEP, 0);
    zvfuzz::clearLogs();
    return 0;
}
