#pragma once
// Runs the desktop player as a user does, for the tests of tests/player: its exit status, its
// standard output and its standard error apart. Every run names a data folder of the test's
// own (--data), so no test writes into the user's data folder.
#include <string>

#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace playertest {

struct PlayerRun {
    int status = -1;
    std::string out;
    std::string err;
};

#ifdef ZV_BINARY_DIR
inline std::string playerPath() { return std::string(ZV_BINARY_DIR) + "/src/player/zorv_player"; }

// `environment` goes before the command ("HOME=/x XDG_DATA_HOME="); with an empty
// `dataDir` no --data is given (the environment must then name a scratch data home).
inline PlayerRun runPlayer(const std::string& dataDir, const std::string& arguments,
                           const std::string& environment = std::string()) {
    testfiles::TempDir tmp("zv_player_err");
    PlayerRun r;
    const std::string data = dataDir.empty() ? std::string() : " --data " + dataDir;
    r.status = zvtest::runShell(environment + " " + playerPath() + data + " " + arguments + " 2>" + (tmp / "err"), &r.out);
    r.err = testfiles::readFileText(tmp / "err");
    return r;
}
#endif

// A game folder at `dir`: engine.ini (log 0), a DataMini/mainData and this main.lua.
inline std::string writeGame(const std::string& dir, const std::string& mainLua) {
    testfiles::writeFileText(dir + "/engine.ini", "[system]\nlog=0\n");
    testfiles::writeFileText(dir + "/DataMini/mainData", "level data\n");
    testfiles::writeFileText(dir + "/scripts/main.lua", mainLua);
    return dir;
}

}  // namespace playertest
