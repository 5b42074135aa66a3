// Extraction of a zip of outside bytes: whatever its names say, every file and folder it
// makes lies inside the destination.
#include <filesystem>
#include <string>
#include <system_error>

#include "FuzzSupport.h"
#include "storage/fileutils/UiFileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    // The zip and the destination lie in a folder of their own; nothing else may appear there.
    const std::string box = zvfuzz::scratchFile("unzip/");
    zvfuzz::removeTree(box);
    std::error_code ec;
    std::filesystem::create_directories(box + "inner/out", ec);
    const std::string zip = box + "inner/in.zip";
    if (!zvfuzz::writeFile(zip, data, size)) return 0;
    UiFileUtils::unzip(zip.c_str(), (box + "inner/out/").c_str(), nullptr);
    for (const auto& e : std::filesystem::recursive_directory_iterator(box, ec)) {
        const std::string p = e.path().string();
        const std::string out = box + "inner/out";
        ZV_FUZZ_CHECK(p == box + "inner" || p == zip || p == out || p.rfind(out + "/", 0) == 0);
        ZV_FUZZ_CHECK(!e.is_symlink());
    }
    zvfuzz::removeTree(box);
    zvfuzz::clearLogs();
    return 0;
}
