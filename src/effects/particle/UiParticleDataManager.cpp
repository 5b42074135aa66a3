#include "effects/particle/UiParticleDataManager.h"

namespace {
UiParticleDataManager* s_instance = nullptr;
}

UiParticleDataManager* UiParticleDataManager::getInstance() {
    if (!s_instance) s_instance = new UiParticleDataManager();
    return s_instance;
}

void UiParticleDataManager::PurgeParticleDataMgr() {
    delete s_instance;
    s_instance = nullptr;
}

bool UiParticleDataManager::exists() { return s_instance != nullptr; }
