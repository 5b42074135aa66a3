// Package archives changed after an open of outside bytes, possibly with a backup beside
// them (recovery): an add, a removal, user data, a flush, the close and a compaction. What
// opened writable must open again after every step, hold what was added, and keep every
// other file it could read byte for byte.
//
// Input: u8 choices, u16 backup length, the backup's bytes, then the archive's bytes.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/FileNameHash.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"

namespace {

typedef std::map<std::string, std::vector<unsigned char>> Files;

const char kAdded[] = "fuzz/added.bin";

// Every live file the package reads, by the names its list gives.
Files readable(zp::IPackage* p) {
    Files out;
    std::vector<char> name(1024);
    for (uint32_t i = 0; i < p->getFileCount(); ++i) {
        uint32_t flags = 0;
        if (!p->getFileInfoAt(i, name.data(), uint32_t(name.size()), nullptr, nullptr, &flags, nullptr)) continue;
        if (flags & zp::kEntryDeleted) continue;
        uint32_t size = 0;
        unsigned char* data = p->readFileData(name.data(), &size, nullptr, false);
        if (data) out[name.data()] = std::vector<unsigned char>(data, data + size);
        std::free(data);
    }
    return out;
}

bool readsAs(zp::IPackage* p, const std::string& name, const std::vector<unsigned char>& expected) {
    uint32_t size = 0;
    unsigned char* data = p->readFileData(name.c_str(), &size, nullptr, false);
    bool same = data && std::vector<unsigned char>(data, data + size) == expected;
    std::free(data);
    return same;
}

// The archive at `path` must still answer every name of `before` (less `removed`) with the
// same bytes, and `added` under its name. (Names are looked up by their hash, so an archive
// whose names and hashes disagree is checked by lookups, not by its list of names.)
void checkReopens(const std::string& path, const Files& before, const std::string& removed,
                  const std::vector<unsigned char>* added) {
    zp::IPackage* p = zp::openPackage(path.c_str(), zp::kOpenReadOnly);
    ZV_FUZZ_CHECK(p != nullptr);  // opened writable once, so it opens again
    readable(p);
    // Names that differ only in letter case are one file.
    const uint32_t gone = removed.empty() ? 0 : hashFileName(removed.c_str()), addedHash = hashFileName(kAdded);
    for (const auto& f : before) {
        const uint32_t hash = hashFileName(f.first.c_str());
        if ((removed.empty() || hash != gone) && hash != addedHash) ZV_FUZZ_CHECK(readsAs(p, f.first, f.second));
    }
    if (!removed.empty() && removed != kAdded) ZV_FUZZ_CHECK(!p->hasFile(removed.c_str()));
    if (added) ZV_FUZZ_CHECK(readsAs(p, kAdded, *added));
    zp::closePackage(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    zvfuzz::InputReader in(data, size);
    const uint8_t choices = in.byte();
    const std::vector<uint8_t> backup = in.take(in.u16());
    const std::vector<uint8_t> archive = in.rest();
    const std::string path = zvfuzz::scratchFile("write.pak"), backupPath = path + ".bak";
    if (!zvfuzz::writeFile(path, archive)) return 0;
    std::remove(backupPath.c_str());
    if (!backup.empty() && !zvfuzz::writeFile(backupPath, backup)) return 0;

    zp::IPackage* p = zp::openPackage(path.c_str(), 0);
    if (!p) {
        zp::closePackage(zp::openPackage(path.c_str(), zp::kOpenReadOnly));
        zvfuzz::clearLogs();
        return 0;
    }
    zp::Package* pk = static_cast<zp::Package*>(p);
    const Files before = readable(p);

    // The added file: some of the archive's own bytes, stored with the chosen codec.
    std::vector<unsigned char> content(archive.begin(), archive.begin() + std::min<size_t>(archive.size(), 700));
    content.insert(content.end(), content.begin(), content.end());
    std::vector<unsigned char> stored;
    uint32_t flags = 0;
    bool added = zp::encodeEntryData(content.data(), uint32_t(content.size()), zp::EntryCodec(choices & 3), &stored,
                                     &flags) &&
                 pk->addPackedFile(kAdded, 0, stored.data(), uint32_t(content.size()), flags, uint32_t(stored.size()),
                                   choices, false);
    std::string removed;
    if ((choices & 4) && !before.empty() && p->removeFile(before.begin()->first.c_str())) removed = before.begin()->first;
    if (added && p->getFileUserDataSize() > 0) {
        std::vector<unsigned char> user(p->getFileUserDataSize(), choices);
        ZV_FUZZ_CHECK(p->writeFileUserData(kAdded, user.data(), uint32_t(user.size())));
    }
    if (choices & 8) p->flush();
    zp::closePackage(p);
    checkReopens(path, before, removed, added ? &content : nullptr);

    if (choices & 16) {
        zp::IPackage* again = zp::openPackage(path.c_str(), 0);
        ZV_FUZZ_CHECK(again != nullptr);
        again->compact(nullptr, nullptr);
        zp::closePackage(again);
        checkReopens(path, before, removed, added ? &content : nullptr);
    }
    zvfuzz::clearLogs();
    return 0;
}
