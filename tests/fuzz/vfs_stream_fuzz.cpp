// A package archive of outside bytes mounted in a search table: every entry read whole and
// through a stream the way its kind allows (in pieces, at offsets, by chunks, in one
// block). Whole reads and streams decode through different paths; where both succeed they
// must give the same bytes, and a stream never gives more than its size.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzVfsTable.h"
#include "storage/package/Package.h"

namespace {

// Every stream read the kind allows; false when one fails. `out` gets the file.
bool readStream(VfsReadStream* s, std::vector<unsigned char>* out) {
    const int64_t size = vfsStreamSize(s);
    ZV_FUZZ_CHECK(size >= 0);
    out->assign(std::size_t(size), 0);
    if (s->kind == kVfsStreamEntryBlock) {
        // The whole entry at once; a buffer too short is refused without a write.
        unsigned char small[4];
        if (size > 4) ZV_FUZZ_CHECK(vfsStreamRead(s, small, sizeof small) < 0);
        return vfsStreamRead(s, out->data(), out->size()) == size;
    }
    if (s->kind == kVfsStreamEntryChunks) {
        int64_t done = 0;
        for (uint32_t i = 0; done < size; ++i) {
            int want = int(std::min<int64_t>(kVfsChunkSize, size - done));
            if (vfsStreamReadBlock(s, i, out->data() + done, want) != want) return false;
            done += want;
        }
        unsigned char past[16];
        ZV_FUZZ_CHECK(vfsStreamReadBlock(s, uint32_t(size / kVfsChunkSize + 1), past, sizeof past) <= 0);
        return true;
    }
    // A plain entry: in pieces, then again at offsets, never past its end.
    int64_t done = 0;
    for (std::size_t piece = 1;; piece = piece * 3 % 1000 + 1) {
        std::vector<unsigned char> buffer(piece);
        int64_t n = vfsStreamRead(s, buffer.data(), piece);
        if (n < 0) return false;
        ZV_FUZZ_CHECK(done + n <= size);
        std::copy(buffer.begin(), buffer.begin() + n, out->begin() + done);
        done += n;
        if (n == 0) break;
    }
    if (done != size) return false;
    for (int64_t offset = 0; offset <= size; offset += 1 + size / 3) {
        unsigned char b[7];
        int64_t n = vfsStreamReadAt(s, offset, b, sizeof b);
        if (n < 0) return false;
        ZV_FUZZ_CHECK(offset + n <= size);
        ZV_FUZZ_CHECK(std::equal(b, b + n, out->begin() + offset));
    }
    vfsStreamSeek(s, 5, SEEK_END);
    ZV_FUZZ_CHECK(vfsStreamTell(s) == size);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    const std::string path = zvfuzz::scratchFile("stream.pak");
    if (!zvfuzz::writeFile(path, data, size)) return 0;
    // The names, from an open with names (a read-only mount reads none).
    std::set<std::string> names = {"plain.txt", "zlib.lua", "lz4.dat", "chunked.bin", "one.chunk"};
    if (zp::IPackage* p = zp::openPackage(path.c_str(), zp::kOpenReadOnly)) {
        std::vector<char> name(1024);
        for (uint32_t i = 0; i < p->getFileCount() && names.size() < 40; ++i)
            if (p->getFileInfoAt(i, name.data(), uint32_t(name.size()), nullptr, nullptr, nullptr, nullptr))
                names.insert(name.data());
        zp::closePackage(p);
    }
    zvfuzz::FuzzVfsTable table;
    if (vfsMount(table, path.c_str(), true, "", false, false) != 1) {
        zvfuzz::clearLogs();
        return 0;
    }
    for (const std::string& name : names) {
        size_t wholeSize = 0;
        unsigned char* whole = vfsReadFileData(table, name.c_str(), &wholeSize, false);
        VfsReadStream s;
        if (vfsOpenStream(table, name.c_str(), &s)) {
            std::vector<unsigned char> streamed;
            bool ok = readStream(&s, &streamed);
            vfsCloseStream(&s);
            ZV_FUZZ_CHECK(s.handle == nullptr);
            if (ok && whole) ZV_FUZZ_CHECK(streamed.size() == wholeSize && std::equal(streamed.begin(), streamed.end(), whole));
        }
        std::free(whole);
    }
    zvfuzz::clearLogs();
    return 0;
}
