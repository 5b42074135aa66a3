/*
 * Reads up to three manager objects from one serialized file, then puts them in place as a
 * separate step. ReadGlobalManagers gathers them in a GlobalManagersData under the persistent
 * manager's mutex and hands the struct over only when nothing failed. The Install functions pass
 * its parts to the resource manager, the build settings and a byte buffer held here.
 * LoadGlobalManagersOfMainData chains both steps.
 */
#include "platform/runtime/app/GlobalManagers.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/files/SerializedFile.h"

namespace rt {

namespace {

std::vector<uint8_t>& scriptMapper() {
    // Allocated once and not deleted, so a reference from GetScriptMapperData stays valid even
    // during static destruction.
    static std::vector<uint8_t>* bytes = new std::vector<uint8_t>();
    return *bytes;
}

// The first object of the class: true with its bytes, false when the file has none.
bool readFirstOfClass(PersistentManager& manager, int fileIndex, uint32_t classId, std::vector<uint8_t>* bytes,
                      bool* failed) {
    SerializedFile* file = manager.GetLoadedFile(fileIndex);
    // A file that is not loaded gives an empty id list, so it counts as having no such object, not
    // as a failure.
    const std::vector<int64_t> ids = file ? file->GetObjectIDsOfClass(classId) : std::vector<int64_t>();
    if (ids.empty()) return false;
    SerializedObject object;
    // An object that is listed but cannot be loaded is damage. The flag is only ever set here, so
    // one variable can gather failures over several calls.
    if (!manager.LoadObject(ObjectRef{fileIndex, ids.front()}, &object)) {
        *failed = true;
        return false;
    }
    *bytes = std::move(object.bytes);
    return true;
}

}  // namespace

bool ReadGlobalManagers(const std::string& path, GlobalManagersData* out, PersistentManager& manager) {
    // Held from the path's registration to the unload, so another thread taking this mutex cannot
    // get in between the steps.
    RecursiveMutex::AutoLock lock(manager.GetMutex());
    const int index = manager.InsertPathName(path.c_str(), true);
    if (index < 0 || !manager.OpenSerializedStream(index)) {
        LogMessage(kLogError, "The global managers of '%s' cannot be read", path.c_str());
        return false;
    }
    GlobalManagersData data;
    bool failed = false;
    data.hasResourceManager =
        readFirstOfClass(manager, index, kClassResourceManagerData, &data.resourceContainer, &failed);
    std::vector<uint8_t> settings;
    if (readFirstOfClass(manager, index, kClassBuildSettingsData, &settings, &failed)) {
        data.hasBuildSettings = BuildSettings::Read(settings.data(), settings.size(), &data.buildSettings);
        // Bytes that were found but do not parse count as damage too; the "or" keeps a failure
        // noted for the resource manager above.
        failed = failed || !data.hasBuildSettings;
    }
    data.hasScriptMapper = readFirstOfClass(manager, index, kClassScriptMapperData, &data.scriptMapper, &failed);
    // Comes before the failure check, so the stream is released on both outcomes.
    manager.UnloadStream(index);
    if (failed) {
        LogMessage(kLogError, "The global managers of '%s' are damaged", path.c_str());
        return false;
    }
    if (out) *out = std::move(data);
    return true;
}

bool InstallResourceManager(const GlobalManagersData& data, PersistentManager& manager) {
    static const uint8_t kEmpty[4] = {0, 0, 0, 0};
    if (!data.hasResourceManager) return GetResourceManager().TransferContainer(kEmpty, sizeof kEmpty, manager);
    return GetResourceManager().TransferContainer(data.resourceContainer.data(), data.resourceContainer.size(),
                                                  manager);
}

void InstallBuildSettings(const GlobalManagersData& data) {
    if (data.hasBuildSettings)
        SetBuildSettings(data.buildSettings);
    else
        ResetBuildSettings();
}

void InstallScriptMapper(const GlobalManagersData& data) { scriptMapper() = data.scriptMapper; }

const std::vector<uint8_t>& GetScriptMapperData() { return scriptMapper(); }

bool LoadGlobalManagersOfMainData(const std::string& path) {
    GlobalManagersData data;
    if (!ReadGlobalManagers(path, &data)) return false;
    bool ok = true;
    // The has-checks matter: without them the Install functions would replace what is in place
    // with their defaults. A container that fails to install does not stop the other two; it only
    // makes the result false.
    if (data.hasResourceManager) ok = InstallResourceManager(data);
    if (data.hasBuildSettings) InstallBuildSettings(data);
    if (data.hasScriptMapper) InstallScriptMapper(data);
    return ok;
}

}  // namespace rt
