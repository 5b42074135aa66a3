#pragma once
// Writes the 3D runtime stand-in's serialized files and resource-container bytes for tests
// and benchmarks, with its own little-endian packing (independent of the stand-in's reader).
// Layout: 20-byte header "ZSER", version 1, object count, table offset 20, file length; the
// 20-byte object records; then each object's bytes, in order, or where the object asks.
#include <cstdint>
#include <string>
#include <vector>

namespace serfix {

typedef std::vector<unsigned char> Bytes;

struct SerializedFixtureObject {
    int64_t localId = 0;
    uint32_t classId = 0;
    Bytes bytes;
    uint64_t placeAt = 0;  // when not 0: the file offset of the bytes (must lie after what comes before)
};

// An object record of the file.
SerializedFixtureObject fixtureObject(int64_t localId, uint32_t classId, Bytes bytes, uint64_t placeAt = 0);
// An asset's bytes that hold only its name (u32 length, then the name), as the runtime's
// asset readers read it first.
Bytes namedAssetBytes(const std::string& name);

// The file; `offsets` (when given) gets where each object's bytes begin.
Bytes buildSerializedFile(const std::vector<SerializedFixtureObject>& objects, std::vector<uint64_t>* offsets = nullptr);

struct ContainerFixtureEntry {
    std::string name;
    std::string path;  // the serialized file that holds the object
    int64_t localId = 0;
};
// The resource manager's "m_Container" bytes.
Bytes buildContainerBytes(const std::vector<ContainerFixtureEntry>& entries);

}  // namespace serfix
