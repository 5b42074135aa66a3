#pragma once
// The manager of zsprite sheets and single images: it makes UiResZsprite objects, tells their
// users, and releases the unreferenced ones. Sheets that nobody references go to the fast
// queue (released the next frame) or, when ready, to the timed queue, where they stay as a
// cache: the timed queue is only walked when the counted texture memory is above the
// cache-memory target, and when releasing everything it may did not bring the memory down,
// the target grows by 2 MB (up to the maximum cache memory). Every 2000 director frames the
// timed queue drops the entries that later queuings overtook.
//
// The director makes it, updates it once a frame at system priority right after the texture
// decoder, and releases it. Main thread only.
#include "storage/res/ResObjManager.h"

class UiResZspriteManager : public ResObjManager {
public:
    static const unsigned kCompactEveryFrames = 2000;

    // The new manager becomes the shared one; a second one asserts and still takes over.
    UiResZspriteManager();
    ~UiResZspriteManager() override;
    static UiResZspriteManager* getInstance();

    ResObj* Create(const char* name, unsigned hash) override;
    void update(float dt) override;

    // A sheet's images went to the decoder, and came back (or the decode was withdrawn).
    void CompileStarted(unsigned handle);
    void ComplieCompleted(unsigned handle);
    int GetCompilingCount() const { return m_compiling; }

    // The manager's update steps, for tests.
    void CompactTimedQueue();
    void ReleaseForTextureMemory();

private:
    // Unloads (release mode 0, and any mode but 1) or depresents (mode 1, ready) an
    // unreferenced sheet, then removes it.
    void ReleaseByMode(unsigned hash, ResObj* object);
    void ProcessFastQueueByMode();
    static double TextureMemoryMB();

    int m_compiling = 0;
    unsigned m_lastCompactFrame = 0;
};
