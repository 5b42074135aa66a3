#pragma once
// The shared store of particle templates. The 2D director's teardown purges it.
class UiParticleDataManager {
public:
    // The shared manager, made on first use.
    static UiParticleDataManager* getInstance();
    // Destroys the shared manager when there is one.
    static void PurgeParticleDataMgr();
    static bool exists();

    void dumpRes() {}

private:
    UiParticleDataManager() = default;
    ~UiParticleDataManager() = default;
};
