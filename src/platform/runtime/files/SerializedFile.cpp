/*
 * Parses a file's header and object table once, then copies single objects out by id.
 * InitializeRead must succeed first: it takes the reader and, through ReadHeader, fills m_Objects
 * with records checked against the file length. ReadObject then finds its record by binary search
 * and fetches the bytes through ReadThroughBlocks, which locks the reader's blocks one after
 * another. The search relies on the ascending ids that ReadHeader insists on.
 */
#include "platform/runtime/files/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/files/CacheReaderBase.h"
#include "platform/runtime/core/RuntimeErrors.h"

namespace rt {
namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

SerializedFile::SerializedFile(const std::string& pathName) : m_PathName(pathName) {}

SerializedFile::~SerializedFile() { delete m_Reader; }

// Drops the previous reader and objects first, so a failed call does not leave the old file's
// records behind. A file of 19 bytes or fewer succeeds with no objects.
bool SerializedFile::InitializeRead(CacheReaderBase* reader, uint32_t options) {
    delete m_Reader;
    m_Reader = reader;
    m_Options = options;
    m_HasHeader = false;
    m_Objects.clear();
    if (!m_Reader || !m_Reader->IsOpen()) return false;
    if (m_Reader->GetFileLength() > 19) return ReadHeader();
    return true;
}

bool SerializedFile::ReadHeader() {
    const std::size_t length = m_Reader->GetFileLength();
    uint8_t h[kSerializedHeaderSize];
    if (m_Reader->DirectRead(h, 0, sizeof h) != static_cast<int64_t>(sizeof h) || le32(h) != kSerializedFileMagic ||
        le32(h + 4) != kSerializedFileVersion) {
        ErrorStringMsg("Invalid serialized file header: %s", m_PathName.c_str());
        return false;
    }
    const uint32_t count = le32(h + 8), tableOffset = le32(h + 12), written = le32(h + 16);
    if (written != length) {
        ErrorStringMsg("Serialized file %s is %zu bytes long, its header says %u", m_PathName.c_str(), length, written);
        return false;
    }
    // Summed in 64 bits: a count of 214748365 times 20 is 4294967300, which would wrap to 4 in 32
    // bits and pass the range check.
    const uint64_t tableEnd = uint64_t(tableOffset) + uint64_t(count) * kSerializedObjectRecordSize;
    if (tableOffset < kSerializedHeaderSize || tableEnd > length) {
        ErrorStringMsg("Serialized file %s: object table out of range", m_PathName.c_str());
        return false;
    }
    std::vector<uint8_t> table(static_cast<std::size_t>(tableEnd - tableOffset));
    if (!table.empty() &&
        m_Reader->DirectRead(table.data(), tableOffset, table.size()) != static_cast<int64_t>(table.size())) {
        ErrorStringMsg("Serialized file %s: object table cannot be read", m_PathName.c_str());
        return false;
    }
    std::vector<ObjectInfo> objects;
    objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = table.data() + std::size_t(i) * kSerializedObjectRecordSize;
        ObjectInfo o;
        o.localId = static_cast<int64_t>(uint64_t(le32(r)) | uint64_t(le32(r + 4)) << 32);
        o.classId = le32(r + 8);
        o.offset = le32(r + 12);
        o.size = le32(r + 16);
        // The bounds of each object are settled here, so ReadObject can size its buffer straight
        // from the record. Equal ids fail too, as the order must be strict.
        if (uint64_t(o.offset) + o.size > length || (!objects.empty() && o.localId <= objects.back().localId)) {
            ErrorStringMsg("Serialized file %s: object record %u is damaged", m_PathName.c_str(), i);
            return false;
        }
        objects.push_back(o);
    }
    // Stored only after every record has passed, so a damaged table leaves the file with no
    // objects and HasHeader false.
    m_Objects.swap(objects);
    m_HasHeader = true;
    return true;
}

// Example with blocks of 16 bytes: 10 bytes from position 30 take 2 from block 1 at offset 14,
// then 8 from block 2 at offset 0. Each lock is paired with an unlock, on the failing path as
// well.
bool SerializedFile::ReadThroughBlocks(std::size_t position, std::size_t size, uint8_t* out) {
    const std::size_t blockSize = m_Reader->GetBlockSize();
    std::size_t done = 0;
    while (done < size) {
        const std::size_t at = position + done, block = at / blockSize, inBlock = at % blockSize;
        uint8_t *begin = nullptr, *end = nullptr;
        m_Reader->LockCacheBlock(block, &begin, &end);
        const std::size_t have = begin ? static_cast<std::size_t>(end - begin) : 0;
        bool ok = have > inBlock;
        if (ok) {
            const std::size_t n = std::min(have - inBlock, size - done);
            std::memcpy(out + done, begin + inBlock, n);
            done += n;
            // A block that ends early inside the file leaves a hole: the next lock would
            // land in the same block again.
            ok = inBlock + n == blockSize || done == size;
        }
        m_Reader->UnlockCacheBlock(block);
        if (!ok) return false;
    }
    return true;
}

std::vector<int64_t> SerializedFile::GetObjectIDsOfClass(uint32_t classId) const {
    std::vector<int64_t> ids;
    for (const ObjectInfo& o : m_Objects)
        if (o.classId == classId) ids.push_back(o.localId);
    return ids;
}

// out is written only once all the bytes are read, so it is unchanged on failure. An object of
// length 0 succeeds with empty bytes.
bool SerializedFile::ReadObject(int64_t localId, SerializedObject* out) {
    if (!m_Reader) return false;
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localId,
                               [](const ObjectInfo& o, int64_t id) { return o.localId < id; });
    if (it == m_Objects.end() || it->localId != localId) return false;
    std::vector<uint8_t> bytes(it->size);
    if (!ReadThroughBlocks(it->offset, it->size, bytes.data())) {
        ErrorStringMsg("Serialized file %s is damaged: object %lld cannot be read", m_PathName.c_str(),
                       static_cast<long long>(localId));
        return false;
    }
    out->localId = it->localId;
    out->classId = it->classId;
    out->bytes.swap(bytes);
    return true;
}

}  // namespace rt
