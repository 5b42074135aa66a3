// A particle template file of arbitrary bytes through the template reader's in-place parse:
// whatever the bytes, the reader gives a template marked as such and cached under its name, or
// null; the template is dropped again so the next input starts from the same cache.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleSystemReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    std::vector<char> text(size + 1, '\0');
    if (size) std::memcpy(text.data(), data, size);
    MyParticleSystem* system = manager->GetReader()->ParseBuffer(text.data(), "fuzz", size);
    if (system) {
        ZV_FUZZ_CHECK(system->IsTemplate());
        ZV_FUZZ_CHECK(manager->GetTemplate("fuzz") == system);
        manager->DestoryTemplate("fuzz");
    }
    ZV_FUZZ_CHECK(!manager->IsParticleTemplateExist("fuzz"));
    ZV_FUZZ_CHECK(manager->GetTemplateCount() == 1);
    zvfuzz::clearLogs();
    return 0;
}
