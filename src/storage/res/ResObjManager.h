#pragma once
// The owner of the resource objects of one kind, by name hash. It hands objects out through
// asynchronous loads, tells users of objects that were already ready (or failed) from its
// next update, and destroys objects nobody references from two release queues: a fast
// queue (objects not worth keeping) and a timed queue (ready objects, kept for a delay in
// case they are wanted again). Main thread only; the 2D scheduler calls update once a frame.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "storage/res/ResObj.h"
#include "storage/res/UiResourceProtocol.h"

class ResObjManager : public e2d::Ref {
public:
    static const unsigned kDefaultReleaseDelay = 200;  // ms

    ResObjManager() = default;
    ~ResObjManager() override;

    // A kind makes its object with (name, this), gives it `hash` as handle and AddResource's it.
    virtual ResObj* Create(const char* name, unsigned hash) = 0;
    virtual void Load(ResObj* object, int value) {
        (void)object;
        (void)value;
    }
    virtual void Unload(ResObj* object) { (void)object; }
    virtual void DestroyAll();
    virtual ResObj* GetByName(const char* name);
    virtual ResObj* GetByHandle(unsigned hash);
    virtual void update(float dt);

    // Returns the request id; *out gets the object (no reference is taken for the caller).
    unsigned AsyncLoad(const char* name, UiResourceProtocol* user, ResObj** out, unsigned char priority,
                       unsigned userValue, bool flag);
    // As AsyncLoad; an object not loaded yet is prepared from a copy of the given bytes.
    unsigned AsyncPresent(const void* bytes, uint64_t size, const char* name, UiResourceProtocol* user, ResObj** out,
                          unsigned char priority, unsigned userValue, bool flag);
    void CancelAsyncLoad(ResObj* object, unsigned requestId);

    // Registers under the object's handle; an object registered there before is dropped from
    // the table (not destroyed).
    void AddResource(ResObj* object);
    // Unregister, unload and destroy.
    void Remove(unsigned hash);
    void Remove(const char* name);
    // Every queued unreferenced object now, whatever its release time.
    void RecycleRes();
    void dumpRes();
    std::size_t GetAllResourceCount() const { return m_objects.size(); }
    bool Reload(const char* name);

    unsigned GetDefaultReleaseDelay() const { return m_defaultReleaseDelay; }

    // Called by objects whose last reference went.
    void QueueFastRelease(unsigned hash) { m_fastRelease.push_back(hash); }
    void QueueTimedRelease(unsigned time, ResObj* object);

    // Inspection.
    std::size_t GetFastQueueSize() const { return m_fastRelease.size(); }
    std::size_t GetTimedQueueSize() const { return m_timedRelease.size(); }
    std::size_t GetDeferredCount() const { return m_deferred.size(); }

protected:
    struct TimedEntry {
        unsigned time;
        unsigned hash;  // checked against the table before the object is touched
        ResObj* object;
    };
    struct DeferredListener {
        UiResourceProtocol* user;
        unsigned hash;
        ResObj* object;
    };

    unsigned PrepareLoad(const char* name, ResObj** out, unsigned char priority,
                         unsigned userValue, bool flag, ResObj*& object);
    // A ready or failed object is told to `user` from the next update (false); any other
    // gets `user` as its listener for request `id` now (true).
    bool ListenOrDefer(unsigned id, UiResourceProtocol* user, ResObj* object);
    // Tells the users whose objects were ready or failed when they asked (swapped out first:
    // users told here that ask again are told from the next update).
    void DeliverDeferred();
    // Unloads (or depresents) and removes an unreferenced registered object.
    void ReleaseUnreferenced(unsigned hash, ResObj* object);
    void ProcessFastQueue();
    void ProcessTimedQueue(bool ignoreDueTimes);

    std::unordered_map<unsigned, ResObj*> m_objects;
    std::vector<unsigned> m_fastRelease;
    std::deque<TimedEntry> m_timedRelease;
    std::unordered_map<unsigned, DeferredListener> m_deferred;
    unsigned m_requestCounter = 0;
    unsigned m_defaultReleaseDelay = kDefaultReleaseDelay;
};
