#pragma once
// Stand-in of the 3D runtime's resource manager: the container "m_Container" of named
// resources (resource name -> object of a serialized file), read from the manager's
// serialized bytes, with hooks told after each read and remap of the container.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/files/PersistentManager.h"

namespace rt {

class ResourceManager;

class ResourceContainerHooks {
public:
    virtual ~ResourceContainerHooks() = default;
    virtual void AfterContainerRead(const ResourceManager& manager) = 0;
    virtual void AfterContainerRemapped(const ResourceManager& manager) = 0;
};

class ResourceManager {
public:
    struct Entry {
        std::string name;
        ObjectRef object;
    };
    typedef std::vector<Entry> Container;

    const Container& GetContainer() const { return m_Container; }

    // The serialization transfer of "m_Container". Its bytes (little-endian):
    //   u32 entry count, then per entry: u32 name length, the name, u32 path length, the path
    //   of the object's serialized file, i64 the object's local id.
    // Each path becomes its file index in the manager's path-name registry. False (logged)
    // when the bytes are damaged (a name or path holding a NUL byte among them); the
    // container stays as it was then. The hooks are told after
    // a successful read.
    bool TransferContainer(const uint8_t* data, std::size_t size, PersistentManager& persistentManager);
    // Rewrites every entry's object reference (the runtime does when files are renumbered),
    // then tells the hooks.
    void RemapContainer(const std::function<ObjectRef(const ObjectRef&)>& remap);

    // Installing hooks tells them the container as it stands (as after a read).
    void SetContainerHooks(std::unique_ptr<ResourceContainerHooks> hooks);
    ResourceContainerHooks* GetContainerHooks() const { return m_Hooks.get(); }

private:
    Container m_Container;
    std::unique_ptr<ResourceContainerHooks> m_Hooks;
};

// The runtime's resource manager; made on first use and kept to the end of the process.
ResourceManager& GetResourceManager();

}  // namespace rt
