// Scripts: the sample game's entry script, texts with and without a byte-order mark, a
// syntax error, and precompiled chunks the virtual machine dumps itself.
#include <lua.hpp>

#include <string>

#include "FuzzSeeds.h"
#include "support/TestFiles.h"

namespace {

std::string dumped(const char* source) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string out;
    std::string chunk = std::string("return string.dump(function() ") + source + " end)";
    if (luaL_dostring(L, chunk.c_str()) == 0) {
        std::size_t n = 0;
        const char* bytes = lua_tolstring(L, -1, &n);
        out.assign(bytes, n);
    }
    lua_close(L);
    return out;
}

}  // namespace

ZV_FUZZ_SEEDS(script_loader) {
    const std::string sample = testfiles::readFileText(std::string(ZV_SOURCE_DIR) + "/samples/demo/scripts/main.lua");
    if (!sample.empty()) seeds.add("sample-main", sample);
    seeds.add("module", "local M = {}\nfunction M.f(a, b) return a .. b, #a, {x = 1.5e3} end\nreturn M\n");
    seeds.add("mark", "\xEF\xBB\xBFreturn 'no mark'");
    seeds.add("syntax-error", "local = 1");
    seeds.add("short", "x=1");
    seeds.add("dumped", dumped("local t = {} for i = 1, 3 do t[i] = i * 2 end return t"));
    seeds.add("dumped-marked", "\xEF\xBB\xBF" + dumped("return 42"));
}
