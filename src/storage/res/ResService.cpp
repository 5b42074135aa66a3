#include "storage/res/ResService.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "base/FileNameHash.h"
#include "storage/http/HttpTask.h"
#include "storage/http/LibcurlWrapper.h"
#include "storage/vfs/Vfs.h"

namespace {

ResService* s_instance = nullptr;

// Pooled request records kept for reuse; more live requests than this are allocated and
// given back to the heap when done.
const std::size_t kPooledRecords = 128;

// A file download's progress, on the download thread, into the service's progress ring.
void notifyProgress(int64_t received, int64_t total, void* service) {
    static_cast<ResService*>(service)->NotifyUpdateProgressInfo(received, total);
}

}  // namespace

ResService* ResService::getInstance() {
    // The constructor stores the new object in s_instance itself, so the result of new can be
    // dropped here.
    if (!s_instance) new ResService();
    return s_instance;
}

ResService* ResService::peekInstance() { return s_instance; }

void ResService::destroyInstance() {
    if (!s_instance) return;
    ResService* service = s_instance;
    // Stop comes first, so the threads have ended and the waiting listeners were freed while
    // peekInstance still finds the service. The destructor, not this method, clears s_instance.
    service->Stop();
    service->release();
}

ResService::ResService()
    : m_loadRings{OverflowRingQueue<ResRequest*>(kRingSize), OverflowRingQueue<ResRequest*>(kRingSize),
                  OverflowRingQueue<ResRequest*>(kRingSize)},
      m_doneRing(kRingSize),
      m_taskTodo(kRingSize),
      m_taskDone(kRingSize),
      m_downloadTodo(kRingSize),
      m_downloadDone(kRingSize),
      m_progressRing(kProgressRingSize) {
    E2D_ASSERT(s_instance == nullptr, "ResService:Attempted to allocate a second instance of a singleton.");
    if (!s_instance) s_instance = this;
    m_freeRecords.reserve(kPooledRecords);
    // Remembered so that the destructor undoes the global initialisation only when it succeeded
    // here.
    m_httpReady = LibcurlWrapper::globalInit();
}

ResService::~ResService() {
    if (!m_stopped) Stop();
    // Tasks that ran but were never finished: Stop came before their update.
    Task* task = nullptr;
    while (m_taskDone.pop(task)) task->Free();
    while (m_downloadDone.pop(task)) task->Free();
    // The map does not own its tasks. Any it still points at had run and were freed from the done
    // queue just above.
    m_downloads.clear();
    if (m_httpReady) LibcurlWrapper::globalCleanup();
    if (s_instance == this) s_instance = nullptr;
}

// ---------------------------------------------------------------------------------------
// Threads

void ResService::Start() {
    // A stopped service cannot be started again: its queued work and pooled records are gone.
    if (m_started || m_stopped) return;
    m_started = true;
    m_loaderThread.SetName("ResLoader");
    m_taskThread.SetName("ResTask");
    m_downloadThread.SetName("ResDownload");
    if (!m_loaderThread.Run(&ResService::LoaderThreadEntry, this, rt::kBelowNormalPriority))
        e2d::log("ResService: the resource loader thread did not start");
    if (!m_taskThread.Run(&ResService::TaskThreadEntry, this, rt::kLowPriority))
        e2d::log("ResService: the task thread did not start");
    if (!m_downloadThread.Run(&ResService::DownloadThreadEntry, this, rt::kLowPriority))
        e2d::log("ResService: the download thread did not start");
}

void* ResService::LoaderThreadEntry(void* self) {
    static_cast<ResService*>(self)->LoaderLoop();
    return nullptr;
}

void* ResService::TaskThreadEntry(void* self) {
    static_cast<ResService*>(self)->TaskLoop();
    return nullptr;
}

void* ResService::DownloadThreadEntry(void* self) {
    static_cast<ResService*>(self)->DownloadLoop();
    return nullptr;
}

void ResService::LoaderLoop() {
    m_loadMutex.Lock();
    while (!m_loaderStop) {
        ResRequest* request = nullptr;
        // The search starts at ring 0 for every request, so ring 2 is served only while rings 0
        // and 1 are empty. After a wake-up the loop tests the stop flag and the rings again
        // instead of relying on the signal.
        if (!m_loadRings[0].pop(request) && !m_loadRings[1].pop(request) && !m_loadRings[2].pop(request)) {
            m_loadCondition.WaitForSignal(m_loadMutex);
            continue;
        }
        m_loadMutex.Unlock();
        ExecuteRequest(request);
        m_loadMutex.Lock();
        // Pushed even when Stop was called during the work; Stop waits for this thread and then
        // finds the request in the done ring.
        m_doneRing.push(request);
    }
    m_loadMutex.Unlock();
}

void ResService::ExecuteRequest(ResRequest* request) {
    // A cancelled request has nobody left to answer: it only travels to the done ring.
    if (request->cancelled.load(std::memory_order_acquire)) return;
    if (request->type == kResRequestTask) {
        request->result.type = kResRequestTask;
        request->result.data = request->task;
        request->result.size = 0;
        // A task request without a task ends with status 1, just like one whose Do returned false.
        // The data keeps pointing at the task in either case.
        request->result.status = (request->task && request->task->Do()) ? 0 : 1;
        return;
    }
    ExcuteSimpleResRequest(request);
}

void ResService::TaskLoop() {
    m_taskMutex.Lock();
    while (!m_taskStop) {
        Task* task = nullptr;
        if (!m_taskTodo.pop(task)) {
            m_taskCondition.WaitForSignal(m_taskMutex);
            continue;
        }
        // Set and cleared under the mutex, so when Stop holds that mutex a non-null pointer means
        // a task still in Do, which can be cancelled. The result of Do is not used here; Finish
        // has to rely on what the task itself remembered.
        m_runningTask = task;
        m_taskMutex.Unlock();
        task->Do();
        m_taskMutex.Lock();
        m_runningTask = nullptr;
        m_taskDone.push(task);
    }
    m_taskMutex.Unlock();
}

void ResService::DownloadLoop() {
    m_downloadMutex.Lock();
    while (!m_downloadStop) {
        Task* task = nullptr;
        if (!m_downloadTodo.pop(task)) {
            m_downloadCondition.WaitForSignal(m_downloadMutex);
            continue;
        }
        // No running-task pointer is needed as in TaskLoop: Stop reaches a running download
        // through m_downloads, where it stays until update has finished it.
        m_downloadMutex.Unlock();
        task->Do();
        m_downloadMutex.Lock();
        m_downloadDone.push(task);
    }
    m_downloadMutex.Unlock();
}

void ResService::Stop() {
    if (m_stopped) return;
    // Set before anything is torn down, so a listener that asks for something new from its Free
    // call is turned away instead of queueing work for a thread that is ending.
    m_stopped = true;

    // Running transfers see their flag and end; nothing touches them from here.
    for (auto& entry : m_downloads) entry.second->Cancel();

    {
        rt::Mutex::AutoLock lock(m_loadMutex);
        // The loader tests this flag under the same mutex and waits with it, so the broadcast
        // cannot fall between its test and its wait.
        m_loaderStop = true;
        m_loadCondition.Broadcast();
    }
    m_loaderThread.WaitForExit();

    // Every live request is now in a load ring (never executed) or in the done ring; the
    // map only points at some of them (cancelled ones left it). Each is discarded once.
    std::vector<ResRequest*> live;
    {
        rt::Mutex::AutoLock lock(m_loadMutex);
        ResRequest* request = nullptr;
        while (m_doneRing.pop(request)) live.push_back(request);
        for (auto& ring : m_loadRings)
            while (ring.pop(request)) live.push_back(request);
    }
    std::unordered_set<ResRequest*> seen(live.begin(), live.end());
    for (auto& entry : m_requests)
        if (seen.insert(entry.second).second) live.push_back(entry.second);
    m_requests.clear();
    for (ResRequest* request : live) {
        // Listeners get Free without OperationCompleted. The map is already empty by now, so an
        // AbortAsyncLoad made from there finds nothing and returns.
        DiscardRequest(request);
        delete request;
    }
    for (ResRequest* record : m_freeRecords) delete record;
    m_freeRecords.clear();

    {
        rt::Mutex::AutoLock lock(m_taskMutex);
        m_taskStop = true;
        // A post in progress ends at its next progress report instead of running to its
        // time-out. The task cannot be freed meanwhile: that happens on this thread only.
        if (m_runningTask) m_runningTask->Cancel();
        m_taskCondition.Broadcast();
    }
    m_taskThread.WaitForExit();
    {
        rt::Mutex::AutoLock lock(m_taskMutex);
        Task* task = nullptr;
        while (m_taskTodo.pop(task)) task->Free();  // never ran
    }

    {
        rt::Mutex::AutoLock lock(m_downloadMutex);
        m_downloadStop = true;
        m_downloadCondition.Broadcast();
    }
    m_downloadThread.WaitForExit();
    {
        rt::Mutex::AutoLock lock(m_downloadMutex);
        Task* task = nullptr;
        while (m_downloadTodo.pop(task)) {
            // The map entry goes before the task is freed, so no pointer to a dead task stays
            // behind. Downloads that did run keep their entry and wait in the done queue for
            // update or the destructor.
            auto it = m_downloads.find(static_cast<uint32_t>(static_cast<DownloadTask*>(task)->GetDownloadId()));
            if (it != m_downloads.end() && it->second == task) m_downloads.erase(it);
            task->Free();  // never ran
        }
    }
}

// ---------------------------------------------------------------------------------------
// Requests

int ResService::RingOfPriority(int priority) {
    // Values outside the range are clamped: -3 goes to ring 0, 1 to ring 1 and 7 to ring 2.
    if (priority <= 0) return 0;
    if (priority >= 2) return 2;
    return 1;
}

unsigned ResService::NextCallbackId() {
    if (++m_callbackCounter == 0) ++m_callbackCounter;  // 0 marks an aborted record
    return m_callbackCounter;
}

unsigned ResService::AddListener(ResRequest* request, IResourceLoadListner* listener) {
    // A request without a listener gets id 0 but still runs; its result is freed on delivery.
    if (!listener) return 0;
    unsigned id = NextCallbackId();
    request->listeners.push_back(ResListenerRecord{id, listener});
    return id;
}

ResRequest* ResService::TakeRequestRecord() {
    if (m_freeRecords.empty()) return new ResRequest();
    ResRequest* request = m_freeRecords.back();
    m_freeRecords.pop_back();
    return request;
}

void ResService::ReturnRequestRecord(ResRequest* request) {
    // reset only forgets the task and data pointers, so ReleaseResult must have freed them before
    // a record comes here.
    request->reset();
    // After Stop nothing is pooled any more (a listener may stop the service mid-delivery).
    if (!m_stopped && m_freeRecords.size() < kPooledRecords)
        m_freeRecords.push_back(request);
    else
        delete request;
}

unsigned ResService::RequestAsyncLoad(const char* path, unsigned hash, IResourceLoadListner* listener, int priority,
                                      bool flag, int type, void* data) {
    // The service owns the task from here on, whichever way the call ends: it is freed after Stop,
    // freed when the caller joins a pending request, or freed along with the request. The caller
    // must not free it as well.
    Task* task = type == kResRequestTask ? static_cast<Task*>(data) : nullptr;
    if (m_stopped) {
        e2d::log("ResService: request for \"%s\" after Stop is not served", path ? path : "");
        if (listener) listener->Free();
        if (task) task->Free();
        return 0;
    }

    auto it = m_requests.find(hash);
    // Joining goes by hash alone. The type, priority and flag of the first request stay, so a
    // caller asking with priority 0 still waits in ring 2 if the first one did, and a listener
    // should check info.type before using the data.
    if (it != m_requests.end()) {
        // The pending request answers this caller too; a second task for it is not needed.
        if (task) task->Free();
        return AddListener(it->second, listener);
    }

    ResRequest* request = TakeRequestRecord();
    request->type = type;
    request->path = path ? path : "";
    request->hash = hash;
    request->priority = RingOfPriority(priority);
    request->flag = flag;
    request->task = task;
    request->result.type = type;
    request->result.status = 2;  // until executed
    m_requests[hash] = request;
    unsigned id = AddListener(request, listener);

    // The record is complete before it is pushed, because the loader may take it as soon as the
    // lock is released.
    rt::Mutex::AutoLock lock(m_loadMutex);
    m_loadRings[request->priority].push(request);
    m_loadCondition.Signal();
    return id;
}

unsigned ResService::RequestAsyncTask(unsigned hash, Task* task, IResourceLoadListner* listener, int priority) {
    (void)priority;  // task requests always go first
    // With an empty path, the hash is all that tells this request from others, so it must not
    // equal that of an unrelated pending file or task.
    return RequestAsyncLoad("", hash, listener, 0, false, kResRequestTask, task);
}

unsigned ResService::RequestAsyncTask(const char* name, Task* task, IResourceLoadListner* listener, int priority) {
    (void)priority;
    return RequestAsyncLoad(name, hashFileName(name), listener, 0, false, kResRequestTask, task);
}

void ResService::AbortAsyncLoad(unsigned hash, unsigned callbackId) {
    auto it = m_requests.find(hash);
    if (it == m_requests.end()) return;
    ResRequest* request = it->second;

    bool anyLive = false;
    // With listeners 5 and 6 on a request, aborting 5 frees that listener and leaves the read
    // running for 6. An abort with id 0 names no listener: it cancels the request when no live
    // listener is left and does nothing while 6 still waits.
    if (callbackId != 0) {
        for (ResListenerRecord& record : request->listeners) {
            if (record.callbackId != callbackId) continue;
            IResourceLoadListner* listener = record.listener;
            // The record is cleared before Free, since Free may delete the listener. Delivery and
            // Stop skip records whose id is 0.
            record.callbackId = 0;
            record.listener = nullptr;
            listener->Free();
            return;  // the request goes on and completes without calling this listener
        }
    }
    for (const ResListenerRecord& record : request->listeners)
        if (record.callbackId != 0) anyLive = true;
    if (anyLive) return;

    // Nobody waits for it any more: it is skipped by the loader and a new request of the
    // same path no longer joins it.
    request->cancelled.store(true, std::memory_order_release);
    // Only the map entry goes. The record itself is still held by a load ring, the loader or the
    // done ring, so it must not be recycled here; update does that once it has passed through the
    // done ring.
    m_requests.erase(it);
}

unsigned char* ResService::getFileDataFromFileSytem(const char* path, std::size_t* sizeOut, bool addNul) {
    if (sizeOut) *sizeOut = 0;
    if (!path || !*path) return nullptr;
    std::size_t size = 0;
    // The virtual file system is asked first, and FileUtils only when it has no data. The size is
    // zeroed at the start, so a failure leaves 0 there. The caller owns the returned buffer.
    unsigned char* data = vfsReadFileData(&vfsTable2D, path, &size, addNul);
    if (data) {
        if (sizeOut) *sizeOut = size;
        return data;
    }
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    // The file utilities' buffer always carries a terminator after the data.
    data = e2d::FileUtils::readFileBytes(fullPath, &size);
    if (data && sizeOut) *sizeOut = size;
    return data;
}

void ResService::ExcuteSimpleResRequest(ResRequest* request) {
    request->result.type = request->type;
    request->result.data = nullptr;
    request->result.size = 0;
    // Status 1 marks a type this loader does not serve and status 2 a file that could not be read,
    // so listeners can tell the two apart.
    if (request->type != kResRequestFile) {
        e2d::log("ResService::ExcuteResRequest(), http request is un implemented.");
        request->result.status = 1;
        return;
    }
    std::size_t size = 0;
    unsigned char* data = getFileDataFromFileSytem(request->path.c_str(), &size, false);
    if (!data) {
        request->result.status = 2;
        return;
    }
    request->result.status = 0;
    request->result.data = data;
    request->result.size = size;
}

// ---------------------------------------------------------------------------------------
// Tasks, downloads, progress

void ResService::DoAsyncTask(Task* task) {
    // Takes ownership of the task: update calls Finish and then Free on it, while a task that Stop
    // finds still queued gets Free without Finish.
    if (!task) return;
    if (m_stopped) {
        e2d::log("ResService: task queued after Stop is not run");
        task->Free();
        return;
    }
    // Assigned before the push, as the task thread may start the task once the lock is released.
    task->SetTaskId(++m_taskCounter);
    rt::Mutex::AutoLock lock(m_taskMutex);
    m_taskTodo.push(task);
    m_taskCondition.Signal();
}

void ResService::DoAsyncTask(TaskWorkFunc work, TaskFinishFunc finish, void* user) {
    DoAsyncTask(new FuncTask(work, finish, user));
}

void ResService::postHttpTask(const char* url, const std::map<std::string, std::string>& fields,
                              const std::map<int, std::string>& options, int luaHandler, int connectMs, int totalMs) {
    DoAsyncTask(new HttpTask(url, fields, options, luaHandler, connectMs, totalMs));
}

int ResService::downHttpFile(const char* url, DownloadDoneFunc done, const char* targetPath,
                             UpdateProgressFunc progress, void* user, const char* dnsServers, int speedLimit) {
    if (m_stopped) {
        e2d::log("ResService: download of %s after Stop is not started", url ? url : "");
        // No task exists in this case, so the done function is not called; -1 is the caller's only
        // answer.
        return -1;
    }
    DownloadTask* task = new DownloadTask(url, targetPath, dnsServers, speedLimit, done, user);
    task->SetProgressSink(notifyProgress, this);
    // There is one progress slot for all downloads, so this call's function and user replace those
    // of an earlier download, even when progress is null.
    AddUpdateProgressListner(progress, user);
    int id = m_nextDownloadId++;
    task->SetDownloadId(id);
    // Id and map entry are in place before the push, so cancelDownload and setSpeedLimit can find
    // the download while it is queued, running or waiting for its Finish.
    m_downloads[static_cast<uint32_t>(id)] = task;
    rt::Mutex::AutoLock lock(m_downloadMutex);
    m_downloadTodo.push(task);
    m_downloadCondition.Signal();
    return id;
}

void ResService::cancelDownload(int id) {
    if (id < 0) return;
    auto it = m_downloads.find(static_cast<uint32_t>(id));
    // The task keeps its place in the queue and in the map: a cancelled download still reaches
    // update, which calls its Finish and frees it.
    if (it != m_downloads.end()) it->second->Cancel();
}

void ResService::setSpeedLimit(int id, int kibPerSecond) {
    if (id < 0) return;
    auto it = m_downloads.find(static_cast<uint32_t>(id));
    if (it != m_downloads.end()) static_cast<DownloadTask*>(it->second)->SetSpeedLimit(kibPerSecond);
}

void ResService::AddUpdateProgressListner(UpdateProgressFunc listener, void* user) {
    m_progressListener = listener;
    m_progressUser = user;
}

void ResService::RemoveUpdateProgressListner() {
    m_progressListener = nullptr;
    m_progressUser = nullptr;
    // Waiting records are thrown away too, so a listener set later does not receive progress
    // gathered for this one.
    rt::Mutex::AutoLock lock(m_progressMutex);
    ResProgressRecord record;
    while (m_progressRing.pop(record)) {
    }
}

bool ResService::RemoveUpdateProgressListner(void* user) {
    // The user pointer must match, so an owner that was already replaced cannot remove its
    // successor's listener.
    if (!m_progressListener || m_progressUser != user) return false;
    RemoveUpdateProgressListner();
    return true;
}

void ResService::NotifyUpdateProgressInfo(int64_t done, int64_t total) {
    // Runs on the download thread, so it only stores the counts; update calls the listener on the
    // main thread.
    rt::Mutex::AutoLock lock(m_progressMutex);
    m_progressRing.push(ResProgressRecord{done, total});
}

std::size_t ResService::GetDoneRequestCount() {
    // The lock is needed even for a count, because the loader pushes to this ring from its own
    // thread.
    rt::Mutex::AutoLock lock(m_loadMutex);
    return m_doneRing.size();
}

std::size_t ResService::GetDoneTaskCount() {
    rt::Mutex::AutoLock lock(m_taskMutex);
    return m_taskDone.size();
}

std::size_t ResService::GetDoneDownloadCount() {
    rt::Mutex::AutoLock lock(m_downloadMutex);
    return m_downloadDone.size();
}

// ---------------------------------------------------------------------------------------
// Delivery on the main thread

void ResService::ReleaseResult(ResRequest* request) {
    // For a task request result.data is the task itself, so it is released through Free once and
    // must not also reach std::free.
    if (request->task) {
        request->task->Free();
        request->task = nullptr;
    } else if (request->result.data) {
        std::free(request->result.data);
    }
    request->result.data = nullptr;
    request->result.size = 0;
}

void ResService::DiscardRequest(ResRequest* request) {
    std::vector<ResListenerRecord> listeners;
    listeners.swap(request->listeners);
    for (const ResListenerRecord& record : listeners)
        if (record.callbackId != 0) record.listener->Free();
    ReleaseResult(request);
}

void ResService::DeliverRequest(ResRequest* request) {
    // Out of the map before anyone is called: a listener that asks for the same path again
    // starts a new request instead of joining this finished one.
    if (!request->cancelled.load(std::memory_order_acquire)) {
        auto it = m_requests.find(request->hash);
        if (it != m_requests.end() && it->second == request) m_requests.erase(it);
    }
    std::vector<ResListenerRecord> listeners;
    // The list is moved out, so it cannot change while listeners are called, whatever they ask of
    // the service.
    listeners.swap(request->listeners);

    // Aborted records are not counted, so the buffer goes to the last listener really called. With
    // three live listeners, live falls to 2 and 1 for the first two, which get copies, and to 0
    // for the third, which gets the original; a single listener costs no copy.
    std::size_t live = 0;
    for (const ResListenerRecord& record : listeners)
        if (record.callbackId != 0) ++live;

    const bool bytes = request->task == nullptr;
    for (const ResListenerRecord& record : listeners) {
        if (record.callbackId == 0) continue;
        --live;
        // Each listener works on its own info, so setting data to null there affects no other
        // listener. That is also why the original pointer is cleared below when the last listener
        // gets it: otherwise ReleaseResult would free the same buffer again.
        ResLoadInfo info = request->result;
        if (bytes && request->result.data) {
            if (live == 0) {
                // The last listener gets the read buffer itself.
                request->result.data = nullptr;
            } else {
                // Each listener may keep its bytes, so each gets its own copy.
                void* copy = std::malloc(info.size ? info.size : 1);
                if (copy) {
                    std::memcpy(copy, request->result.data, info.size);
                    info.data = copy;
                } else {
                    e2d::log("ResService: no memory for a copy of \"%s\" (%zu bytes)", request->path.c_str(), info.size);
                    info.data = nullptr;
                    info.size = 0;
                    info.status = 2;
                }
            }
        }
        record.listener->OperationCompleted(record.callbackId, info);
        record.listener->Free();
        if (bytes && info.data) std::free(info.data);  // not taken over
    }
    // For a task request this is where the task goes, after every listener has seen it. For a read
    // the buffer was already handed on, unless nobody was left to take it.
    ReleaseResult(request);
    ReturnRequestRecord(request);
}

void ResService::update(float dt) {
    (void)dt;
    for (int i = 0; i < kMaxResultsPerFrame; ++i) {
        ResRequest* request = nullptr;
        {
            // The lock covers just the pop, so the loader can go on while listeners run. Each loop
            // of this method has a limit per call, which spreads a burst of results over several
            // frames.
            rt::Mutex::AutoLock lock(m_loadMutex);
            if (!m_doneRing.pop(request)) break;
        }
        DeliverRequest(request);
    }

    for (int i = 0; i < kMaxProgressPerFrame; ++i) {
        ResProgressRecord record;
        {
            rt::Mutex::AutoLock lock(m_progressMutex);
            if (!m_progressRing.pop(record)) break;
        }
        if (m_progressListener) m_progressListener(record.done, record.total, m_progressUser);
    }

    for (int i = 0; i < kMaxTasksPerFrame; ++i) {
        Task* task = nullptr;
        {
            rt::Mutex::AutoLock lock(m_taskMutex);
            if (!m_taskDone.pop(task)) break;
        }
        task->Finish();
        task->Free();
    }

    for (int i = 0; i < kMaxDownloadsPerFrame; ++i) {
        Task* task = nullptr;
        {
            rt::Mutex::AutoLock lock(m_downloadMutex);
            if (!m_downloadDone.pop(task)) break;
        }
        // Finish runs while the map still holds the task, so a done function that cancels its own
        // id reaches a live object. The entry is removed before Free for the same reason.
        task->Finish();
        auto it = m_downloads.find(static_cast<uint32_t>(static_cast<DownloadTask*>(task)->GetDownloadId()));
        if (it != m_downloads.end() && it->second == task) m_downloads.erase(it);
        task->Free();
    }
}
