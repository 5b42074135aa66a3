// The one lookup loop: the slots in search order, each asked through its source.
#include "storage/vfs/Vfs.h"
#include "storage/vfs/VfsSource.h"

namespace {

// Calls fn on each slot in search order until it returns true: the front slots in mount
// order, then the back slots from the newest. Lock-free: the acquire loads pair with the
// release stores of vfsMount, so every slot seen is completely written.
template <class Fn>
bool forEachSlot(const VfsSearchPathTable* table, Fn&& fn) {
    const int front = table->frontCount.load(std::memory_order_acquire);
    const int back = table->backIndex.load(std::memory_order_acquire);
    for (int i = 0; i < front; ++i) {
        const VfsSlot& s = table->slots[i];
        if ((s.package || s.directory[0]) && fn(s)) return true;
    }
    for (int i = back; i < kVfsSlotCount; ++i) {
        const VfsSlot& s = table->slots[i];
        if ((s.package || s.directory[0]) && fn(s)) return true;
    }
    return false;
}

}  // namespace

zp::Package* vfsFirstPackage(VfsSearchPathTable* table) {
    if (!table) return nullptr;
    zp::Package* found = nullptr;
    forEachSlot(table, [&](const VfsSlot& slot) {
        found = slot.package;
        return found != nullptr;
    });
    return found;
}

unsigned char* vfsReadFileData(VfsSearchPathTable* table, const char* name, size_t* sizeOut, bool addNul) {
    size_t ignored = 0;
    if (!sizeOut) sizeOut = &ignored;
    *sizeOut = 0;
    if (!table || !name || !*name) return nullptr;
    uint32_t hash = 0;
    unsigned char* result = nullptr;
    bool failed = false;
    forEachSlot(table, [&](const VfsSlot& slot) {
        result = vfsSourceOf(slot).readFile(slot, name, &hash, sizeOut, addNul, &failed);
        return result != nullptr || failed;
    });
    if (!result) *sizeOut = 0;
    return result;
}

VfsReadStream vfsLocateFile(VfsSearchPathTable* table, const char* name) {
    VfsReadStream stream;
    if (!table || !name || !*name) return stream;
    uint32_t hash = 0;
    forEachSlot(table, [&](const VfsSlot& slot) { return vfsSourceOf(slot).locate(slot, name, &hash, &stream); });
    return stream;
}

bool vfsOpenStream(VfsSearchPathTable* table, const char* name, VfsReadStream* stream) {
    if (!stream) return false;
    *stream = vfsLocateFile(table, name);
    if (!stream->handle) return false;
    stream->size = vfsSourceOf(*stream).size(stream);
    return true;
}
