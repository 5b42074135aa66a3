#include "platform/runtime/files/ResourceManager.h"

#include <cstring>

#include "platform/runtime/core/RuntimeErrors.h"

namespace rt {
namespace {

struct ByteReader {
    const uint8_t* p;
    std::size_t left;
    bool u32(uint32_t* v) {
        if (left < 4) return false;
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return true;
    }
    bool i64(int64_t* v) {
        uint32_t lo, hi;
        if (!u32(&lo) || !u32(&hi)) return false;
        *v = static_cast<int64_t>(uint64_t(lo) | uint64_t(hi) << 32);
        return true;
    }
    // A counted text. One holding a NUL byte is damage: names and paths are registered and
    // hashed as C texts, where it would stand for the text before it (another entry's file).
    bool text(std::string* s) {
        uint32_t n;
        if (!u32(&n) || n > left || std::memchr(p, 0, n)) return false;
        s->assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
};

}  // namespace

bool ResourceManager::TransferContainer(const uint8_t* data, std::size_t size, PersistentManager& persistentManager) {
    ByteReader r{data, data ? size : 0};
    uint32_t count = 0;
    // Each entry takes at least 16 bytes, so a count beyond that is damage, not a big container.
    bool ok = r.u32(&count) && count <= r.left / 16;
    Container read;
    if (ok) read.reserve(count);
    std::vector<std::string> paths;
    for (uint32_t i = 0; ok && i < count; ++i) {
        Entry e;
        std::string path;
        ok = r.text(&e.name) && r.text(&path) && r.i64(&e.object.localId);
        if (ok) {
            read.push_back(e);
            paths.push_back(path);
        }
    }
    if (!ok || r.left != 0) {
        ErrorString("ResourceManager: the container \"m_Container\" is damaged and was not read");
        return false;
    }
    for (std::size_t i = 0; i < read.size(); ++i)
        read[i].object.fileIndex = persistentManager.InsertPathName(paths[i].c_str(), true);
    m_Container.swap(read);
    if (m_Hooks) m_Hooks->AfterContainerRead(*this);
    return true;
}

void ResourceManager::RemapContainer(const std::function<ObjectRef(const ObjectRef&)>& remap) {
    for (Entry& e : m_Container) e.object = remap(e.object);
    if (m_Hooks) m_Hooks->AfterContainerRemapped(*this);
}

void ResourceManager::SetContainerHooks(std::unique_ptr<ResourceContainerHooks> hooks) {
    m_Hooks = std::move(hooks);
    if (m_Hooks) m_Hooks->AfterContainerRead(*this);
}

ResourceManager& GetResourceManager() {
    static ResourceManager* manager = new ResourceManager();  // outlives static teardown
    return *manager;
}

}  // namespace rt
