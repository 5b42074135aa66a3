#pragma once
// A search table of a fuzz input's own: empty at the start, and the packages mounted in it
// are closed when it goes (the process-wide tables never close theirs).
#include <memory>

#include "storage/package/Package.h"
#include "storage/vfs/Vfs.h"

namespace zvfuzz {

class FuzzVfsTable {
public:
    FuzzVfsTable() : m_table(new VfsSearchPathTable()) { vfsInit(m_table.get()); }
    ~FuzzVfsTable() {
        for (const VfsSlot& slot : m_table->slots)
            if (slot.package) zp::closePackage(slot.package);
    }
    FuzzVfsTable(const FuzzVfsTable&) = delete;
    FuzzVfsTable& operator=(const FuzzVfsTable&) = delete;
    operator VfsSearchPathTable*() const { return m_table.get(); }

private:
    std::unique_ptr<VfsSearchPathTable> m_table;
};

}  // namespace zvfuzz
