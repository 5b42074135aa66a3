/*
 * Supplies the polling wait and the recording listener for tests of asynchronous loading. On
 * completion the listener copies file bytes into the log before it may take the buffer, and runs
 * the test's hook last, when info.data may already be null.
 */
#include "ResTestFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "storage/res/ResRequest.h"

namespace restest {

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // Checks once more, since the work may have finished between the loop's test and the clock
        // reading.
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
        // A later takeover frees the earlier buffer, so the destructor has just one left to free.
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
