// Archives written with the package code's own encoder (the VFS fixtures), one entry of
// every stream kind, including two-chunk entries.
#include "FuzzSeeds.h"
#include "support/VfsFixtures.h"

ZV_FUZZ_SEEDS(vfs_stream) {
    using namespace vfstest;
    const std::string path = seeds.workDir + "s.pak";
    std::vector<VfsPackageFile> files = {
        {"plain.txt", patternBytes(700, 1), kCodecPlain},
        {"zlib.lua", bytesOf(std::string(900, 'z') + "return 1"), kCodecZlib},
        {"lz4.dat", patternBytes(300, 2), kCodecLz4Block},
        {"one.chunk", bytesOf(std::string(600, 'o')), kCodecLz4Chunked},
    };
    if (writeVfsPackage(path, files)) {
        Bytes b;
        testfiles::readFileBytes(path, &b);
        seeds.add("every-kind", b);
    }
    // 0x20001 bytes of a short period: two chunks, the second of one byte, in a small file.
    Bytes periodic(0x20001);
    for (std::size_t i = 0; i < periodic.size(); ++i) periodic[i] = uint8_t("chunk data "[i % 11]);
    if (writeVfsPackage(path, {{"chunked.bin", periodic, kCodecLz4Chunked}, {"plain.txt", bytesOf("x"), kCodecPlain}})) {
        Bytes b;
        testfiles::readFileBytes(path, &b);
        seeds.add("two-chunks", b);
    }
}
