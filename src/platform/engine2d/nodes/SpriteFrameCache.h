#pragma once
// The 2D engine's cache of named sprite frames. The cache holds one reference to each frame;
// the director's purgeCachedData drops the frames nobody else holds. Main thread only.
#include <map>
#include <string>

namespace e2d {

class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Replaces a frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (and a log line) when there is no such frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();
    // Drops every frame whose only reference is the cache's.
    void removeUnusedSpriteFrames();
    std::size_t size() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::map<std::string, SpriteFrame*> m_frames;
};

}  // namespace e2d
