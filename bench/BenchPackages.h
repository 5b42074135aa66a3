#pragma once
// Package fixtures shared by the benchmarks that read through packages and the search
// tables: writing an archive of given files, and closing what a table has mounted.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/vfs/Vfs.h"

namespace bench {

using PackageFiles = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

// Writes a package holding the files in order, each encoded with `codec`. A benchmark on a
// broken fixture measures nothing, so any failure stops the program.
inline void writePackage(const std::string& path, const PackageFiles& files, zp::EntryCodec codec) {
    zp::Package* p = static_cast<zp::Package*>(zp::createPackage(path.c_str(), zp::kDefaultChunkSizeField, 0));
    if (!p) std::abort();
    for (const auto& f : files) {
        std::vector<unsigned char> stored;
        uint32_t flags = 0;
        const uint32_t size = static_cast<uint32_t>(f.second.size());
        if (!zp::encodeEntryData(f.second.data(), size, codec, &stored, &flags) ||
            !p->addPackedFile(f.first.c_str(), 0, stored.data(), size, flags, static_cast<uint32_t>(stored.size()), 1,
                              false))
            std::abort();
    }
    zp::closePackage(p);
}

// Closes every package mounted in the table (the tables never close their own).
inline void closeMountedPackages(VfsSearchPathTable* table) {
    for (VfsSlot& s : table->slots)
        if (s.package) zp::closePackage(s.package);
}

}  // namespace bench
