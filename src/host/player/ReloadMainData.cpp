/*
 * Replaces the runtime's managers in two steps, a read into a local structure and an install from
 * it, so a failed read returns before anything is touched.
 */
#include "host/player/ReloadMainData.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/files/PersistentManagerMutex.h"

bool ReadMainData(const char* path, rt::GlobalManagersData* out) {
    if (!path || !out) return false;
    return rt::ReadGlobalManagers(path, out);
}

void InstallMainData(const rt::GlobalManagersData& data) {
    // A failure here is logged and the two steps below still run.
    if (!rt::InstallResourceManager(data))
        rt::LogMessage(rt::kLogError, "ReloadMainData: the resource container is damaged");
    rt::InstallScriptMapper(data);
    rt::RecursiveMutex::AutoLock lock(rt::GetPersistentManagerMutex());
    rt::InstallBuildSettings(data);
}

bool ReloadMainData(const char* path, const char* key) {
    (void)key;
    rt::GlobalManagersData data;
    if (!ReadMainData(path, &data)) return false;
    InstallMainData(data);
    return true;
}
