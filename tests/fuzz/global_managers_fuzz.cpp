// A game's main data of outside bytes through the runtime's reading of its global managers:
// the serialized file, the resource manager's container, the build settings and the script
// mapper, then the container put in place and the names at the front of the assets' bytes.
// Input: the file itself.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/runtime/app/GlobalManagers.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/files/ResourceManager.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    static const std::string dir = [] {
        const std::string d = zvfuzz::scratchFile("managers/");
        ::mkdir(d.c_str(), 0755);
        vfsMount(&vfsTable3D, d.c_str(), true, "", false, false);
        return d;
    }();
    const std::string path = dir + "mainData";
    if (!zvfuzz::writeFile(path, data, size)) return 0;
    {
        // A manager of the input's own, so no path of one input stays for the next.
        rt::PersistentManager manager(2);
        rt::ResourceManager resources;
        InstallSerializedFileReading(manager, resources);
        rt::GlobalManagersData managers;
        if (rt::ReadGlobalManagers("mainData", &managers, manager)) {
            if (managers.hasResourceManager)
                resources.TransferContainer(managers.resourceContainer.data(), managers.resourceContainer.size(),
                                            manager);
            if (managers.hasBuildSettings) {
                // What was read writes back to the same levels.
                const std::vector<uint8_t> written = managers.buildSettings.Write();
                rt::BuildSettings again;
                ZV_FUZZ_CHECK(rt::BuildSettings::Read(written.data(), written.size(), &again));
                ZV_FUZZ_CHECK(again.levels == managers.buildSettings.levels);
                rt::LevelInfo level;
                for (size_t i = 0; i < again.levels.size() && i < 4; ++i)
                    ZV_FUZZ_CHECK(rt::FindLevel("", static_cast<int>(i), &level) || true);
            }
            const int file = manager.InsertPathName("mainData", false);
            for (int64_t id = 0; id <= 8; ++id) {
                rt::SerializedObject object;
                if (manager.LoadObject(rt::ObjectRef{file, id}, &object)) {
                    const std::string name = rt::ReadAssetName(object);
                    ZV_FUZZ_CHECK(name.size() + 4 <= object.bytes.size() || name.empty());
                }
            }
        }
    }
    std::remove(path.c_str());
    zvfuzz::clearLogs();
    return 0;
}
