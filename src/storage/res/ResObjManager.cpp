/*
 * Keeps a table of resource objects by name hash and drives their loading and destruction. A load
 * finds or creates the object, then either records the user on it and starts the step its state
 * calls for, or defers the answer when the object is already ready or failed. Each update first
 * tells the deferred users, then empties the fast release queue, then the due part of the timed
 * one. Queue entries are mere hints: the table and the reference count are checked again before an
 * object is destroyed.
 */
#include "storage/res/ResObjManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "base/FileNameHash.h"

ResObjManager::~ResObjManager() { DestroyAll(); }

ResObj* ResObjManager::GetByName(const char* name) { return GetByHandle(hashFileName(name ? name : "")); }

ResObj* ResObjManager::GetByHandle(unsigned hash) {
    auto it = m_objects.find(hash);
    return it == m_objects.end() ? nullptr : it->second;
}

void ResObjManager::AddResource(ResObj* object) {
    if (!object) return;
    m_objects[object->GetHandle()] = object;
}

void ResObjManager::Remove(unsigned hash) {
    auto it = m_objects.find(hash);
    if (it == m_objects.end()) return;
    ResObj* object = it->second;
    m_objects.erase(it);
    // Deferred entries are keyed by request id and several users may wait for one object, so all
    // of them are searched by pointer. The release queues need no such sweep: their entries are
    // looked up in the table before use.
    for (auto d = m_deferred.begin(); d != m_deferred.end();) {
        if (d->second.object == object)
            d = m_deferred.erase(d);
        else
            ++d;
    }
    // Unloaded first, so no pending read can complete into the destroyed object.
    object->Unload();
    delete object;
}

void ResObjManager::Remove(const char* name) { Remove(hashFileName(name ? name : "")); }

void ResObjManager::DestroyAll() {
    m_deferred.clear();
    std::unordered_map<unsigned, ResObj*> objects;
    // The table is emptied before the first Unload, so code reached from an unload no longer finds
    // objects that are about to be deleted. Reference counts are not consulted here.
    objects.swap(m_objects);
    for (auto& entry : objects) {
        entry.second->Unload();
        delete entry.second;
    }
    // Nothing left for the queues to release.
    m_fastRelease.clear();
    m_timedRelease.clear();
}

unsigned ResObjManager::PrepareLoad(const char* name, ResObj** out, unsigned char priority,
                                    unsigned userValue, bool flag, ResObj*& object) {
    // The id is used up even when Create gives no object; the caller then gets a valid-looking id,
    // a null *out and no call to its user.
    unsigned id = ++m_requestCounter;
    const char* n = name ? name : "";
    unsigned hash = hashFileName(n);
    object = GetByHandle(hash);
    if (!object) object = Create(n, hash);
    if (out) *out = object;
    if (!object) {
        e2d::log("ResObjManager: no object made for %s", n);
        return id;
    }
    // These replace the values of an earlier request for the same object. They are set before any
    // read starts, because PrepareResAsync passes the object's priority on to the service.
    object->SetPriority(priority);
    object->SetUserValue(static_cast<int>(userValue));
    object->SetUserFlag(flag);
    return id;
}

bool ResObjManager::ListenOrDefer(unsigned id, UiResourceProtocol* user, ResObj* object) {
    int state = object->GetLoadState();
    if (state == kResStateReady || state == kResStateFailed) {
        // Told from the next update, never from inside the call that asked.
        m_deferred[id] = DeferredListener{user, object->GetHandle(), object};
        return false;
    }
    object->AddLoadedListner(id, user);
    return true;
}

unsigned ResObjManager::AsyncLoad(const char* name, UiResourceProtocol* user, ResObj** out, unsigned char priority,
                                  unsigned userValue, bool flag) {
    ResObj* object = nullptr;
    unsigned id = PrepareLoad(name, out, priority, userValue, flag, object);
    if (!object || !ListenOrDefer(id, user, object)) return id;
    // The listener is registered before this point because Present can tell it at once: for a
    // prepared object that presents synchronously, setResource runs before this call returns the
    // id. An object that is preparing or presenting needs no push; its listener is told when that
    // step ends.
    int state = object->GetLoadState();
    if (state == kResStateNone)
        object->PrepareResAsync();
    else if (state == kResStatePrepared)
        object->Present();
    return id;
}

unsigned ResObjManager::AsyncPresent(const void* bytes, uint64_t size, const char* name, UiResourceProtocol* user,
                                     ResObj** out, unsigned char priority, unsigned userValue, bool flag) {
    ResObj* object = nullptr;
    unsigned id = PrepareLoad(name, out, priority, userValue, flag, object);
    if (!object || !ListenOrDefer(id, user, object)) return id;
    int state = object->GetLoadState();
    // The given bytes matter in this state alone. An object already preparing, prepared or
    // presenting goes on with what it has, and the bytes are ignored.
    if (state == kResStateNone) {
        ResLoadInfo info;
        info.type = 0;
        info.status = 0;
        info.size = static_cast<std::size_t>(size);
        // The object takes over the buffer it is handed, so it must be a heap block of its own and
        // not the caller's memory. With size 0 no block is made and the object is prepared with
        // empty data, which counts as success.
        if (size > 0) {
            void* copy = std::malloc(static_cast<std::size_t>(size));
            if (copy && bytes) {
                std::memcpy(copy, bytes, static_cast<std::size_t>(size));
                info.data = copy;
            } else {
                std::free(copy);
                e2d::log("ResObjManager: the bytes given for %s could not be copied", object->GetName());
                info.status = 2;
                info.size = 0;
            }
        }
        // _OnAsyncPrepareFinish refuses any state but preparing, so the state is set as if a read
        // had been pending. A failed copy arrives there with status 2, which marks the object
        // failed and tells its users.
        object->SetLoadState(kResStatePreparing);
        object->_OnAsyncPrepareFinish(0, info);
    } else if (state == kResStatePrepared) {
        object->Present();
    }
    return id;
}

void ResObjManager::CancelAsyncLoad(ResObj* object, unsigned requestId) {
    if (!object) return;
    // A request waits in one of two places, the deferred map or the object's own listener list.
    // Only the user is forgotten: a read already under way continues.
    auto it = m_deferred.find(requestId);
    if (it != m_deferred.end()) {
        m_deferred.erase(it);
        return;
    }
    object->RemoveLoadedListner(requestId);
}

void ResObjManager::QueueTimedRelease(unsigned time, ResObj* object) {
    if (!object) return;
    m_timedRelease.push_back(TimedEntry{time, object->GetHandle(), object});
}

void ResObjManager::ReleaseUnreferenced(unsigned hash, ResObj* object) {
    if (object->GetSource() == kResSourceFile)
        object->Unload();
    else if (object->GetLoadState() == kResStateReady)
        object->Depresent(false);
    Remove(hash);
}

void ResObjManager::ProcessFastQueue() {
    std::vector<unsigned> hashes;
    // Swapped out first, so hashes queued while objects are released wait for the next pass. A
    // hash queued twice is harmless, as the second lookup finds no object.
    hashes.swap(m_fastRelease);
    for (unsigned hash : hashes) {
        ResObj* object = GetByHandle(hash);
        if (object && object->getReferenceCount() == 0) ReleaseUnreferenced(hash, object);
    }
}

void ResObjManager::ProcessTimedQueue(bool ignoreDueTimes) {
    unsigned now = e2d::Director::getInstance()->getEngTimeI();
    while (!m_timedRelease.empty()) {
        TimedEntry entry = m_timedRelease.front();
        // Only the front is tested, so an entry due later holds back those behind it. An entry
        // whose time equals now is due.
        if (!ignoreDueTimes && entry.time > now) break;
        m_timedRelease.pop_front();
        // The entry only keeps a pointer: use it when the table still holds that very object.
        ResObj* object = GetByHandle(entry.hash);
        if (object != entry.object) continue;
        // An object retained again simply loses this entry; its next fall to zero queues a new
        // one. Example with a 200 ms delay: released at 1000 it is due at 1200, retained and
        // released again at 1005 it is due at 1210, so the 1200 entry is skipped below and the
        // 1210 entry destroys it.
        if (object->getReferenceCount() != 0) continue;
        // An older entry of an object queued again later leaves it to the newer one.
        if (!ignoreDueTimes && entry.time < object->GetReleaseTime()) continue;
        ReleaseUnreferenced(entry.hash, object);
    }
}

void ResObjManager::update(float dt) {
    (void)dt;
    // Users are told before the queues run, so an object that a user retains in setResource is no
    // longer unreferenced when its queue entry is examined.
    DeliverDeferred();
    ProcessFastQueue();
    ProcessTimedQueue(false);
}

void ResObjManager::DeliverDeferred() {
    std::unordered_map<unsigned, DeferredListener> deferred;
    deferred.swap(m_deferred);
    // Request ids rise with each load: tell the users in the order they asked.
    std::vector<std::pair<unsigned, DeferredListener>> ordered(deferred.begin(), deferred.end());
    std::sort(ordered.begin(), ordered.end(),
              [](const std::pair<unsigned, DeferredListener>& a, const std::pair<unsigned, DeferredListener>& b) {
                  return a.first < b.first;
              });
    for (auto& entry : ordered) {
        // A user called before may have removed an object that a later user waits for.
        if (!entry.second.user || GetByHandle(entry.second.hash) != entry.second.object) continue;
        // Deferred users get a null record, unlike those told by CallLoadedListners, so
        // setResource must accept both.
        entry.second.user->setResource(entry.second.object, nullptr);
    }
}

void ResObjManager::RecycleRes() {
    ProcessFastQueue();
    ProcessTimedQueue(true);
}

void ResObjManager::dumpRes() {
    e2d::log("******************dump resource***************");
    for (auto& entry : m_objects) e2d::log("%s : %d \n", entry.second->GetName(), entry.second->getReferenceCount());
}

bool ResObjManager::Reload(const char* name) {
    ResObj* object = GetByName(name);
    if (!object) return false;
    // True means that the object was unloaded and asked to prepare again, not that it is loaded.
    // Unload also drops the users still waiting on it.
    return object->Reload();
}
