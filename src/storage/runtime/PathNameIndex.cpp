#include "storage/runtime/PathNameIndex.h"

#include "base/FileNameHash.h"

int PathNameIndex::InsertPathName(rt::PersistentManager& manager, const char* path, bool create) {
    const uint32_t hash = hashFileName(path);
    if (const int* found = m_Index.Find(hash)) return *found;
    if (!create) return -1;
    // The new file's index is the path count before the append; the manager adds its slot.
    const int index = manager.AddPathName(path);
    m_Index.Insert(hash, index);
    return index;
}

void PathNameIndex::IndexPath(const char* path, int fileIndex) { m_Index.Insert(hashFileName(path), fileIndex); }

const PathNameIndex* pathNameIndexOf(const rt::PersistentManager& manager) {
    return dynamic_cast<const PathNameIndex*>(manager.GetPathNameLookup());
}
