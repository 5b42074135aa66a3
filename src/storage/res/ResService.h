#pragma once
// The resource service moves slow work off the main thread: whole-file reads through the 2D
// search table of the virtual file system (resource loader thread), background tasks (task
// thread) and HTTP transfers (download thread). The main thread queues work and collects the
// results in `update`, once a frame, within fixed per-frame caps. Identical file requests
// made while one is pending join it by path hash.
//
// Threads meet only through the rings below, each pushed and popped under its owner's
// mutex. No ring drops work: a full ring spills into its overflow list. Everything else here
// (the request map, the record pool, the download id map, the listeners) is main-thread
// only, and every listener, Finish and progress call happens on the main thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "platform/runtime/core/ConditionVariable.h"
#include "platform/runtime/core/Mutex.h"
#include "platform/runtime/core/Thread.h"
#include "storage/http/DownloadTask.h"
#include "storage/res/FuncTask.h"
#include "storage/res/IResourceLoadListner.h"
#include "storage/res/OverflowRingQueue.h"
#include "storage/res/ResRequest.h"
#include "storage/res/Task.h"
#include "base/VectorMap.h"

typedef void (*UpdateProgressFunc)(int64_t done, int64_t total, void* user);

struct ResProgressRecord {
    int64_t done;
    int64_t total;
};

class ResService : public e2d::Ref {
public:
    static const uint32_t kRingSize = 512;
    static const uint32_t kProgressRingSize = 128;
    static const int kMaxResultsPerFrame = 6;
    static const int kMaxProgressPerFrame = 3;
    static const int kMaxTasksPerFrame = 2;
    static const int kMaxDownloadsPerFrame = 2;

    // The shared instance, made on first use. Main thread.
    static ResService* getInstance();
    // The shared instance or null, without making one.
    static ResService* peekInstance();
    // Stops and deletes the shared instance (the director's teardown; tests).
    static void destroyInstance();

    // A second instance asserts and does not replace the shared one.
    ResService();
    ~ResService() override;

    // Starts the loader (below-normal priority), the task and the download threads (low).
    // Requests made before Start wait in their rings. A second Start does nothing.
    void Start();
    // Ends the three threads and answers everything still pending with Free only: requests'
    // listeners, queued tasks and downloads. Work offered after Stop is refused the same way
    // (freed at once, never run). A second Stop does nothing.
    void Stop();
    bool IsStarted() const { return m_started; }
    bool IsStopped() const { return m_stopped; }

    // Queues a request, or joins the pending request of the same hash, and returns the
    // listener's callback id (0 when nothing was queued: no listener, or after Stop). A task
    // (type 4, `data` the Task) that joins a pending request is freed unrun.
    unsigned RequestAsyncLoad(const char* path, unsigned hash, IResourceLoadListner* listener, int priority, bool flag,
                              int type, void* data);
    // A task request: as above with type 4; always on load ring 0.
    unsigned RequestAsyncTask(unsigned hash, Task* task, IResourceLoadListner* listener, int priority);
    unsigned RequestAsyncTask(const char* name, Task* task, IResourceLoadListner* listener, int priority);
    // Frees the listener with that callback id at once (it gets no OperationCompleted); the
    // request is still executed and completed. The request itself is cancelled (not executed,
    // and no longer joined) only when no record carries the id and no live listener is left.
    void AbortAsyncLoad(unsigned hash, unsigned callbackId);

    // Queues a task on the task thread; its Finish and Free follow in a later update.
    void DoAsyncTask(Task* task);
    void DoAsyncTask(TaskWorkFunc work, TaskFinishFunc finish, void* user);

    // HTTP. A form post runs on the task thread (an HttpTask; its handler is told in update).
    void postHttpTask(const char* url, const std::map<std::string, std::string>& fields,
                      const std::map<int, std::string>& options, int luaHandler, int connectMs, int totalMs);
    // Downloads on the download thread, into memory (no target path) or appended to the
    // target file; `progress` becomes the service's progress listener. Returns the download
    // id (from 0 upward), or -1 when refused after Stop.
    int downHttpFile(const char* url, DownloadDoneFunc done, const char* targetPath, UpdateProgressFunc progress,
                     void* user, const char* dnsServers, int speedLimit);
    // The download fails (its done function still hears of it); unknown ids are ignored.
    void cancelDownload(int id);
    // KiB per second, 0 for none; a running download takes it at its next progress report.
    void setSpeedLimit(int id, int kibPerSecond);

    // The single progress listener. Removing it also drops the records not yet delivered.
    void AddUpdateProgressListner(UpdateProgressFunc listener, void* user);
    void RemoveUpdateProgressListner();
    // Removes the listener only when `user` is its user pointer: a finished operation must
    // not take the listener of one started after it. True when it was removed.
    bool RemoveUpdateProgressListner(void* user);
    void* GetUpdateProgressUser() const { return m_progressUser; }
    // Any thread (the download and task threads report here).
    void NotifyUpdateProgressInfo(int64_t done, int64_t total);

    // The whole file in a new heap buffer (release with free), plus one zero byte when asked
    // (not counted in *sizeOut): the 2D search table of the virtual file system first, then
    // the 2D file utilities' own search. Null when neither has it. Any thread.
    static unsigned char* getFileDataFromFileSytem(const char* path, std::size_t* sizeOut, bool addNul);
    // Executes a file read (status 0 with the bytes, or 2); other types fail with status 1.
    void ExcuteSimpleResRequest(ResRequest* request);

    // Once a frame on the main thread: up to 6 finished requests, 3 progress records, 2 tasks
    // and 2 downloads, in that order.
    void update(float dt);

    // Inspection (main thread).
    std::size_t GetPendingRequestCount() const { return m_requests.size(); }
    bool HasPendingRequest(unsigned hash) const { return m_requests.count(hash) != 0; }
    std::size_t GetRunningDownloadCount() const { return m_downloads.size(); }
    // Work finished by the threads and waiting for update (any thread).
    std::size_t GetDoneRequestCount();
    std::size_t GetDoneTaskCount();
    std::size_t GetDoneDownloadCount();

private:
    static void* LoaderThreadEntry(void* self);
    static void* TaskThreadEntry(void* self);
    static void* DownloadThreadEntry(void* self);
    void LoaderLoop();
    void TaskLoop();
    void DownloadLoop();
    void ExecuteRequest(ResRequest* request);

    unsigned AddListener(ResRequest* request, IResourceLoadListner* listener);
    unsigned NextCallbackId();
    ResRequest* TakeRequestRecord();
    void ReturnRequestRecord(ResRequest* request);
    void DeliverRequest(ResRequest* request);
    // Frees a request's unanswered listeners (Free only) and its result.
    void DiscardRequest(ResRequest* request);
    static void ReleaseResult(ResRequest* request);
    static int RingOfPriority(int priority);

    // Resource loader: three load rings (0 served first) and the done ring.
    rt::Mutex m_loadMutex;
    rt::ConditionVariable m_loadCondition;
    OverflowRingQueue<ResRequest*> m_loadRings[3];
    OverflowRingQueue<ResRequest*> m_doneRing;
    bool m_loaderStop = false;  // under m_loadMutex
    rt::Thread m_loaderThread;

    // Task thread.
    rt::Mutex m_taskMutex;
    rt::ConditionVariable m_taskCondition;
    OverflowRingQueue<Task*> m_taskTodo;
    OverflowRingQueue<Task*> m_taskDone;
    bool m_taskStop = false;  // under m_taskMutex
    Task* m_runningTask = nullptr;  // under m_taskMutex: the task Do is running on, for Stop's Cancel
    rt::Thread m_taskThread;
    unsigned m_taskCounter = 0;

    // Download thread and the downloads by id (main thread).
    rt::Mutex m_downloadMutex;
    rt::ConditionVariable m_downloadCondition;
    OverflowRingQueue<Task*> m_downloadTodo;
    OverflowRingQueue<Task*> m_downloadDone;
    bool m_downloadStop = false;  // under m_downloadMutex
    rt::Thread m_downloadThread;
    VectorMap<uint32_t, Task*> m_downloads;
    int m_nextDownloadId = 0;

    // Progress: two producers (task and download threads), popped by update, all under
    // its own lock.
    rt::Mutex m_progressMutex;
    OverflowRingQueue<ResProgressRecord> m_progressRing;
    UpdateProgressFunc m_progressListener = nullptr;
    void* m_progressUser = nullptr;

    // Main thread.
    std::unordered_map<unsigned, ResRequest*> m_requests;
    std::vector<ResRequest*> m_freeRecords;
    unsigned m_callbackCounter = 0;
    bool m_started = false;
    bool m_stopped = false;
    bool m_httpReady = false;  // holds the process-wide HTTP set-up
};
