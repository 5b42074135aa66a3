#pragma once
// The resource manager's container "m_Container" keyed by name hash: resource name ->
// container entry, so scripts can ask for a resource by its name or by its hash alone. It is
// rebuilt after every read and remap of the container; of two entries whose names share a
// hash the first in container order is the one found.
//
// Main thread only, like the container.
#include <cstddef>
#include <cstdint>

#include "platform/runtime/files/ResourceManager.h"
#include "storage/runtime/NameHashIndex.h"

class ResourceNameIndex : public rt::ResourceContainerHooks {
public:
    static constexpr uint32_t kInitialBuckets = 2048;

    explicit ResourceNameIndex(uint32_t initialBuckets = kInitialBuckets) : m_Index(initialBuckets) {}

    void AfterContainerRead(const rt::ResourceManager& manager) override { Rebuild(manager); }
    void AfterContainerRemapped(const rt::ResourceManager& manager) override { Rebuild(manager); }

    // The container entry whose name has this hash, or null.
    const rt::ResourceManager::Entry* FindByHash(uint32_t hash) const;

    const NameHashIndex<std::size_t>& GetIndex() const { return m_Index; }

private:
    void Rebuild(const rt::ResourceManager& manager);

    NameHashIndex<std::size_t> m_Index;  // hash -> position in the container
    const rt::ResourceManager::Container* m_Container = nullptr;
};

// The hashed index installed in the manager, or null when it has other hooks or none.
const ResourceNameIndex* resourceNameIndexOf(const rt::ResourceManager& manager);

// Lookups through the manager's index; null when the name is not in the container or the
// manager has no index.
const rt::ResourceManager::Entry* findResourceByHash(const rt::ResourceManager& manager, uint32_t hash);
const rt::ResourceManager::Entry* findResourceByName(const rt::ResourceManager& manager, const char* name);
