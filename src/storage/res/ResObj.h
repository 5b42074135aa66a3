#pragma once
// A named, reference-counted resource loaded asynchronously from the file layer: its bytes
// arrive through the resource service, the object is made usable on the main thread
// (presented), its waiting users are told, and some time after its last reference goes its
// manager unloads and destroys it. Concrete kinds override the four *Impl hooks.
//
// Load states: 0 none, 1 preparing (file read requested), 2 prepared (bytes in memory),
// 3 presenting asynchronously, 4 ready, 5 failed. Main thread only.
#include <cstdint>
#include <vector>

#include "storage/res/ByteBuffer.h"
#include "storage/res/IResourceLoadListner.h"
#include "storage/res/UiResourceProtocol.h"
#include "base/ZorvStackStringT.h"

class ResObjManager;

enum ResLoadState {
    kResStateNone = 0,
    kResStatePreparing = 1,
    kResStatePrepared = 2,
    kResStatePresenting = 3,
    kResStateReady = 4,
    kResStateFailed = 5,
};

enum ResSource {
    kResSourceFile = 0,
    kResSourceEmbedded = 1,
};

// A user waiting for an object, under the manager's request id.
struct ResLoadedListener {
    unsigned requestId;
    UiResourceProtocol* user;
};

class ResObj : public IResourceLoadListner {
public:
    ResObj(const char* name, ResObjManager* manager);

    void OperationCompleted(unsigned requestId, ResLoadInfo& info) override;
    void Free() override;
    ~ResObj() override;

    virtual void PrepareResAsync();
    virtual void PrepareResSync();
    virtual void Present();
    virtual void Depresent(bool force);
    virtual void Unload();
    // The hooks of a kind: turn the bytes into the usable resource, drop it, and for kinds
    // whose presentation completes later, start and abort that presentation.
    virtual void PresentImpl() {}
    virtual void DepresentImpl() {}
    virtual void PresentImplAsync() {}
    virtual void AbortPresentImpl() {}

    void retain() { ++m_refCount; }
    // At zero the object goes to its manager's release queues (not destroyed here).
    void release();
    int getReferenceCount() const { return m_refCount; }

    void _OnAsyncPrepareFinish(unsigned requestId, ResLoadInfo& info);
    // Loads on the calling thread's turn: aborts a pending read, prepares synchronously and
    // presents when that gave bytes. Returns the state reached.
    int SyncLoad();
    // The object's bytes given in memory (copied), prepared; or only marked so.
    void SetAsEmbeded(const void* bytes, uint64_t size);
    void SetAsEmbededByFlag();
    // Unload and load again; refused in release mode 2.
    bool Reload();

    void AddLoadedListner(unsigned requestId, UiResourceProtocol* user);
    void RemoveLoadedListner(unsigned requestId);
    std::size_t GetLoadedListnerCount() const { return m_loadedListeners.size(); }
    void NotifyLoadFinish() { CallLoadedListners(); }
    void CallLoadedListners();

    unsigned GetDelayReleaseTime() const { return m_releaseDelay; }
    unsigned GetReleaseTime() const { return m_releaseTime; }

    const char* GetName() const { return m_name.c_str(); }
    unsigned GetHandle() const { return m_handle; }
    void SetHandle(unsigned hash) { m_handle = hash; }
    int GetLoadState() const { return m_loadState; }
    void SetLoadState(int state) { m_loadState = state; }
    int GetSource() const { return m_source; }
    void SetReleaseMode(int mode) { m_releaseMode = mode; }
    int GetReleaseMode() const { return m_releaseMode; }
    int GetPriority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }
    int GetUserValue() const { return m_userValue; }
    void SetUserValue(int value) { m_userValue = value; }
    bool GetUserFlag() const { return m_userFlag; }
    void SetUserFlag(bool flag) { m_userFlag = flag; }
    bool IsAsyncPresent() const { return m_asyncPresent; }
    void SetAsyncPresent(bool async) { m_asyncPresent = async; }

    ByteBuffer& GetData() { return m_data; }
    const ByteBuffer& GetData() const { return m_data; }

protected:
    void OnRefCountZero();

    ZorvStackStringT<char, 256> m_name;
    unsigned m_handle;
    int m_loadState = kResStateNone;
    ByteBuffer m_data;
    int m_source = kResSourceFile;
    // 1: delayed release once ready; anything else: the fast queue; 2 also refuses Reload.
    int m_releaseMode = 1;
    unsigned m_asyncRequestId = 0;
    int m_priority = 2;
    int m_userValue = -1;
    bool m_userFlag = false;
    std::vector<ResLoadedListener> m_loadedListeners;  // sorted by request id
    int m_refCount = 0;
    unsigned m_releaseTime = 0;   // engine milliseconds
    unsigned m_releaseDelay = 0;  // ms, from the manager
    ResObjManager* m_manager;
    bool m_asyncPresent = false;
};
