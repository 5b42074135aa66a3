#pragma once
// Small helpers for tests that drive the system's packages.
#include <cstdlib>
#include <memory>
#include <string>

#include "PackageFixtureWriter.h"
#include "storage/package/IPackage.h"
#include "storage/package/Package.h"

namespace pkgfix {

struct PackageCloser {
    void operator()(zp::IPackage* p) const { zp::closePackage(p); }
};
typedef std::unique_ptr<zp::IPackage, PackageCloser> PackagePtr;

inline PackagePtr openPkg(const std::string& path, uint32_t flags) { return PackagePtr(zp::openPackage(path.c_str(), flags)); }
inline zp::Package* asPackage(const PackagePtr& p) { return static_cast<zp::Package*>(p.get()); }

// The decoded file, or false when the read fails.
inline bool readEntry(zp::IPackage* p, const std::string& name, Bytes* out) {
    uint32_t size = 0, hash = 0;
    unsigned char* data = p->readFileData(name.c_str(), &size, &hash, false);
    if (!data) return false;
    out->assign(data, data + size);
    std::free(data);
    return true;
}

}  // namespace pkgfix
