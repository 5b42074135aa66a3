// require through the scripts/ searcher: from a package mounted in the 2D search table and
// from the 2D file utilities' search paths, with the byte-order mark, short files, missing
// files and files that do not compile.
#include <gtest/gtest.h>

#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "script/state/LuaStackSetup.h"
#include "storage/package/Package.h"
#include "storage/vfs/Vfs.h"
#include "support/LuaStackFixture.h"
#include "support/LuaTestState.h"
#include "support/VfsFixtures.h"

namespace {

using vfstest::bytesOf;

// Runs `require` and the searcher behind it on the fixture's Lua state and checks the module's
// value, the error text or the Android log. Script files come from a package written into a
// temporary directory and mounted in vfsTable2D, or from plain files under that directory once it
// is added to the 2D file utilities' search paths. The mount table is global, so it is put back
// after each test.
class UiLayerLuaLoaderTest : public zvtest::LuaStackTest {
protected:
    // The open packages are found through the table's own slots, so they have to be closed before
    // vfsInit starts the table over.
    void TearDown() override {
        for (int i = 0; i < vfsTable2D.frontCount.load(); ++i) zp::closePackage(vfsTable2D.slots[i].package);
        vfsInit(&vfsTable2D);
        zvtest::LuaStackTest::TearDown();
    }
    void mountPackage(const std::vector<vfstest::VfsPackageFile>& files) {
        const std::string pak = dir / "game.pak";
        ASSERT_TRUE(vfstest::writeVfsPackage(pak, files));
        ASSERT_EQ(vfsMount(&vfsTable2D, pak.c_str(), true, "", false, false), 1);
    }
    testfiles::TempDir dir;
};

// Level 1 of debug.getinfo is the chunk itself, so `source` shows the chunk name the loader passed
// on, without a leading '@' or '='.
const char kModuleX[] = "return {name = 'x', source = debug.getinfo(1, 'S').source}";

TEST_F(UiLayerLuaLoaderTest, RequiresFromAMountedPackage) {
    mountPackage({
        {"scripts/a/b/x.lua", bytesOf(kModuleX), vfstest::kCodecLz4Chunked},
        {"scripts/x/lua.lua", bytesOf("return 'x/lua'"), vfstest::kCodecZlib},
        {"scripts/bom.lua", bytesOf("\xEF\xBB\xBFreturn 'no mark'"), vfstest::kCodecPlain},
    });
    // Dots become slashes and .lua is appended, giving scripts/a/b/x.lua; the second `require`
    // gets the table already kept in package.loaded.
    EXPECT_EQ(eval("require('a.b.x').name, require('a.b.x').source"), "x,scripts/a/b/x.lua");
    // The dot in 'x.lua' is no extension: it becomes a slash too, so the file is
    // scripts/x/lua.lua.
    EXPECT_EQ(eval("require 'x.lua'"), "x/lua");
    EXPECT_EQ(eval("require 'bom'"), "no mark");
    EXPECT_FALSE(android::logContains("can not get file data"));
}

TEST_F(UiLayerLuaLoaderTest, RequiresFromAPlainDirectory) {
    ASSERT_TRUE(vfstest::writeFileBytes(dir / "scripts/a/b/x.lua", bytesOf(kModuleX)));
    e2d::FileUtils::getInstance()->addSearchPath(dir.pathWithSlash());
    EXPECT_EQ(eval("require('a.b.x').name, require('a.b.x').source"), "x,scripts/a/b/x.lua");
}

TEST_F(UiLayerLuaLoaderTest, FilesOfThreeBytesOrFewerAreNotLoaded) {
    // A plain directory: a package keeps no entry of zero bytes at all.
    const char* contents[] = {"", "1", "--", "abc", "x=1 "};  // "abc" would not even compile
    // The index ties each text to its file, t0 to t4; only t4, padded by a space to four bytes, is
    // long enough to load.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(vfstest::writeFileBytes(dir / ("scripts/t" + std::to_string(i) + ".lua"), bytesOf(contents[i])));
    e2d::FileUtils::getInstance()->addSearchPath(dir.pathWithSlash());
    for (const char* name : {"t0", "t1", "t2", "t3"}) {
        const std::string error = zvtest::withoutPosition(run(std::string("require '") + name + "'"));
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind(std::string("module '") + name + "' not found:", 0), 0u) << error;
    }
    // A file that is there but too short is passed over without the log line a missing file gets.
    EXPECT_FALSE(android::logContains("can not get file data"));
    EXPECT_EQ(run("require 't4'"), "");
    EXPECT_EQ(eval("x"), "1");
}

TEST_F(UiLayerLuaLoaderTest, MissingFileIsLoggedAndLeftToTheOtherSearchers) {
    const std::string error = zvtest::withoutPosition(run("require 'no.such'"));
    EXPECT_EQ(error.rfind("module 'no.such' not found:", 0), 0u) << error;
    // The searcher's message is the module name, after the preload searcher's.
    EXPECT_NE(error.find("no field package.preload['no.such']no.such"), std::string::npos) << error;
    EXPECT_TRUE(android::logContains("can not get file data of scripts/no/such.lua"));

    // Called directly, the searcher hands back the module name as a string instead of a loader
    // function; `require` adds such strings to its message.
    lua_pushcfunction(L, uilayer_lua_loader);
    lua_pushliteral(L, "direct");
    lua_call(L, 1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "direct");
    lua_settop(L, 0);
}

TEST_F(UiLayerLuaLoaderTest, SyntaxErrorRaisesTheLoadError) {
    mountPackage({{"scripts/ui/bad.lua", bytesOf("local = 1"), vfstest::kCodecPlain}});
    const std::string error = run("require 'ui.bad'");
    EXPECT_EQ(error.rfind("error loading module ui.bad from file scripts/ui/bad.lua :\n\t"
                          "[string \"scripts/ui/bad.lua\"]:1:",
                          0),
              0u)
        << error;
}

TEST_F(UiLayerLuaLoaderTest, PrecompiledChunksAreRefusedLikeSyntaxErrors) {
    // A real chunk of the virtual machine's own, and the start of a forged one.
    ASSERT_EQ(run("dumped = string.dump(function() return 'compiled' end)"), "");
    lua_getglobal(L, "dumped");
    std::size_t length = 0;
    const char* dumped = lua_tolstring(L, -1, &length);
    // Copied by length, since a compiled chunk can contain zero bytes.
    const vfstest::Bytes compiled(dumped, dumped + length);
    lua_pop(L, 1);
    ASSERT_EQ(compiled[0], 0x1B);
    vfstest::Bytes forged = bytesOf("\x1bLJ\x02\x00");
    forged.resize(112, 0xFF);
    vfstest::Bytes marked = bytesOf("\xEF\xBB\xBF");
    // Here the raw data begins with 0xEF, so the chunk's own 0x1B comes to light only behind the
    // mark.
    marked.insert(marked.end(), compiled.begin(), compiled.end());
    mountPackage({
        {"scripts/bin/compiled.lua", compiled, vfstest::kCodecPlain},
        {"scripts/bin/forged.lua", forged, vfstest::kCodecPlain},
        {"scripts/bin/marked.lua", marked, vfstest::kCodecZlib},
    });
    for (const char* name : {"compiled", "forged", "marked"}) {
        SCOPED_TRACE(name);
        const std::string error = run(std::string("require 'bin.") + name + "'");
        const std::string start =
            std::string("error loading module bin.") + name + " from file scripts/bin/" + name + ".lua :\n\t";
        EXPECT_EQ(error.rfind(start, 0), 0u) << error;
        EXPECT_GT(error.size(), start.size()) << error;
    }
    EXPECT_EQ(eval("package.loaded['bin.compiled']"), "nil");
}

TEST_F(UiLayerLuaLoaderTest, PreloadComesFirst) {
    mountPackage({{"scripts/pre/mod.lua", bytesOf("return 'from the file'"), vfstest::kCodecPlain}});
    // The preload searcher runs before the others, so the packaged file of the same name is not
    // used.
    ASSERT_EQ(run("package.preload['pre.mod'] = function() return 'from preload' end"), "");
    EXPECT_EQ(eval("require 'pre.mod'"), "from preload");
}

TEST(ConverDot, MapsOnlyTheDot) {
    EXPECT_EQ(conver_dot('.'), '/');
    for (int c : {int('a'), int('/'), int('_'), int('0'), 0}) EXPECT_EQ(conver_dot(c), c);
}

}  // namespace
