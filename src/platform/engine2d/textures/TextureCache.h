#pragma once
// The 2D engine's texture cache: textures made from image files, keyed by path, held once
// each. addImage keys a texture by the path exactly as given (the image resolves the file
// itself); addImageAsync and reloadTexture key by the full path from the file utilities; a
// lookup or removal tries the key as given and then its full path.
//
// Asynchronous loads: the first one starts the loader thread, which only decodes images (with
// the image's thread-safe file loading) and hands them back under the cache's mutexes; a
// per-frame callback on the main thread makes the textures and calls the callbacks. Textures
// are only ever made, used and released on the main thread.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/runtime/core/ConditionVariable.h"
#include "platform/runtime/core/Mutex.h"
#include "platform/runtime/core/Thread.h"

class UiTexture2D;

namespace e2d {

class Image;
class Scheduler;

class TextureCache : public Ref {
public:
    typedef std::function<void(UiTexture2D*)> Callback;

    // The shared cache (the director's), made on first use.
    static TextureCache* getInstance();
    static void destroyInstance();

    // Callbacks of asynchronous loads run from `scheduler`'s ticks (null: the director's).
    explicit TextureCache(Scheduler* scheduler = nullptr);
    ~TextureCache() override;

    // The cached texture of `path`, or a new one made from the file; null for an empty path
    // or a file that does not decode. The cache holds the texture.
    UiTexture2D* addImage(const std::string& path);
    // A texture from a decoded image, cached under `key` (an existing one is returned).
    UiTexture2D* addImage(Image* image, const std::string& key);
    // Decodes the file on the loader thread; `callback` gets the texture (null when the file
    // does not decode) on the main thread. A texture already cached is given at once.
    void addImageAsync(const std::string& path, const Callback& callback);
    // Forgets the callbacks of pending loads of `path` (the loads still fill the cache).
    void unbindImageAsync(const std::string& path);

    UiTexture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Releases every cached texture.
    void removeAllTextures();
    // Releases the textures only the cache holds, logging each path.
    void removeUnusedTextures();
    // Reads the file again into the cached texture of its full path (or caches a new one).
    bool reloadTexture(const std::string& fileName);
    // One line per texture (path, references, id, size, bits per pixel, kilobytes) and a
    // total line.
    std::string getCachedTextureInfo() const;
    std::string getDescription() const;

    // Stops the loader thread after the loads queued so far (called by the destructor).
    void waitForQuit();
    // Loads queued or decoded but not yet handed to their callbacks (main thread).
    std::size_t pendingAsyncCount() const { return m_pendingAsync; }

private:
    struct AsyncLoad {
        std::string fullPath;
        Callback callback;
        bool bound = true;
        Image* image = nullptr;  // the decoded image, null when it failed
    };

    static void* loaderEntry(void* self);
    void loaderLoop();
    void perFrame(float dt);
    UiTexture2D* find(const std::string& key, std::string* foundKey) const;

    std::map<std::string, UiTexture2D*> m_textures;
    Scheduler* m_scheduler;
    bool m_scheduled = false;
    std::size_t m_pendingAsync = 0;

    rt::Thread m_loader;
    rt::Mutex m_requestMutex;  // m_requests, m_quit
    rt::ConditionVariable m_requestSignal;
    std::deque<AsyncLoad*> m_requests;
    bool m_quit = false;
    rt::Mutex m_responseMutex;  // m_responses
    std::deque<AsyncLoad*> m_responses;
    std::deque<AsyncLoad*> m_waiting;  // main thread: every load not yet called back, in order
};

}  // namespace e2d
