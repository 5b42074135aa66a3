#include "storage/res/ResObj.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "base/FileNameHash.h"
#include "storage/res/ResObjManager.h"
#include "storage/res/ResService.h"

ResObj::ResObj(const char* name, ResObjManager* manager)
    : m_name(name ? name : ""), m_handle(hashFileName(name ? name : "")), m_manager(manager) {
    if (manager) m_releaseDelay = manager->GetDefaultReleaseDelay();
}

ResObj::~ResObj() {
    // A read still on its way would complete into freed memory: withdraw it.
    if (m_loadState == kResStatePreparing) {
        if (ResService* service = ResService::peekInstance()) service->AbortAsyncLoad(m_handle, m_asyncRequestId);
    }
}

void ResObj::OperationCompleted(unsigned requestId, ResLoadInfo& info) { _OnAsyncPrepareFinish(requestId, info); }

void ResObj::Free() {}

void ResObj::release() {
    if (m_refCount == 0) {
        e2d::log("Error occur, a obj reference already zero try release!");
        return;
    }
    if (--m_refCount == 0) OnRefCountZero();
}

void ResObj::OnRefCountZero() {
    if (!m_manager) return;
    if (m_releaseMode == 1 && m_loadState == kResStateReady) {
        unsigned now = e2d::Director::getInstance()->getEngTimeI();
        unsigned time = now + m_releaseDelay;
        // Each queuing of the object is due at least 10 ms after the previous one, so an
        // older entry can always tell it was overtaken.
        if (m_releaseTime + 10 >= time) time = m_releaseTime + 10;
        m_releaseTime = time;
        m_manager->QueueTimedRelease(time, this);
    } else {
        m_manager->QueueFastRelease(m_handle);
    }
}

void ResObj::PrepareResAsync() {
    if (m_loadState != kResStateNone || m_source != kResSourceFile) return;
    m_loadState = kResStatePreparing;
    m_asyncRequestId =
        ResService::getInstance()->RequestAsyncLoad(m_name.c_str(), m_handle, this, m_priority, false, kResRequestFile,
                                                    nullptr);
}

void ResObj::PrepareResSync() {}

void ResObj::_OnAsyncPrepareFinish(unsigned requestId, ResLoadInfo& info) {
    (void)requestId;
    if (m_loadState != kResStatePreparing) {
        e2d::log("ResObj::_OnAsyncPrepareFinish 在错误的状态调用!");
        return;
    }
    // A request of another type under the same hash (a task named like this resource)
    // carries no bytes of this object; its data is not ours to take.
    if (info.failed() || info.type != kResRequestFile) {
        m_loadState = kResStateFailed;
        CallLoadedListners();
        return;
    }
    unsigned char* bytes = static_cast<unsigned char*>(info.data);
    if (bytes && info.size > 0) {
        m_data.takeOver(bytes, info.size);
    } else {
        std::free(bytes);
        m_data.release();
    }
    info.data = nullptr;
    info.size = 0;
    m_loadState = kResStatePrepared;
    Present();
}

void ResObj::Present() {
    if (m_loadState != kResStatePrepared) return;
    if (!m_asyncPresent) {
        PresentImpl();
        m_loadState = kResStateReady;
        CallLoadedListners();
        return;
    }
    PresentImplAsync();
    // The kind finishes later: it sets state 4 and calls NotifyLoadFinish itself.
    if (m_asyncPresent) m_loadState = kResStatePresenting;
}

void ResObj::Depresent(bool force) {
    (void)force;
    if (m_loadState != kResStateReady) return;
    DepresentImpl();
    m_loadState = kResStatePrepared;
}

void ResObj::Unload() {
    m_loadedListeners.clear();
    switch (m_loadState) {
        case kResStatePreparing:
            if (ResService* service = ResService::peekInstance()) service->AbortAsyncLoad(m_handle, m_asyncRequestId);
            break;
        case kResStatePresenting:
            AbortPresentImpl();
            break;
        case kResStateReady:
            Depresent(true);
            break;
        default:
            break;
    }
    m_data.release();
    m_loadState = kResStateNone;
}

int ResObj::SyncLoad() {
    if (m_loadState == kResStatePreparing) {
        if (ResService* service = ResService::peekInstance()) service->AbortAsyncLoad(m_handle, m_asyncRequestId);
        m_loadState = kResStateNone;
    }
    PrepareResSync();
    if (m_loadState == kResStatePrepared) {
        m_asyncPresent = false;
        Present();
    }
    return m_loadState;
}

void ResObj::SetAsEmbeded(const void* bytes, uint64_t size) {
    Unload();
    m_source = kResSourceEmbedded;
    if (!m_data.append(bytes, size)) e2d::log("ResObj: embedded bytes of %s could not be stored", m_name.c_str());
    m_loadState = kResStatePrepared;
}

void ResObj::SetAsEmbededByFlag() {
    Unload();
    m_source = kResSourceEmbedded;
    m_loadState = kResStatePrepared;
}

bool ResObj::Reload() {
    if (m_releaseMode == 2) return false;
    Unload();
    PrepareResAsync();
    return true;
}

void ResObj::AddLoadedListner(unsigned requestId, UiResourceProtocol* user) {
    // After every record of the same id, so equal ids keep the order they came in.
    auto pos = std::upper_bound(m_loadedListeners.begin(), m_loadedListeners.end(), requestId,
                                [](unsigned id, const ResLoadedListener& r) { return id < r.requestId; });
    m_loadedListeners.insert(pos, ResLoadedListener{requestId, user});
}

void ResObj::RemoveLoadedListner(unsigned requestId) {
    for (auto it = m_loadedListeners.begin(); it != m_loadedListeners.end(); ++it) {
        if (it->requestId == requestId) {
            m_loadedListeners.erase(it);
            return;
        }
    }
}

void ResObj::CallLoadedListners() {
    // Users added while these are told form a new list of their own.
    std::vector<ResLoadedListener> listeners;
    listeners.swap(m_loadedListeners);
    for (ResLoadedListener& record : listeners)
        if (record.user) record.user->setResource(this, &record);
}
