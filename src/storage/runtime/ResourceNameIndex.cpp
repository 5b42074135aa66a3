/*
 * Maps name hashes to positions in the manager's container and turns a found position back into an
 * entry. The free functions reach the index through the manager's hooks, and a lookup by name is a
 * lookup by its hash.
 */
#include "storage/runtime/ResourceNameIndex.h"

#include "base/FileNameHash.h"

void ResourceNameIndex::Rebuild(const rt::ResourceManager& manager) {
    // Insert never replaces a value, so positions from the previous container would survive
    // without this.
    m_Index.Clear();
    m_Container = &manager.GetContainer();
    for (std::size_t i = 0; i < m_Container->size(); ++i)
        m_Index.Insert(hashFileName((*m_Container)[i].name.c_str()), i);  // an earlier entry keeps its hash
}

const rt::ResourceManager::Entry* ResourceNameIndex::FindByHash(uint32_t hash) const {
    const std::size_t* at = m_Index.Find(hash);
    // Positions date from the last rebuild, so one past the container's present end counts as not
    // found.
    if (!at || !m_Container || *at >= m_Container->size()) return nullptr;
    return &(*m_Container)[*at];
}

const ResourceNameIndex* resourceNameIndexOf(const rt::ResourceManager& manager) {
    return dynamic_cast<const ResourceNameIndex*>(manager.GetContainerHooks());
}

const rt::ResourceManager::Entry* findResourceByHash(const rt::ResourceManager& manager, uint32_t hash) {
    const ResourceNameIndex* index = resourceNameIndexOf(manager);
    return index ? index->FindByHash(hash) : nullptr;
}

const rt::ResourceManager::Entry* findResourceByName(const rt::ResourceManager& manager, const char* name) {
    return findResourceByHash(manager, hashFileName(name));
}
