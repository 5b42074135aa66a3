/*
 * Stands in for a download: running the task fetches nothing, and finishing it reports the outcome
 * to the caller's callback.
 */
#include "storage/res/DownloadTask.h"

#include "platform/engine2d/DebugLog.h"

DownloadTask::DownloadTask(const char* url, const char* targetPath, const char* dnsServers, int speedLimit,
                           DownloadDoneFunc done, void* user)
    : m_url(url ? url : ""),
      m_targetPath(targetPath ? targetPath : ""),
      m_dnsServers(dnsServers ? dnsServers : ""),
      m_speedLimit(speedLimit),
      m_done(done),
      m_user(user) {}

// A cancelled task returns before m_result is set here.
bool DownloadTask::Do() {
    if (IsCancelled()) return false;
    e2d::log("DownloadTask: HTTP transfers are not available in this build, %s not fetched", m_url.c_str());
    m_result = false;
    return m_result;
}

void DownloadTask::Finish() {
    if (!m_result) e2d::log("DownloadTask: download of %s failed", m_url.c_str());
    // The data arguments are null and 0, so callbacks must not expect bytes.
    if (m_done) m_done(m_result, nullptr, 0, m_user, m_md5.c_str());
}
