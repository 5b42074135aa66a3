#pragma once
// A download of one URL on the resource service's download thread, into memory or appended
// to a target file. The service owns the queueing, the id and the cancel flag; the transfer
// itself is not built yet: Do fails at once, and Finish reports that failure to the done
// function, so callers already get their one answer per download.
#include <atomic>
#include <cstddef>
#include <string>

#include "storage/res/Task.h"

// success, the bytes of a memory download (none when empty), their size, the caller's user
// pointer, and the MD5 text of a finished file download.
typedef void (*DownloadDoneFunc)(bool success, unsigned char* data, std::size_t size, void* user, const char* md5);

class DownloadTask : public Task {
public:
    DownloadTask(const char* url, const char* targetPath, const char* dnsServers, int speedLimit,
                 DownloadDoneFunc done, void* user);

    bool Do() override;
    void Finish() override;
    // Main thread. Only raises the flag: the transfer, on the download thread, checks it and
    // stops itself; nothing here touches the transfer from another thread.
    void Cancel() override { m_cancelled.store(true); }

    bool IsCancelled() const { return m_cancelled.load(); }
    // KiB per second, 0 for none; read by the running transfer.
    void SetSpeedLimit(int kibPerSecond) { m_speedLimit.store(kibPerSecond); }
    int GetSpeedLimit() const { return m_speedLimit.load(); }
    int GetDownloadId() const { return m_downloadId; }
    void SetDownloadId(int id) { m_downloadId = id; }
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetTargetPath() const { return m_targetPath; }

private:
    std::string m_url;
    std::string m_targetPath;  // empty: into memory
    std::string m_dnsServers;
    std::atomic<int> m_speedLimit;
    DownloadDoneFunc m_done;
    void* m_user;
    bool m_result = false;
    std::atomic<bool> m_cancelled{false};
    std::string m_md5;
    int m_downloadId = -1;
};
