#pragma once
// The global managers a game's main data stores as serialized objects, by the stand-in's
// class ids: the resource manager (its container bytes, ResourceManager.h), the build
// settings (BuildSettings.h) and the script mapper (kept as bytes; nothing here reads it).
// The player's start reads them from "mainData", and a reload of the main data from another
// file. Reading goes through the persistent manager (any thread); installing is main-thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/app/BuildSettings.h"
#include "platform/runtime/files/PersistentManager.h"

namespace rt {

enum : uint32_t {
    kClassResourceManagerData = 11,
    kClassBuildSettingsData = 13,
    kClassScriptMapperData = 14,
};

struct GlobalManagersData {
    bool hasResourceManager = false;
    std::vector<uint8_t> resourceContainer;
    bool hasBuildSettings = false;
    BuildSettings buildSettings;
    bool hasScriptMapper = false;
    std::vector<uint8_t> scriptMapper;
};

// The managers stored in the serialized file at `path` (the first object of each class);
// the file's stream is unloaded again. False (logged) when the file cannot be opened or a
// manager's bytes are damaged; `out` is then untouched.
bool ReadGlobalManagers(const std::string& path, GlobalManagersData* out,
                        PersistentManager& manager = GetPersistentManager());

// The resource manager's container from stored bytes (an empty one without any); false
// (logged) when the bytes are damaged, leaving the container as it was.
bool InstallResourceManager(const GlobalManagersData& data, PersistentManager& manager = GetPersistentManager());
// The build settings (the single level "Main" without any).
void InstallBuildSettings(const GlobalManagersData& data);
// The script mapper's bytes (none without any).
void InstallScriptMapper(const GlobalManagersData& data);
const std::vector<uint8_t>& GetScriptMapperData();

// The player's start: the managers of "mainData" in place, those it lacks left as they are.
bool LoadGlobalManagersOfMainData(const std::string& path = "mainData");

}  // namespace rt
