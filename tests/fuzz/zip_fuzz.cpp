// Zip files of outside bytes, read the ways the system reads zips: the 2D engine's zip
// reader entry by entry in pieces, whole-entry reads, and the application-package reader
// (names, sizes, reads and seeks) over the same file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/android/ApkReader.h"
#include "platform/android/ZipArchive.h"
#include "platform/engine2d/files/ZipFile.h"

namespace {

// Decoded bytes read from one entry are capped: a deflate stream can say a lot in little.
constexpr std::size_t kReadCap = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    const std::string path = zvfuzz::scratchFile("in.zip");
    if (!zvfuzz::writeFile(path, data, size)) return 0;

    std::vector<std::string> names;
    e2d::ZipFile zip;
    if (zip.open(path)) {
        std::vector<unsigned char> buffer(4096);
        for (bool more = zip.goToFirstEntry(); more && names.size() < 64; more = zip.goToNextEntry()) {
            e2d::ZipEntry entry;
            if (!zip.getCurrentEntry(&entry)) continue;
            names.push_back(entry.name);
            if (!zip.openCurrentEntry()) continue;
            std::size_t total = 0;
            long n;
            while (total < kReadCap && (n = zip.readCurrentEntry(buffer.data(), buffer.size())) > 0) {
                ZV_FUZZ_CHECK(std::size_t(n) <= buffer.size());
                total += std::size_t(n);
            }
            zip.closeCurrentEntry();
        }
        zip.close();
    }

    ZipArchive archive;
    if (archive.open(path.c_str())) {
        for (std::size_t i = 0; i < archive.entryCount() && i < 64; ++i) {
            if (archive.entryAt(i).unpackedSize > kReadCap) continue;
            std::size_t got = 0;
            unsigned char* whole = archive.readEntry(i, &got, true);
            if (whole) ZV_FUZZ_CHECK(got == archive.entryAt(i).unpackedSize && whole[got] == 0);
            std::free(whole);
            uint64_t offset = 0;
            archive.storedDataOffset(i, &offset);
        }
    }

    if (apkSetPackagePath(path.c_str())) {
        for (const std::string& name : names) {
            apkExists(name.c_str());
            ApkFile* f = apkOpen(name.c_str());
            if (!f) continue;
            const int64_t length = apkSize(f);
            unsigned char buffer[512];
            int64_t total = 0, n;
            while (total < int64_t(kReadCap) && (n = apkRead(f, buffer, sizeof buffer)) > 0) total += n;
            if (length >= 0 && length <= int64_t(kReadCap)) {
                ZV_FUZZ_CHECK(apkSeek(f, length / 2, SEEK_SET) == length / 2);
                apkRead(f, buffer, sizeof buffer);
                apkSeek(f, -1, SEEK_END);
                apkSeek(f, 3, SEEK_CUR);
            }
            apkClose(f);
        }
        apkSetPackagePath(nullptr);
    }
    zvfuzz::clearLogs();
    return 0;
}
