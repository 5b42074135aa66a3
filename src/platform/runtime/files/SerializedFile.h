#pragma once
// Stand-in of the 3D runtime's serialized file: objects by local id, read through a cached
// block reader. The real format is the runtime's; this stand-in reads a minimal one of its own.
//
// Format (little-endian):
//   header, 20 bytes
//     0   "ZSER"
//     4   u32 format version, 1
//     8   u32 object count
//     12  u32 offset of the object table
//     16  u32 length of the whole file as written
//   object table: one 20-byte record per object, local ids strictly ascending
//     0   i64 local id
//     8   u32 class id
//     12  u32 offset of the object's bytes from the start of the file
//     16  u32 length of the object's bytes
//   the objects' bytes, anywhere in the file.
// A file of 19 bytes or fewer has no header and holds no objects.
//
// Main-thread or loading-thread use under the persistent manager's mutex.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class CacheReaderBase;

// Bits of the options word of a serialized file.
constexpr uint32_t kSerializedFileBuiltinResources = 0x4;  // one of the runtime's built-in resource files
constexpr uint32_t kSerializedFileReadInitialized = 0x100;  // added to every file whose reading was set up

constexpr uint32_t kSerializedFileMagic = 0x5245535A;  // "ZSER"
constexpr uint32_t kSerializedFileVersion = 1;
constexpr std::size_t kSerializedHeaderSize = 20;
constexpr std::size_t kSerializedObjectRecordSize = 20;

struct SerializedObject {
    int64_t localId = 0;
    uint32_t classId = 0;
    std::vector<uint8_t> bytes;
};

class SerializedFile {
public:
    explicit SerializedFile(const std::string& pathName);
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // The runtime's part of setting up the reading: takes over the reader (also on failure),
    // stores the options word and reads the header and object table when the file is longer
    // than 19 bytes. False (logged) when the reader is not open or the header is damaged.
    bool InitializeRead(CacheReaderBase* reader, uint32_t options);

    const std::string& GetPathName() const { return m_PathName; }
    uint32_t GetOptions() const { return m_Options; }
    CacheReaderBase* GetReader() const { return m_Reader; }
    bool HasHeader() const { return m_HasHeader; }

    std::size_t GetObjectCount() const { return m_Objects.size(); }
    // The local ids of the objects of one class, ascending.
    std::vector<int64_t> GetObjectIDsOfClass(uint32_t classId) const;
    // Reads an object's bytes through the reader's blocks. False when the file has no such
    // object (quietly) or its bytes cannot be read (logged).
    bool ReadObject(int64_t localId, SerializedObject* out);

private:
    struct ObjectInfo {
        int64_t localId;
        uint32_t classId;
        uint32_t offset;
        uint32_t size;
    };
    bool ReadHeader();
    bool ReadThroughBlocks(std::size_t position, std::size_t size, uint8_t* out);

    std::string m_PathName;
    CacheReaderBase* m_Reader = nullptr;
    uint32_t m_Options = 0;
    bool m_HasHeader = false;
    std::vector<ObjectInfo> m_Objects;  // ascending local id
};

}  // namespace rt
