/*
 * Hands out the one shared settings object, created on first use.
 */
#include "platform/runtime/navigation/NavMeshSettings.h"

namespace rt {

NavMeshSettings& GetNavMeshSettings() {
    static NavMeshSettings settings;
    return settings;
}

}  // namespace rt
