#include "ResTestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "storage/res/ResRequest.h"

namespace restest {

TempDir::TempDir() {
    char pattern[] = "/tmp/zv_res_XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "";
}

TempDir::~TempDir() {
    if (m_path.empty()) return;
    std::string command = "rm -rf '" + m_path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", m_path.c_str());
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::string full = m_path + "/" + relative;
    for (std::size_t i = m_path.size() + 1; i < full.size(); ++i) {
        if (full[i] == '/') mkdir(full.substr(0, i).c_str(), 0755);
    }
    FILE* f = std::fopen(full.c_str(), "wb");
    if (!f) return std::string();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return full;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

RecordingListener::RecordingListener(const std::string& name, std::vector<ListenerEvent>* log, bool takeData)
    : m_name(name), m_log(log), m_takeData(takeData) {}

RecordingListener::~RecordingListener() { std::free(taken); }

void RecordingListener::OperationCompleted(unsigned requestId, ResLoadInfo& info) {
    ++completed;
    lastData = info.data;
    std::string bytes;
    if (info.type == kResRequestFile && info.data) bytes.assign(static_cast<const char*>(info.data), info.size);
    if (m_log) m_log->push_back(ListenerEvent{m_name, 'C', requestId, info.status, bytes});
    if (m_takeData && info.type == kResRequestFile && info.data) {
        std::free(taken);
        taken = info.data;
        info.data = nullptr;
    }
    if (onCompleted) onCompleted(requestId, info);
}

void RecordingListener::Free() {
    ++freed;
    if (m_log) m_log->push_back(ListenerEvent{m_name, 'F', 0, 0, std::string()});
}

}  // namespace restest
