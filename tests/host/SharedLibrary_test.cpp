// The shipped shared library loads the way the Java side loads it (every symbol resolved at
// once, nothing shared with the program), runs on LuaJIT, and answers through its entry points.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace {

const std::string kLibrary = std::string(ZV_BINARY_DIR) + "/libzorvane.so";

// The shipped library exists in the normal build only. Builds whose programs link the shared
// object (ZV_LINK_SHARED) make it for them, without the install on load.
bool shippedLibraryMissing() {
#ifdef ZV_LINK_SHARED
    return true;
#else
    struct stat st;
    return stat(kLibrary.c_str(), &st) != 0;
#endif
}

TEST(SharedLibrary, LoadsWithEverySymbolResolvedAndNeedsNoPlainLua) {
    if (shippedLibraryMissing()) GTEST_SKIP() << "not built in this configuration (sanitizer builds)";
    void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();

    typedef uint32_t (*HashFn)(const char*);
    HashFn hash = reinterpret_cast<HashFn>(dlsym(handle, "_Z12hashFileNamePKc"));
    ASSERT_NE(nullptr, hash);
    EXPECT_EQ(0xD839C6EAu, hash("ABC"));

    link_map* map = nullptr;
    ASSERT_EQ(0, dlinfo(handle, RTLD_DI_LINKMAP, &map));
    bool luajit = false;
    for (link_map* m = map; m; m = m->l_next) {
        std::string name = m->l_name ? m->l_name : "";
        EXPECT_EQ(std::string::npos, name.find("liblua5.1.so")) << name;
        if (name.find("libluajit-5.1.so") != std::string::npos) luajit = true;
    }
    EXPECT_TRUE(luajit);
    dlclose(handle);
}

// Loading the library installs every subsystem's part before anything is called: the host's
// "media" module is among the preloaded modules of the library's own set-up. Lua is reached
// through the library too (the program itself must not load LuaJIT before it).
TEST(SharedLibrary, LoadingInstallsTheSubsystems) {
    if (shippedLibraryMissing()) GTEST_SKIP() << "not built in this configuration (sanitizer builds)";
    void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
#define ZV_FROM_LIBRARY(name, symbol) auto name = reinterpret_cast<decltype(&symbol)>(dlsym(handle, #symbol))
    ZV_FROM_LIBRARY(newState, luaL_newstate);
    ZV_FROM_LIBRARY(openLibs, luaL_openlibs);
    ZV_FROM_LIBRARY(loadString, luaL_loadstring);
    ZV_FROM_LIBRARY(pcall, lua_pcall);
    ZV_FROM_LIBRARY(toString, lua_tolstring);
    ZV_FROM_LIBRARY(close, lua_close);
#undef ZV_FROM_LIBRARY
    lua_CFunction extensions = reinterpret_cast<lua_CFunction>(dlsym(handle, "_Z22luaopen_lua_extensionsP9lua_State"));
    ASSERT_TRUE(newState && openLibs && loadString && pcall && toString && close && extensions);

    lua_State* L = newState();
    openLibs(L);
    extensions(L);
    ASSERT_EQ(0, loadString(L, "return type(package.preload.media) .. ' ' .. type(package.preload.gridmap)"));
    ASSERT_EQ(0, pcall(L, 0, 1, 0));
    EXPECT_STREQ("function function", toString(L, -1, nullptr));
    close(L);
    dlclose(handle);
}

}  // namespace
