// The shipped shared library loads the way the Java side loads it (every symbol resolved at
// once, nothing shared with the program), runs on LuaJIT, and answers through its entry points.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace {

const std::string kLibrary = std::string(ZV_BINARY_DIR) + "/libzorvane.so";

TEST(SharedLibrary, LoadsWithEverySymbolResolvedAndNeedsNoPlainLua) {
    struct stat st;
    if (stat(kLibrary.c_str(), &st) != 0) GTEST_SKIP() << "not built in this configuration (sanitizer builds)";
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

}  // namespace
