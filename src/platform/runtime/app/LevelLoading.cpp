/*
 * Turns a LevelInfo into live objects through a replaceable builder function and remembers which
 * level was placed last. A direct call to LoadLevelObjects does this at once, while LoadLevelAsync
 * queues an operation whose main-thread step makes the same call later. The builder and the loaded
 * level share one LevelState, which has no lock.
 */
#include "platform/runtime/app/LevelLoading.h"

#include "platform/runtime/player/PlayerTrace.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/RenderSettings.h"

namespace rt {

namespace {

void defaultLevelBuilder(const LevelInfo& level) {
    if (level.index != 0) return;
    GameObject* object = GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->AddComponent<Camera>();
}

struct LevelState {
    LevelBuilder builder = defaultLevelBuilder;
    int loaded = -1;
    std::string loadedName;
};

LevelState& levels() {
    static LevelState* s = new LevelState();
    return *s;
}

}  // namespace

void SetLevelBuilder(LevelBuilder builder) { levels().builder = builder ? builder : defaultLevelBuilder; }

void LoadLevelObjects(const LevelInfo& level, bool additive) {
    LevelState& s = levels();
    // Must come before the builder runs, or the new level's objects would be there to be unloaded
    // with the old ones.
    if (!additive) GameObject::UnloadLevelObjects();
    s.builder(level);
    if (!additive) {
        // The level's settings are in place (the builder's, without files to read them from).
        GetRenderSettings().AwakeFromLoad();
        GetLightmapSettings().AwakeFromLoad();
    }
    // Recorded after the builder, so a builder that asks for the loaded level still gets the
    // previous one. An additive load overwrites the record as well.
    s.loaded = level.index;
    s.loadedName = level.name;
}

int GetLoadedLevel() { return levels().loaded; }
const std::string& GetLoadedLevelName() { return levels().loadedName; }

PreloadLevelOperation::PreloadLevelOperation(const LevelInfo& level, bool additive, bool mustCompleteNextFrame)
    : m_Level(level), m_Additive(additive), m_MustCompleteNextFrame(mustCompleteNextFrame) {}

// Progress stops at 0.9 here; the preload manager stores 1.0 once IntegrateMainThread has
// returned.
void PreloadLevelOperation::Perform() {
    // The level has no files to read here; its objects are made on the main thread.
    SetProgress(0.9f);
}

void PreloadLevelOperation::IntegrateMainThread() {
    TracePlayerStepf("runtime: load level %d asynchronously", m_Level.index);
    LoadLevelObjects(m_Level, m_Additive);
}

AsyncOperation* LoadLevelAsync(const std::string& path, const std::string& assetPath, int index, bool additive,
                               bool mustCompleteNextFrame) {
    LevelInfo level;
    if (!FindLevel("", index, &level)) {
        // A level given by its files only.
        level.index = index;
    }
    // The caller's paths replace whatever the lookup filled in.
    level.path = path;
    level.assetPath = assetPath;
    auto* op = new PreloadLevelOperation(level, additive, mustCompleteNextFrame);
    GetPreloadManager().AddToQueue(op);
    return op;
}

// Resets the bookkeeping only; objects of a level already placed stay.
void ResetLevelLoading() {
    LevelState& s = levels();
    s.builder = defaultLevelBuilder;
    s.loaded = -1;
    s.loadedName.clear();
}

}  // namespace rt
