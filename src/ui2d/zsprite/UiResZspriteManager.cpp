/*
 * Makes zsprite sheets and, once per update, releases the ones nobody references. An update
 * delivers deferred work, empties the fast queue, now and then compacts the timed queue, and then
 * releases from the timed queue while texture memory is above the target. A queue entry is only a
 * hint: each step looks the sheet up again by hash and checks its reference count, since it may
 * have been removed or taken back into use after it was queued. Both queues end in ReleaseByMode.
 */
#include "ui2d/zsprite/UiResZspriteManager.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "ui2d/zsprite/UiResZsprite.h"

namespace {
UiResZspriteManager* s_instance = nullptr;
}

UiResZspriteManager::UiResZspriteManager() {
    E2D_ASSERT(s_instance == nullptr, "UiResZspriteManager:Attempted to allocate a second instance of a singleton.");
    s_instance = this;
}

UiResZspriteManager::~UiResZspriteManager() {
    // The objects go now, while this is still a zsprite manager they can report to.
    DestroyAll();
    // When a second manager has taken over, destroying the first must leave the newer pointer in
    // place.
    if (s_instance == this) s_instance = nullptr;
}

UiResZspriteManager* UiResZspriteManager::getInstance() { return s_instance; }

ResObj* UiResZspriteManager::Create(const char* name, unsigned hash) {
    UiResZsprite* sheet = new UiResZsprite(name, this);
    sheet->SetHandle(hash);
    AddResource(sheet);
    return sheet;
}

void UiResZspriteManager::CompileStarted(unsigned handle) {
    (void)handle;
    ++m_compiling;
}

void UiResZspriteManager::ComplieCompleted(unsigned handle) {
    (void)handle;
    // The guard keeps the count from going below zero when a completion has no matching start.
    if (m_compiling > 0) --m_compiling;
}

double UiResZspriteManager::TextureMemoryMB() {
    return static_cast<double>(UiTexture2D::getTotalTextureMemory()) / (1024.0 * 1024.0);
}

// Callers check first that the reference count is zero; the object must not be used after this
// returns.
void UiResZspriteManager::ReleaseByMode(unsigned hash, ResObj* object) {
    if (object->GetReleaseMode() == 1) {
        if (object->GetLoadState() == kResStateReady) object->Depresent(false);
    } else {
        object->Unload();
    }
    // Removal unloads whatever is left, so no read or decode outlives the object.
    Remove(hash);
}

void UiResZspriteManager::ProcessFastQueueByMode() {
    // Swapping into a local keeps the loop's vector stable: a hash queued during a release lands
    // in the emptied member and waits for the next call.
    std::vector<unsigned> hashes;
    hashes.swap(m_fastRelease);
    for (unsigned hash : hashes) {
        ResObj* object = GetByHandle(hash);
        if (object && object->getReferenceCount() == 0) ReleaseByMode(hash, object);
    }
}

void UiResZspriteManager::CompactTimedQueue() {
    std::deque<TimedEntry> kept;
    for (const TimedEntry& entry : m_timedRelease) {
        ResObj* object = GetByHandle(entry.hash);
        // The stored pointer is only compared, never followed, so an entry for a removed sheet
        // does no harm, even if another sheet now has its hash.
        if (object != entry.object) continue;  // removed meanwhile
        if (entry.time < object->GetReleaseTime()) continue;  // overtaken by a later queuing
        kept.push_back(entry);
    }
    m_timedRelease.swap(kept);
}

void UiResZspriteManager::ReleaseForTextureMemory() {
    const int target = UiTexture2D::s_cacheMemoryTarget;
    if (!(TextureMemoryMB() > target)) return;
    bool low = false;
    while (!m_timedRelease.empty()) {
        const TimedEntry entry = m_timedRelease.front();
        m_timedRelease.pop_front();
        ResObj* object = GetByHandle(entry.hash);
        // The entry is already popped, so one that fails this test is dropped; a sheet in use has
        // to be queued again to come back.
        if (object == entry.object && object->getReferenceCount() == 0 && entry.time >= object->GetReleaseTime()) {
            ReleaseByMode(entry.hash, object);
            // Stopping 10 MB below the target avoids releasing a little on every update: with a
            // target of 60, work starts above 60 and stops below 50.
            if (TextureMemoryMB() < target - 10) {
                low = true;
                break;
            }
        }
    }
    if (!low && TextureMemoryMB() > target && target < UiTexture2D::s_maxCacheMemory) {
        UiTexture2D::s_cacheMemoryTarget = target + 2;
        e2d::log("ui TexcacheMemory %d\n", UiTexture2D::s_cacheMemoryTarget);
    }
}

void UiResZspriteManager::update(float dt) {
    (void)dt;
    DeliverDeferred();
    ProcessFastQueueByMode();
    if (e2d::Director* director = e2d::Director::peekInstance()) {
        const unsigned frames = director->getTotalFrames();
        // Comparing with the last compacted frame prevents a second pass when the frame count has
        // not moved; as that starts at 0, frame 0 is skipped too.
        if (frames != m_lastCompactFrame && frames % kCompactEveryFrames == 0) {
            m_lastCompactFrame = frames;
            CompactTimedQueue();
        }
    }
    ReleaseForTextureMemory();
}
