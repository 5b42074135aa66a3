#include "platform/runtime/settings/LightmapSettings.h"

namespace rt {

LightmapSettings& GetLightmapSettings() {
    static LightmapSettings settings;
    return settings;
}

}  // namespace rt
