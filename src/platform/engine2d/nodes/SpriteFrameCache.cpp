/*
 * Maps names to sprite frames and owns one reference per entry, taken in addSpriteFrame and given
 * back on replacement or removal.
 */
#include "platform/engine2d/nodes/SpriteFrameCache.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/nodes/SpriteFrame.h"

namespace e2d {

namespace {
SpriteFrameCache* s_cache = nullptr;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_cache) s_cache = new SpriteFrameCache();
    return s_cache;
}

void SpriteFrameCache::destroyInstance() {
    delete s_cache;
    s_cache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining before the release below keeps a frame alive when it is added again under its own
    // name: its count goes from 1 to 2 and back to 1.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        m_frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        log("SpriteFrameCache: Frame '%s' not found", name.c_str());
        return nullptr;
    }
    // The pointer is not retained for the caller, who must retain it to keep it past a purge.
    return it->second;
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> frames;
    // Empties the member map first, so code run by a release sees an empty cache, not dangling
    // entries.
    frames.swap(m_frames);
    for (auto& entry : frames) entry.second->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second->getReferenceCount() == 1) {
            // Logs before the erase, which destroys the name.
            log("SpriteFrameCache: removing unused frame: %s", it->first.c_str());
            it->second->release();
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace e2d
