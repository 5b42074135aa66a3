// A game's main data of outside bytes through the runtime's reading of its global managers:
// the serialized file, the resource manager's container, the build settings and the script
// mapper, then the container put in place (its names and paths whole) and the names at the
// front of the assets' bytes.
// Input: the file itself.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "base/FileNameHash.h"
#include "platform/runtime/app/GlobalManagers.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/files/ResourceManager.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"

namespace {

// The container's (name, path) pairs as its bytes count them: u32 entries, then for each a
// u32-counted name, a u32-counted path and an i64 local id.
std::vector<std::pair<std::string, std::string>> countedTexts(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    auto u32 = [&](uint32_t* v) {
        if (bytes.size() - at < 4) return false;
        *v = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    };
    auto text = [&](std::string* s) {
        uint32_t n = 0;
        if (!u32(&n) || bytes.size() - at < n) return false;
        s->assign(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
        return true;
    };
    uint32_t count = 0;
    if (!u32(&count)) return out;
    for (uint32_t i = 0; i < count; ++i) {
        std::pair<std::string, std::string> entry;
        if (!text(&entry.first) || !text(&entry.second) || bytes.size() - at < 8) break;
        at += 8;
        out.push_back(entry);
    }
    return out;
}

}  // namespace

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
            if (managers.hasResourceManager &&
                resources.TransferContainer(managers.resourceContainer.data(), managers.resourceContainer.size(),
                                            manager)) {
                // Every entry names what its bytes said: the name whole, and the file of the
                // whole path (paths are one file by their name hash); neither holds a NUL byte,
                // which would make it the text before it.
                const std::vector<std::pair<std::string, std::string>> said = countedTexts(managers.resourceContainer);
                const rt::ResourceManager::Container& read = resources.GetContainer();
                ZV_FUZZ_CHECK(said.size() == read.size());
                for (size_t i = 0; i < read.size() && i < said.size(); ++i) {
                    ZV_FUZZ_CHECK(said[i].first.find('\0') == std::string::npos);
                    ZV_FUZZ_CHECK(said[i].second.find('\0') == std::string::npos);
                    ZV_FUZZ_CHECK(read[i].name == said[i].first);
                    ZV_FUZZ_CHECK(hashFileName(manager.GetPathName(read[i].object.fileIndex).c_str()) ==
                                  hashFileName(said[i].second.c_str()));
                }
            }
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
