// The desktop stand-in of the Java activity. For now it does what the system can do so far:
// it walks the sample game's files and prints each one's name hash and MD5 digest.
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "host/ConsoleLog.h"
#include "platform/runtime/LogFrontEnd.h"
#include "storage/FileNameHash.h"
#include "storage/Md5.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    host::InstallConsoleLog();
    std::string root = argc > 1 ? argv[1] : "samples";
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
