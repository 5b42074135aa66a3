// The run command's road: the sample game packed with zpak, mounted by the desktop player,
// the main Lua state built and the entry script run, its log printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/ShellCommand.h"
#include "support/VfsFixtures.h"

namespace {

struct Result {
    int status;
    std::string out;
};

Result runCommand(const std::string& command) {
    Result r{-1, ""};
    r.status = zvtest::runShell(command + " 2>&1", &r.out);
    return r;
}

const std::string kPlayer = std::string(ZV_BINARY_DIR) + "/src/player/zorv_player";
const std::string kZpak = std::string(ZV_BINARY_DIR) + "/tools/zpak";

TEST(Player, PlaysTheSampleGameFromItsPackage) {
    testfiles::TempDir tmp;
    const std::string pak = tmp / "demo.pak";
    Result pack = runCommand(kZpak + " create " + pak + " -C " + ZV_SOURCE_DIR + "/samples/demo scripts");
    ASSERT_EQ(pack.status, 0) << pack.out;

    Result play = runCommand(kPlayer + " " + pak);
    EXPECT_EQ(play.status, 0) << play.out;
    for (const char* line : {
             "demo: main\n",
             "hello, player (from scripts/game/greeter.lua)\n",
             "md5('zorvane') =\t05C48A4DC54F087C530206483B51F453\n",
             "int64:\t9007199254740994\tuint64 max:\t18446744073709551615\n",
             "Vector3:\t(3, 0, 4)\tlength\t5\tnormalized\t(0.6, 0, 0.8)\n",
             "cjson:\t[1,2,{\"name\":\"demo\"}]\n",
             "bit:\t000000ff\n",
         })
        EXPECT_NE(play.out.find(line), std::string::npos) << line << "in:\n" << play.out;
    EXPECT_EQ(play.out.find("[LUA ERROR]"), std::string::npos) << play.out;
}

TEST(Player, AScriptErrorIsPrintedAndFailsTheRun) {
    testfiles::TempDir tmp;
    ASSERT_TRUE(vfstest::writeFileBytes(tmp / "scripts/main.lua",
                                        vfstest::bytesOf("function main() log('before') error('broken') end")));
    Result play = runCommand(kPlayer + " " + tmp.pathWithSlash());
    EXPECT_EQ(play.status, 1);
    EXPECT_NE(play.out.find("before\n"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("[LUA ERROR] [string \"scripts/main.lua\"]:1: broken"), std::string::npos) << play.out;

    Result missing = runCommand(kPlayer + " " + (tmp / "nothing/"));
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("module 'main' not found"), std::string::npos) << missing.out;
}

}  // namespace
