#include "storage/http/DownloadTask.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "storage/Md5.h"
#include "storage/fileutils/UiFileUtils.h"
#include "storage/http/LibcurlWrapper.h"

DownloadTask::DownloadTask(const char* url, const char* targetPath, const char* dnsServers, int speedLimit,
                           DownloadDoneFunc done, void* user)
    : m_url(url ? url : ""),
      m_targetPath(targetPath ? targetPath : ""),
      m_dnsServers(dnsServers ? dnsServers : ""),
      m_speedLimit(speedLimit),
      m_done(done),
      m_user(user) {}

bool DownloadTask::Do() {
    m_result = false;
    if (IsCancelled()) return false;

    LibcurlWrapper wrapper;
    if (!wrapper.Init(0, 0)) return false;
    m_wrapper = &wrapper;
    wrapper.setAbortFlag(&m_cancelled);
    int limit = m_speedLimit.load();
    if (limit > 0) wrapper.setSpeedLimit(limit);
    m_appliedSpeedLimit = limit > 0 ? limit : 0;
    if (!m_dnsServers.empty()) wrapper.setDNSServers(m_dnsServers.c_str());
    // Every download reports progress to itself: that is where cancel, the stall guard and
    // a changed speed limit reach the transfer.
    wrapper.setProgressFunc(&DownloadTask::onProgress, this);

    const bool toFile = !m_targetPath.empty();
    if (toFile) {
        m_resumeOffset = UiFileUtils::getFileLength(m_targetPath, false);
        if (m_resumeOffset < 0) m_resumeOffset = 0;
        m_file = std::fopen(m_targetPath.c_str(), "ab+");
        if (!m_file) {
            e2d::log("DownloadTask: cannot open %s for writing: %s", m_targetPath.c_str(), std::strerror(errno));
            m_wrapper = nullptr;
            return false;
        }
        m_lastReported = m_lastReportedTotal = m_lastSeen = m_lastSeenTotal = 0;
        m_statusChecked = false;
        m_discardBody = false;
        wrapper.setWriteFunc(&DownloadTask::onWrite, m_resumeOffset, this);
        // A piece goes out once the buffer passes 8 MiB - 1, and libcurl hands over at most
        // 16 KiB at a time: this much never has to grow.
        m_bytes.reserve(kBufferReserve + 16 * 1024);
    }

    bool ok = wrapper.SendRequest(m_url.c_str(), std::map<std::string, std::string>(), nullptr, &m_bytes);
    if (ok && toFile && !wrapper.Flush()) ok = false;
    if (!ok) logHttpRequestFailure(m_url, wrapper.GetErrorText());
    m_wrapper = nullptr;
    reportLastProgress();

    if (toFile) {
        // A file download keeps no bytes in memory: what was not written is not reported.
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        if (std::fclose(m_file) != 0 && ok) {
            e2d::log("DownloadTask: writing %s failed: %s", m_targetPath.c_str(), std::strerror(errno));
            ok = false;
        }
        m_file = nullptr;
        char md5[33] = {0};
        GetFileMd5(m_targetPath.c_str(), md5);
        m_md5.assign(md5, 32);
    }
    m_result = ok;
    return m_result;
}

int DownloadTask::onProgress(void* self, int64_t received, int64_t total) {
    DownloadTask* task = static_cast<DownloadTask*>(self);
    int limit = task->m_speedLimit.load();
    if (limit < 0) limit = 0;
    if (limit != task->m_appliedSpeedLimit) {
        task->m_wrapper->setSpeedLimit(limit);
        task->m_appliedSpeedLimit = limit;
    }
    if (!task->m_targetPath.empty() && task->m_progressSink) {
        task->m_lastSeen = received;
        task->m_lastSeenTotal = total;
        // The service's progress ring keeps every record and the main thread takes three a
        // frame, while libcurl reports many times a second (also when nothing moved). Only a
        // changed byte count is worth a record, and at most ten a second, so what the game shows
        // never lags behind the transfer; the last count is always reported (see reportLastProgress).
        auto now = std::chrono::steady_clock::now();
        if (received != task->m_lastReported &&
            (received == total || task->m_lastReported == 0 || now - task->m_lastReportTime >= kProgressInterval))
            task->reportProgress(received, total, now);
    }
    return 0;
}

void DownloadTask::reportProgress(int64_t received, int64_t total, std::chrono::steady_clock::time_point now) {
    m_progressSink(received, total, m_progressUser);
    m_lastReported = received;
    m_lastReportedTotal = total;
    m_lastReportTime = now;
}

void DownloadTask::reportLastProgress() {
    if (m_targetPath.empty() || !m_progressSink) return;
    if (m_lastSeen != m_lastReported || m_lastSeenTotal != m_lastReportedTotal)
        reportProgress(m_lastSeen, m_lastSeenTotal, std::chrono::steady_clock::now());
}

bool DownloadTask::onWrite(const unsigned char* data, std::size_t size, void* self) {
    DownloadTask* task = static_cast<DownloadTask*>(self);
    if (!task->m_statusChecked) {
        // The first piece decides what the body is, before any byte reaches the file.
        task->m_statusChecked = true;
        long status = task->m_wrapper->GetResponseCode();
        if (status != 200 && status != 206) {
            // An error page is no part of the file; the transfer fails on its status.
            task->m_discardBody = true;
        } else if (status == 200 && task->m_resumeOffset > 0) {
            // The server sent the whole file instead of the asked-for range: appending it
            // would corrupt the file, so it is written again from the start.
            e2d::log("DownloadTask: %s ignored the range from %lld, rewriting %s from the start", task->m_url.c_str(),
                     static_cast<long long>(task->m_resumeOffset), task->m_targetPath.c_str());
            if (std::fflush(task->m_file) != 0 || ftruncate(fileno(task->m_file), 0) != 0) {
                e2d::log("DownloadTask: cannot truncate %s: %s", task->m_targetPath.c_str(), std::strerror(errno));
                return false;
            }
            task->m_resumeOffset = 0;
        }
    }
    if (task->m_discardBody) return true;
    if (std::fwrite(data, 1, size, task->m_file) != size) {
        e2d::log("DownloadTask: writing %s failed: %s", task->m_targetPath.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void DownloadTask::Finish() {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    if (m_targetPath.empty() && !m_bytes.empty()) {
        size = m_bytes.size();
        m_bytes.push_back(0);  // so a text body can be read as a C string
        data = m_bytes.data();
    }
    if (!m_result) e2d::log("DownloadTask: download of %s failed", m_url.c_str());
    if (m_done) m_done(m_result, data, size, m_user, m_md5.c_str());
}
