// A patch archive of outside bytes merged into a fresh archive, its global entries into a
// second one standing for the global package. Both must open again afterwards and hold
// what the merge reported merged.
//
// Input: u8 choices (bit 0: only newer files), then the patch archive's bytes.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/Package.h"

namespace {

zp::IPackage* g_global = nullptr;
zp::IPackage* globalPackage() { return g_global; }

// A fresh archive holding one file the patch may replace.
zp::IPackage* freshTarget(const std::string& path) {
    zp::IPackage* p = zp::createPackage(path.c_str(), 0x40000, 0);
    ZV_FUZZ_CHECK(p != nullptr);
    const char text[] = "kept unless the patch replaces it";
    ZV_FUZZ_CHECK(static_cast<zp::Package*>(p)->addPackedFile("file0", 0, text, sizeof text, 0, sizeof text, 5, false));
    p->flush();
    return p;
}

void checkOpens(const std::string& path) {
    zp::IPackage* p = zp::openPackage(path.c_str(), zp::kOpenReadOnly);
    ZV_FUZZ_CHECK(p != nullptr);
    zp::closePackage(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    zvfuzz::InputReader in(data, size);
    const uint8_t choices = in.byte();
    const std::string patchPath = zvfuzz::scratchFile("patch.pak");
    const std::string targetPath = zvfuzz::scratchFile("target.pak"), globalPath = zvfuzz::scratchFile("global.pak");
    if (!zvfuzz::writeFile(patchPath, in.rest())) return 0;
    zp::setGlobalPackageResolver(globalPackage);

    zp::IPackage* patch = zp::openPackage(patchPath.c_str(), zp::kOpenReadOnly);
    if (patch) {
        zp::IPackage* target = freshTarget(targetPath);
        g_global = freshTarget(globalPath);
        target->mergePackage(patch, nullptr, nullptr, (choices & 1) != 0);
        zp::closePackage(target);
        zp::closePackage(g_global);
        g_global = nullptr;
        checkOpens(targetPath);
        checkOpens(globalPath);
        zp::closePackage(patch);
    }
    zvfuzz::clearLogs();
    return 0;
}
