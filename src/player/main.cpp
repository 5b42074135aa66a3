// The desktop stand-in of the Java activity. So far it plays the start of the game: the
// sample game's package (or folder) is mounted in the 2D search table, the main Lua state is
// built with every registration, and the game's entry script runs: require ("main"), then
// its global function "main". Everything written to the log is printed to standard output,
// the scripts' log and print lines as they are.
//
//   zorv_player [--log N] <package.pak | folder>   play; exit status 1 when a Lua error was
//                                                  logged or nothing could be mounted
//   zorv_player --list <folder>                    name hash and MD5 of every file below it
//
// --log N is the "log" start-up setting (0 by default): above 0 the scripts' print goes to
// the debug log as well.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>

#include "host/ConsoleLog.h"
#include "library/Subsystems.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "script/state/LuaStackSetup.h"
#include "base/FileNameHash.h"
#include "storage/Md5.h"
#include "storage/package/Package.h"
#include "storage/vfs/Vfs.h"

namespace {

const char kUsage[] =
    "usage: zorv_player [--log N] <package.pak | folder>\n"
    "       zorv_player --list <folder>\n";

int g_luaErrors = 0;

void printEntry(const android::LogEntry& entry) {
    if (entry.text.find("[LUA ERROR]") != std::string::npos) ++g_luaErrors;
    const bool newline = !entry.text.empty() && entry.text.back() == '\n';
    if (entry.text.compare(0, 11, "[LUA-print]") == 0) {
        std::printf("%s%s", entry.text.c_str() + 11, newline ? "" : "\n");
    } else {
        static const char kPriority[] = "??VDIWEF";
        char p = (entry.priority >= 0 && entry.priority <= 7) ? kPriority[entry.priority] : '?';
        std::printf("%c/%s: %s%s", p, entry.tag.c_str(), entry.text.c_str(), newline ? "" : "\n");
    }
    std::fflush(stdout);
}

void collect(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string r = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (stat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            collect(root, r, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(r);
    }
    closedir(d);
}

int listFiles(const std::string& root) {
    std::vector<std::string> files;
    collect(root, "", files);
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        rt::LogMessage(rt::kLogError, "no files under %s", root.c_str());
        return 1;
    }
    for (const std::string& f : files) {
        const std::string digest = GetFileMd5((root + "/" + f).c_str());
        std::printf("%08X  %s  %s\n", hashFileName(f.c_str()), digest.c_str(), f.c_str());
    }
    return 0;
}

bool isPackagePath(const std::string& path) { return path.find(".pak") != std::string::npos; }

int play(std::string path, int logLevel) {
    if (!isPackagePath(path) && (path.empty() || path.back() != '/')) path += '/';
    vfsInit(&vfsTable2D);
    vfsInit(&vfsTable3D);
    if (vfsMount(&vfsTable2D, path.c_str(), true, "", false, false) != 1) {
        rt::LogMessage(rt::kLogError, "cannot mount %s", path.c_str());
        return 1;
    }
    e2d::Director::getInstance()->setLogLevel(logLevel);
    installLuaStackHooks();
    e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
    engine->executeString("require (\"main\") \n");
    engine->executeGlobalFunction("main");

    e2d::ScriptEngine::destroyInstance();
    e2d::Director::destroyInstance();
    if (vfsTable2D.slots[0].package) zp::closePackage(vfsTable2D.slots[0].package);
    vfsInit(&vfsTable2D);
    return g_luaErrors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    android::setLogEcho(false);
    android::setLogListener(printEntry);
    host::InstallConsoleLog();
    installSubsystems();

    bool list = false;
    int logLevel = 0;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logLevel = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-' && path.empty()) {
            path = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return list ? listFiles(path) : play(path, logLevel);
}
