#pragma once
// A download of one URL on the resource service's download thread, into memory or appended
// to a target file. A file download resumes from the file's current length, writes in
// pieces of 8 MiB, reports progress to its progress sink (the service's progress ring) and
// ends with the MD5 text of the whole file. Finish hands the outcome to the done function on
// the main thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/res/Task.h"

class LibcurlWrapper;

// success, the bytes of a memory download (none when empty; they stay the task's and are
// valid during the call only, followed by a zero byte not counted in the size), their size,
// the caller's user pointer, and the MD5 text of a file download's whole file (empty for a
// memory download).
typedef void (*DownloadDoneFunc)(bool success, unsigned char* data, std::size_t size, void* user, const char* md5);
// Bytes received so far and the whole size, on the download thread.
typedef void (*DownloadProgressSink)(int64_t received, int64_t total, void* user);

class DownloadTask : public Task {
public:
    // The size of the pieces handed to the target file while the transfer runs.
    static constexpr std::size_t kBufferReserve = 8 * 1024 * 1024;

    DownloadTask(const char* url, const char* targetPath, const char* dnsServers, int speedLimit,
                 DownloadDoneFunc done, void* user);

    // Progress of a file download goes to this sink (none: not reported).
    void SetProgressSink(DownloadProgressSink sink, void* user) {
        m_progressSink = sink;
        m_progressUser = user;
    }

    bool Do() override;
    void Finish() override;
    // Any thread. Raises the flag; the running transfer sees it at its next progress report
    // and fails, and a download not yet started never starts.
    void Cancel() override { m_cancelled.store(true); }

    bool IsCancelled() const { return m_cancelled.load(); }
    // KiB per second, 0 for none. The running transfer takes a new value at its next
    // progress report.
    void SetSpeedLimit(int kibPerSecond) { m_speedLimit.store(kibPerSecond); }
    int GetDownloadId() const { return m_downloadId; }
    void SetDownloadId(int id) { m_downloadId = id; }

private:
    static int onProgress(void* self, int64_t received, int64_t total);
    void reportProgress(int64_t received, int64_t total, std::chrono::steady_clock::time_point now);
    void reportLastProgress();
    static constexpr std::chrono::milliseconds kProgressInterval{100};
    static bool onWrite(const unsigned char* data, std::size_t size, void* self);

    std::string m_url;
    std::string m_targetPath;  // empty: into memory
    std::string m_dnsServers;
    std::atomic<int> m_speedLimit;
    DownloadDoneFunc m_done;
    void* m_user;
    DownloadProgressSink m_progressSink = nullptr;
    void* m_progressUser = nullptr;
    bool m_result = false;
    std::atomic<bool> m_cancelled{false};
    std::vector<unsigned char> m_bytes;
    std::string m_md5;
    int m_downloadId = -1;

    // Download thread, during Do.
    LibcurlWrapper* m_wrapper = nullptr;
    std::FILE* m_file = nullptr;
    int64_t m_resumeOffset = 0;
    int m_appliedSpeedLimit = 0;
    int64_t m_lastReported = 0;
    int64_t m_lastReportedTotal = 0;
    int64_t m_lastSeen = 0;
    int64_t m_lastSeenTotal = 0;
    std::chrono::steady_clock::time_point m_lastReportTime;
    bool m_statusChecked = false;
    bool m_discardBody = false;
};
