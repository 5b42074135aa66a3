/*
 * Writes keyed files, zips and packages for file-system tests, and reads files back through a
 * search table as text. Keyed names and bytes are computed here from the file-name hash, zips go
 * through minizip, and packages use the package code's own encoder. The package and zip writers
 * carry on past most failures and report them in one final result. The readers return marker texts
 * instead of failing, so a test can compare a single string.
 */
#include "support/VfsFixtures.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/FileNameHash.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/vfs/Vfs.h"

namespace vfstest {

// The same length and seed give the same bytes, so a test can rebuild the expected content instead
// of keeping it. Unsigned overflow in the generator is intended and wraps.
Bytes patternBytes(std::size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((x >> 16) ^ (i >> 8) ^ i);
    }
    return b;
}

std::string keyedRelativePath(const std::string& name, const std::string& keyText) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", hashFileName(name.c_str()) ^ hashFileName(keyText.c_str()));
    std::string text = hex;
    // A hash result of 0xab12cd gives "ab/ab12cd"; one of 0x5 gives "5/5", since substr takes what
    // is there.
    return text.substr(0, 2) + "/" + text;
}

Bytes scrambleBytes(const Bytes& plain, const std::string& keyText) {
    uint32_t key = hashFileName(keyText.c_str());
    Bytes out(plain);
    // A key of 0x11223344 is applied as 44, 33, 22, 11 and then repeats. XOR is its own inverse,
    // so a second pass restores the plain bytes.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= static_cast<unsigned char>(key >> (8 * (i % 4)));
    return out;
}

std::string writeKeyedFile(const std::string& dir, const std::string& name, const std::string& keyText,
                           const Bytes& plain) {
    std::string path = dir + keyedRelativePath(name, keyText);
    writeFileBytes(path, scrambleBytes(plain, keyText));
    return path;
}

bool writeZipFile(const std::string& path, const std::vector<ZipFixtureEntry>& entries) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return false;
    bool ok = true;
    for (const ZipFixtureEntry& e : entries) {
        zip_fileinfo info;
        // Zeroed so that no date or attribute varies between runs.
        std::memset(&info, 0, sizeof info);
        int method = e.deflate ? Z_DEFLATED : 0;
        int level = e.deflate ? Z_DEFAULT_COMPRESSION : 0;
        if (zipOpenNewFileInZip64(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0) !=
            ZIP_OK) {
            ok = false;
            // Stops adding entries but still reaches zipClose, which releases the handle.
            break;
        }
        // Empty files and directory entries have nothing to write; opening and closing the entry
        // is enough to record it.
        if (!e.bytes.empty() && zipWriteInFileInZip(z, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) != ZIP_OK)
            ok = false;
        if (zipCloseFileInZip(z) != ZIP_OK) ok = false;
    }
    if (zipClose(z, nullptr) != ZIP_OK) ok = false;
    return ok;
}

bool writeVfsPackage(const std::string& path, const std::vector<VfsPackageFile>& files) {
    std::remove(path.c_str());
    zp::IPackage* ip = zp::createPackage(path.c_str(), zp::kDefaultChunkSizeField, 0);
    if (!ip) return false;
    zp::Package* p = static_cast<zp::Package*>(ip);
    bool ok = true;
    // Indexed by VfsPackageFile::codec, so the order must match the kCodec constants and an entry
    // that is not raw needs a codec of 0 to 3.
    static const zp::EntryCodec codecs[] = {zp::EntryCodec::Plain, zp::EntryCodec::Zlib, zp::EntryCodec::Lz4Block,
                                            zp::EntryCodec::Lz4Chunked};
    for (const VfsPackageFile& f : files) {
        std::vector<unsigned char> stored;
        uint32_t flags = 0, unpacked = static_cast<uint32_t>(f.bytes.size());
        if (f.raw) {
            stored = f.bytes;
            flags = f.rawFlags;
            // The declared size need not fit the bytes: 10 bytes may claim to unpack to 100.
            unpacked = f.rawUnpackedSize;
        } else if (!zp::encodeEntryData(f.bytes.data(), unpacked, codecs[f.codec], &stored, &flags)) {
            ok = false;
            // A file that fails to encode is left out, the others are still written and the result
            // is false.
            continue;
        }
        if (!p->addPackedFile(f.name.c_str(), 0, stored.data(), unpacked, flags, static_cast<uint32_t>(stored.size()),
                              1, false))
            ok = false;
    }
    p->flush();
    zp::closePackage(p);
    return ok;
}

VfsTestTable::VfsTestTable() : table_(new VfsSearchPathTable()) { vfsInit(table_.get()); }

void closeMountedPackages(VfsSearchPathTable* table) {
    for (VfsSlot& s : table->slots)
        if (s.package) zp::closePackage(s.package);
}

// The body runs before table_ is destroyed, so the slots can still be walked.
VfsTestTable::~VfsTestTable() { closeMountedPackages(table_.get()); }

std::string vfsReadText(VfsSearchPathTable* table, const std::string& name) {
    std::size_t size = 0;
    unsigned char* data = vfsReadFileData(table, name.c_str(), &size, false);
    if (!data) return "<none>";
    std::string s(reinterpret_cast<char*>(data), size);
    std::free(data);
    return s;
}

std::string vfsStreamText(VfsSearchPathTable* table, const std::string& name) {
    VfsReadStream s;
    if (!vfsOpenStream(table, name.c_str(), &s)) return "<none>";
    std::string got(static_cast<std::size_t>(s.size), '\0');
    int64_t n = 0;
    if (s.kind == kVfsStreamEntryBlock) {
        n = vfsStreamRead(&s, &got[0], got.size());
    } else if (s.kind == kVfsStreamEntryChunks) {
        for (uint32_t i = 0; n < s.size; ++i) {
            // A full chunk, or for the last block whatever remains of the size; a block that
            // returns any other count ends the loop and leads to "<short>".
            int want = static_cast<int>(std::min<int64_t>(kVfsChunkSize, s.size - n));
            int r = vfsStreamReadBlock(&s, i, &got[static_cast<std::size_t>(n)], want);
            if (r != want) break;
            n += r;
        }
    } else {
        n = vfsStreamReadAt(&s, 0, &got[0], got.size());
    }
    // Reached by every kind of stream, after short reads too, so an opened stream is closed before
    // the result is chosen.
    vfsCloseStream(&s);
    return n == s.size ? got : "<short>";
}

}  // namespace vfstest
