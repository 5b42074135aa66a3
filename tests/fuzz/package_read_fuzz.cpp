// Package archives read from outside bytes: the open (with and without names) and every
// read an opened archive offers. A read that succeeds must deliver the size it announced.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "storage/package/Package.h"

namespace {

void readAll(zp::Package* p) {
    const uint32_t count = p->getFileCount();
    std::vector<char> name(1024);
    for (uint32_t i = 0; i < count + 1; ++i) {
        uint32_t unpacked = 0, packed = 0, flags = 0, stamp = 0;
        if (!p->getFileInfoAt(i, name.data(), uint32_t(name.size()), &unpacked, &packed, &flags, &stamp)) continue;
        p->hasFile(name.data());  // names and their stored hashes need not agree in outside bytes
        for (bool nul : {false, true}) {
            uint32_t size = 0, hash = 0;
            unsigned char* data = p->readFileData(name.data(), &size, &hash, nul);
            if (data) {
                ZV_FUZZ_CHECK(p->getFileInfo(name.data(), &unpacked, nullptr, nullptr, nullptr));
                ZV_FUZZ_CHECK(size == unpacked);
                if (nul) ZV_FUZZ_CHECK(data[size] == 0);
            }
            std::free(data);
        }
        uint32_t hash = 0, u = 0, f = 0, stored = 0;
        unsigned char* raw = p->readPackedFile(name.data(), &hash, &u, &f, &stored);
        std::free(raw);
        std::vector<unsigned char> user(p->getFileUserDataSize() + 1);
        p->readFileUserData(name.data(), user.data(), uint32_t(user.size() - 1));
        p->readFileUserData(name.data(), user.data(), uint32_t(user.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    const std::string path = zvfuzz::scratchFile("read.pak");
    if (!zvfuzz::writeFile(path, data, size)) return 0;
    for (uint32_t flags : {uint32_t(zp::kOpenReadOnly), uint32_t(zp::kOpenReadOnly | zp::kOpenNoNames)}) {
        zp::IPackage* p = zp::openPackage(path.c_str(), flags);
        if (p) readAll(static_cast<zp::Package*>(p));
        zp::closePackage(p);
    }
    zvfuzz::clearLogs();
    return 0;
}
