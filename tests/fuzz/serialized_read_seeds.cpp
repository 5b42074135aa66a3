// Serialized files from the serialized-file writer, plain and inside archives in every codec.
#include "FuzzSeeds.h"
#include "support/SerializedFileWriter.h"
#include "support/VfsFixtures.h"

ZV_FUZZ_SEEDS(serialized_read) {
    using namespace vfstest;
    const serfix::Bytes small = serfix::buildSerializedFile(
        {{1, 4, bytesOf("transform"), 0}, {2, 1, bytesOf("game object"), 0}, {7, 28, patternBytes(200, 3), 0}});
    // Objects spread past one 128 KiB chunk, so a chunked entry has several.
    const serfix::Bytes large = serfix::buildSerializedFile(
        {{1, 21, patternBytes(100, 4), 0}, {9, 48, bytesOf(std::string(0x30000, 's')), 0}});
    for (const auto& f : {std::make_pair("small", small), std::make_pair("large", large)}) {
        Bytes plain = {0};
        plain.insert(plain.end(), f.second.begin(), f.second.end());
        seeds.add(std::string(f.first) + "-file", plain);
        for (int codec : {kCodecPlain, kCodecZlib, kCodecLz4Block, kCodecLz4Chunked}) {
            const std::string pak = seeds.workDir + "s.pak";
            if (!writeVfsPackage(pak, {{"level.assets", f.second, codec}})) continue;
            Bytes archive = {1}, b;
            testfiles::readFileBytes(pak, &b);
            archive.insert(archive.end(), b.begin(), b.end());
            seeds.add(std::string(f.first) + "-codec" + std::to_string(codec), archive);
        }
    }
}
