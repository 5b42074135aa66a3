#pragma once
// Level loads of the 3D runtime. A level's objects come from its level builder: the stand-in
// has no level files, so the game (or a test) installs the builder that makes each level's
// objects; the default one makes level 0's main camera (an object "Main Camera" tagged
// "MainCamera" with a camera of the runtime's defaults) and leaves the other levels empty.
// A load that is not additive first destroys every root object not marked to survive level
// loads, and afterwards runs the after-load steps of the render and lightmap settings as the
// builder left them (RenderSettings.h, LightmapSettings.h). Main thread only, but for the
// asynchronous load's work step.
#include <string>

#include "platform/runtime/app/BuildSettings.h"
#include "platform/runtime/app/PreloadManager.h"

namespace rt {

typedef void (*LevelBuilder)(const LevelInfo& level);
// Null puts the default builder back.
void SetLevelBuilder(LevelBuilder builder);

// Puts the level in place now: the old level goes (unless additive), the builder runs, and
// the level becomes the loaded one.
void LoadLevelObjects(const LevelInfo& level, bool additive);
// The index and name of the last level loaded (-1 and "" before any).
int GetLoadedLevel();
const std::string& GetLoadedLevelName();

// A level load on the preload manager: the level is put in place on the main thread when
// the preload manager completes it.
class PreloadLevelOperation : public PreloadManagerOperation {
public:
    PreloadLevelOperation(const LevelInfo& level, bool additive, bool mustCompleteNextFrame);
    const char* GetDebugName() const override { return "PreloadLevel"; }
    void Perform() override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    const LevelInfo& GetLevel() const { return m_Level; }

private:
    LevelInfo m_Level;
    bool m_Additive;
    bool m_MustCompleteNextFrame;
};

// The runtime's asynchronous level load of the level at path / asset path / index, queued on
// the preload manager. The operation comes back with a reference for the caller, who
// releases it. The first flag keeps the current level's objects (an additive load); the
// second makes the next frame wait until the level is in place.
AsyncOperation* LoadLevelAsync(const std::string& path, const std::string& assetPath, int index, bool additive,
                               bool mustCompleteNextFrame);

// Back to no level loaded and the default builder (tests).
void ResetLevelLoading();

}  // namespace rt
