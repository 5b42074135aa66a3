/*
 * Gives the fuzz targets a scratch folder per process, whole-file reads and writes, and a way to
 * stop on a broken invariant. The folder's path sits in one global string, and while that is
 * empty, set-up has not run. The first call of init, scratch or scratchFile fills it, makes the
 * folder and registers its removal at exit; later calls reuse it.
 */
#include "FuzzSupport.h"

#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/android/AndroidLog.h"

namespace zvfuzz {

namespace {

std::string g_scratch;

void removeScratch() {
    if (!g_scratch.empty()) removeTree(g_scratch);
}

}  // namespace

void init() {
    if (!g_scratch.empty()) return;
    android::setLogEcho(false);
    const char* base = std::getenv("ZV_FUZZ_SCRATCH");
    struct stat st;
    std::string root = base && *base ? base : stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
    // The process id keeps parallel runs apart: process 4242 on /dev/shm gets
    // /dev/shm/zv_fuzz_4242/.
    g_scratch = root + "/zv_fuzz_" + std::to_string(getpid()) + "/";
    std::error_code ec;
    std::filesystem::create_directories(g_scratch, ec);
    std::atexit(removeScratch);
}

const std::string& scratch() {
    init();
    return g_scratch;
}

std::string scratchFile(const std::string& relative) { return scratch() + relative; }

bool writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector's data() may be null, so fwrite is skipped for size 0.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0 && ok;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFile(path, bytes.data(), bytes.size());
}

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void clearLogs() { android::clearLog(); }

void fail(const char* file, int line, const char* what) {
    // Through the sanitizer's report channel, which a run with -close_fd_mask keeps open.
    char summary[512];
    std::snprintf(summary, sizeof summary, "invariant broken at %s:%d: %s", file, line, what);
    __sanitizer_report_error_summary(summary);
    // abort skips the atexit handlers, so the scratch folder stays behind.
    std::abort();
}

}  // namespace zvfuzz
