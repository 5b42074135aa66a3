/*
 * Keeps one texture per key in m_textures and fills that map either directly, by decoding and
 * building in one call, or through a loader thread. An asynchronous load passes from m_requests to
 * the loader, then through m_responses to perFrame, which builds the texture, stores it and runs
 * the callback. m_waiting lists such loads from queueing until perFrame takes them up, so the
 * destructor can free whatever is unfinished. The two mutexes guard the two hand-over queues; the
 * map and m_waiting have no lock because the loader does not touch them.
 */
#include "platform/engine2d/textures/TextureCache.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

namespace {
TextureCache* s_sharedCache = nullptr;
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!s_sharedCache) s_sharedCache = new TextureCache();
    return s_sharedCache;
}

void TextureCache::destroyInstance() {
    TextureCache* cache = s_sharedCache;
    // Cleared before the release, so a getInstance call from here on makes a new cache even if
    // other references keep this one alive.
    s_sharedCache = nullptr;
    if (cache) cache->release();
}

TextureCache::TextureCache(Scheduler* scheduler) : m_scheduler(scheduler) { m_loader.SetName("TextureCache"); }

TextureCache::~TextureCache() {
    // The loader must have ended before the loads below are deleted, because it reads their paths
    // and writes their images. After this the queues can be cleared without their locks.
    waitForQuit();
    if (m_scheduled) {
        Scheduler* scheduler = m_scheduler ? m_scheduler : Director::getInstance()->getScheduler();
        scheduler->unscheduleUpdate(this);
    }
    // Every load not yet called back is in m_waiting, wherever it stands.
    for (AsyncLoad* load : m_waiting) {
        // Set when the loader finished decoding but perFrame had not yet run. The callbacks of
        // these loads are dropped without being called.
        if (load->image) load->image->release();
        delete load;
    }
    m_waiting.clear();
    m_requests.clear();
    m_responses.clear();
    for (auto& entry : m_textures) entry.second->release();
    m_textures.clear();
    // Covers a shared cache that is released directly; after destroyInstance the pointer is
    // already null or belongs to a newer cache.
    if (s_sharedCache == this) s_sharedCache = nullptr;
}

UiTexture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = m_textures.find(path);
    if (it != m_textures.end()) return it->second;
    Image* image = new Image();
    UiTexture2D* texture = nullptr;
    if (image->initWithImageFile(path)) {
        texture = new UiTexture2D();
        if (texture->initWithImage(image)) {
            // The map takes over the reference that came with `new`, without a retain, so callers
            // get a borrowed pointer. A failed file leaves no entry and the next call tries it
            // again.
            m_textures[path] = texture;
        } else {
            log("TextureCache: couldn't create a texture for %s", path.c_str());
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

// The caller keeps its own reference to `image`; it is not released here. When the key is already
// cached the image is not looked at.
UiTexture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    UiTexture2D* texture = new UiTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    m_textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (!fullPath.empty()) {
        auto it = m_textures.find(fullPath);
        if (it != m_textures.end()) {
            // Runs inside this call, so it can come before the callbacks of loads queued earlier.
            if (callback) callback(it->second);
            return;
        }
    }
    if (!m_loader.IsRunning()) {
        // The loader asks which compressed formats the device takes; it may not ask the device.
        Image::takeDeviceFormats();
        {
            rt::Mutex::AutoLock lock(m_requestMutex);
            // Must be reset before Run, since loaderLoop returns as soon as it sees the flag set.
            m_quit = false;  // started again after waitForQuit
        }
        if (!m_loader.Run(loaderEntry, this)) {
            log("TextureCache: the loader thread did not start");
            if (callback) callback(nullptr);
            return;
        }
    }
    // The loads must go in order of calls: the image decoded for a missing file is null and
    // its callback is told so on the main thread like any other.
    AsyncLoad* load = new AsyncLoad();
    // An unresolved path is queued as given, so the failure arrives through perFrame in its turn.
    // The same string later becomes the cache key.
    load->fullPath = fullPath.empty() ? path : fullPath;
    load->callback = callback;
    m_waiting.push_back(load);
    ++m_pendingAsync;
    // One registration serves all pending loads; perFrame removes it when m_waiting runs empty.
    if (!m_scheduled) {
        Scheduler* scheduler = m_scheduler ? m_scheduler : Director::getInstance()->getScheduler();
        scheduler->schedulePerFrame([this](float dt) { perFrame(dt); }, this, 0, false);
        m_scheduled = true;
    }
    // Pushing and signalling under the mutex means the loader cannot check for an empty queue and
    // then miss the signal before it starts to wait.
    rt::Mutex::AutoLock lock(m_requestMutex);
    m_requests.push_back(load);
    m_requestSignal.Signal();
}

void TextureCache::unbindImageAsync(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // A load may be stored under either form of the path, so both are compared. Only `bound`
    // changes, a field the loader does not use, so no lock is needed.
    for (AsyncLoad* load : m_waiting)
        if (load->fullPath == path || (!fullPath.empty() && load->fullPath == fullPath)) load->bound = false;
}

void* TextureCache::loaderEntry(void* self) {
    static_cast<TextureCache*>(self)->loaderLoop();
    return nullptr;
}

void TextureCache::loaderLoop() {
    for (;;) {
        AsyncLoad* load = nullptr;
        {
            rt::Mutex::AutoLock lock(m_requestMutex);
            while (!m_quit && m_requests.empty()) m_requestSignal.WaitForSignal(m_requestMutex);
            // Tested before the queue is read, so a quit leaves the remaining requests in place.
            // They go on when addImageAsync starts the thread again, or are freed by the
            // destructor.
            if (m_quit) return;
            load = m_requests.front();
            m_requests.pop_front();
        }
        // Only decoding happens here; the texture is made on the main thread.
        Image* image = new Image();
        // Runs with neither mutex held, so a slow decode does not block addImageAsync or perFrame.
        if (!image->initWithImageFileThreadSafe(load->fullPath)) {
            log("can not load %s", load->fullPath.c_str());
            image->release();
            image = nullptr;
        }
        rt::Mutex::AutoLock lock(m_responseMutex);
        // Written under the response mutex, which perFrame also takes before it reads the image.
        // Once the load is pushed the main thread may delete it, so the loader must not touch it
        // again.
        load->image = image;
        m_responses.push_back(load);
    }
}

void TextureCache::perFrame(float) {
    std::deque<AsyncLoad*> done;
    {
        rt::Mutex::AutoLock lock(m_responseMutex);
        // Swapping empties the shared queue in one short lock. Textures and callbacks are then
        // handled unlocked, and a callback may queue further loads without disturbing this loop.
        done.swap(m_responses);
    }
    for (AsyncLoad* load : done) {
        // Removed before the callback runs, so pendingAsyncCount no longer counts this load there.
        // The search must succeed, which holds because addImageAsync puts each load in m_waiting.
        m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), load));
        --m_pendingAsync;
        UiTexture2D* texture = nullptr;
        if (load->image) {
            // Two requests for one file are both decoded; the second finds the first one's texture
            // here and its own image is just released.
            auto it = m_textures.find(load->fullPath);
            if (it != m_textures.end()) {
                texture = it->second;  // a load of the same file was faster
            } else {
                texture = new UiTexture2D();
                if (texture->initWithImage(load->image)) {
                    m_textures[load->fullPath] = texture;
                } else {
                    texture->release();
                    texture = nullptr;
                }
            }
            load->image->release();
        }
        // An unbound load has still filled the cache above; only the call is skipped.
        if (load->bound && load->callback) load->callback(texture);
        delete load;
    }
    // Checked after the callbacks, so a load queued by one of them keeps the tick registered.
    if (m_waiting.empty() && m_scheduled) {
        Scheduler* scheduler = m_scheduler ? m_scheduler : Director::getInstance()->getScheduler();
        scheduler->unscheduleUpdate(this);
        m_scheduled = false;
    }
}

UiTexture2D* TextureCache::find(const std::string& key, std::string* foundKey) const {
    auto it = m_textures.find(key);
    // The second try finds entries that addImageAsync or reloadTexture stored under the full path
    // when the caller gives the short name.
    if (it == m_textures.end()) {
        std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
        if (!fullPath.empty()) it = m_textures.find(fullPath);
    }
    if (it == m_textures.end()) return nullptr;
    if (foundKey) *foundKey = it->first;
    return it->second;
}

UiTexture2D* TextureCache::getTextureForKey(const std::string& key) const { return find(key, nullptr); }

void TextureCache::removeTextureForKey(const std::string& key) {
    std::string found;
    UiTexture2D* texture = find(key, &found);
    if (!texture) return;
    // Erases by the key actually stored, which can be the full path instead of `key`. The pointer
    // was fetched beforehand, so it can still be released afterwards.
    m_textures.erase(found);
    texture->release();
}

void TextureCache::removeAllTextures() {
    for (auto& entry : m_textures) entry.second->release();
    m_textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference, so nobody else has retained the texture.
        if (it->second->getReferenceCount() == 1) {
            log("TextureCache: removing unused texture: %s", it->first.c_str());
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextureCache::reloadTexture(const std::string& fileName) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty()) return false;
    auto it = m_textures.find(fullPath);
    if (it == m_textures.end()) return addImage(fullPath) != nullptr;
    Image* image = new Image();
    // Decoded before the old texture is dropped, so an unreadable file leaves the cached one as it
    // was.
    bool ok = image->initWithImageFile(fullPath);
    if (ok) {
        // Dropping the held runtime texture lets the same texture object be made anew.
        it->second->setInternal(nullptr);
        ok = it->second->initWithImage(image);
    }
    image->release();
    return ok;
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string text;
    unsigned long long totalBytes = 0;
    char line[512];
    for (const auto& entry : m_textures) {
        const UiTexture2D* t = entry.second;
        unsigned bpp = t->getBitsPerPixelForFormat();
        // Widened before multiplying so that large sizes do not overflow int. For example, 1024 x
        // 512 at 32 bpp gives 2097152 bytes, printed as 2048 KB.
        unsigned long long bytes = static_cast<unsigned long long>(t->getPixelsWide()) * t->getPixelsHigh() * bpp / 8;
        totalBytes += bytes;
        std::snprintf(line, sizeof line, "\"%s\" rc=%u id=%u %d x %d @ %u bpp => %llu KB\n", entry.first.c_str(),
                      t->getReferenceCount(), t->getName(), t->getPixelsWide(), t->getPixelsHigh(), bpp, bytes / 1024);
        text += line;
    }
    std::snprintf(line, sizeof line, "TextureCache: %zu textures, for %llu KB (%.2f MB)\n",
                  m_textures.size(), totalBytes / 1024, totalBytes / (1024.0 * 1024.0));
    text += line;
    return text;
}

std::string TextureCache::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<TextureCache | Number of textures = %zu>", m_textures.size());
    return text;
}

void TextureCache::waitForQuit() {
    {
        rt::Mutex::AutoLock lock(m_requestMutex);
        // Set under the request mutex so that a loader about to wait sees either the flag or the
        // broadcast. A decode already under way is finished first, and WaitForExit blocks until
        // then.
        m_quit = true;
        m_requestSignal.Broadcast();
    }
    m_loader.WaitForExit();
}

}  // namespace e2d
