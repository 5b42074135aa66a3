#pragma once
// Instruction counts for the benchmark programs, where timing on a shared machine is noisy: a
// program runs itself again under valgrind's callgrind, which counts the instructions of each
// measured section (between a zeroing and a dump of its counters, named after the section),
// and reads the counts back. Needs valgrind on the PATH and its client-request header at build
// time; without either the program says so and prints time ratios only.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZV_BENCH_HAVE_CALLGRIND 1
#endif
#endif

namespace bench {

// The environment variable naming the folder the counted run writes its dumps to.
constexpr const char* kCountedRunFolder = "ZV_BENCH_CALLGRIND_DIR";

// True in the run under callgrind.
inline bool inCountedRun() { return std::getenv(kCountedRunFolder) != nullptr; }

// Counts the instructions of `section()` under `name` (only in the counted run).
template <typename F>
void countSection(const std::string& name, F section) {
#ifdef ZV_BENCH_HAVE_CALLGRIND
    CALLGRIND_ZERO_STATS;
    section();
    CALLGRIND_DUMP_STATS_AT(name.c_str());
#else
    (void)name;
    section();
#endif
}

// Instructions by section name, from the dumps in `folder`.
inline std::map<std::string, double> readCounts(const std::string& folder) {
    std::map<std::string, double> counts;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return counts;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(folder + "/" + e->d_name);
        std::string line, name;
        double total = -1;
        const std::string trigger = "desc: Trigger: Client Request: ";
        while (std::getline(in, line)) {
            if (line.compare(0, trigger.size(), trigger) == 0) name = line.substr(trigger.size());
            if (line.compare(0, 8, "summary:") == 0 || line.compare(0, 7, "totals:") == 0)
                total = std::atof(line.c_str() + line.find(':') + 1);
        }
        if (!name.empty() && total >= 0) counts[name] = total;
    }
    closedir(dir);
    return counts;
}

// Runs this program (`argv0`, with `args`) again under callgrind and gives the instructions of
// each section it counted; empty, with the reason in `why`, when it cannot.
inline std::map<std::string, double> countedRun(const char* argv0, const std::vector<std::string>& args,
                                                std::string* why) {
#ifndef ZV_BENCH_HAVE_CALLGRIND
    (void)argv0;
    (void)args;
    *why = "built without valgrind's headers (install valgrind and build again)";
    return {};
#else
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
        *why = "no valgrind on the PATH (install valgrind to get them)";
        return {};
    }
    char folder[] = "/tmp/zv_bench_callgrind.XXXXXX";
    if (!mkdtemp(folder)) {
        *why = "no scratch folder";
        return {};
    }
    const std::string out = std::string("--callgrind-out-file=") + folder + "/cg.out";
    std::vector<std::string> command = {"valgrind", "--tool=callgrind", out, "--dump-line=no"};
    command.push_back(argv0);
    for (const std::string& a : args) command.push_back(a);
    std::vector<char*> argv;
    for (std::string& c : command) argv.push_back(&c[0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kCountedRunFolder, folder, 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execvp("valgrind", argv.data());
        _exit(127);
    }
    int status = 0;
    std::map<std::string, double> counts;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        counts = readCounts(folder);
        if (counts.empty()) *why = "callgrind wrote no counts";
    } else {
        *why = "the run under callgrind failed";
    }
    std::system((std::string("rm -rf ") + folder).c_str());
    return counts;
#endif
}

}  // namespace bench
