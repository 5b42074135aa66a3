#pragma once
// Parses package archives for tests, independently of the system's package code: it checks
// the layout rules byte by byte and decodes every live entry (zlib through inflate, LZ4
// through the streaming decoder reset before each chunk).
#include <cstdint>
#include <string>
#include <vector>

#include "PackageFixtureWriter.h"

namespace pkgfix {

struct ParsedEntry {
    std::string name;
    uint32_t dataOffset = 0, hash = 0, packedSize = 0, unpackedSize = 0, flags = 0, stamp = 0;
    Bytes userData;
    Bytes data;  // decoded; empty for deleted entries
};

struct ParsedArchive {
    uint32_t sign = 0, version = 0, chunkSizeField = 0, entrySize = 0, writingMark = 0;
    bool entryTableCompressed = false, namesCompressed = false;
    uint32_t entryTableOffset = 0, nameBlockOffset = 0;
    std::vector<ParsedEntry> entries;
};

// False (with the reason in *error) on any breach of the layout.
bool parseArchive(const Bytes& file, ParsedArchive* out, std::string* error);
bool parseArchiveFile(const std::string& path, ParsedArchive* out, std::string* error);

}  // namespace pkgfix
