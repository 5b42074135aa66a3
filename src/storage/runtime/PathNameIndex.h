#pragma once
// The persistent manager's path-name registry keyed by name hash: serialized file path ->
// file index. Paths are found by hashFileName, so letter case does not matter and two paths
// of one hash are one file (the second gets the first one's index), as everywhere the system
// keys files by that hash.
#include <cstdint>

#include "platform/runtime/files/PersistentManager.h"
#include "storage/runtime/NameHashIndex.h"

class PathNameIndex : public rt::PathNameLookup {
public:
    static constexpr uint32_t kInitialBuckets = 8192;

    explicit PathNameIndex(uint32_t initialBuckets = kInitialBuckets) : m_Index(initialBuckets) {}

    int InsertPathName(rt::PersistentManager& manager, const char* path, bool create) override;
    void IndexPath(const char* path, int fileIndex) override;

    const NameHashIndex<int>& GetIndex() const { return m_Index; }

private:
    NameHashIndex<int> m_Index;
};

// The hashed index installed in the manager, or null when it has another lookup or none.
const PathNameIndex* pathNameIndexOf(const rt::PersistentManager& manager);
