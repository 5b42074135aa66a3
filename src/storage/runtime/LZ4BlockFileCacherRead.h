#pragma once
// The block reader for package entries stored in LZ4 chunks: one cached block per chunk of
// 0x20000 bytes, decoded only when it is first locked, so a serialized file inside a big
// chunked entry costs the chunks it touches.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/runtime/FileCacherRead.h"

class LZ4BlockFileCacherRead : public FileCacherRead {
public:
    static constexpr std::size_t kBlockSize = 0x20000;

    LZ4BlockFileCacherRead(const std::string& pathName, const VfsReadStream& stream, std::size_t cacheSize);

    // The stored bytes of a chunked entry are not the file's bytes: a range read goes
    // through the decoded blocks.
    int64_t DirectRead(void* data, std::size_t position, std::size_t size) override;

protected:
    int64_t ReadBlock(std::size_t block, uint8_t* memory) override;
};
