#include <cstring>

#include "platform/android/AndroidLog.h"
#include "base/FileNameHash.h"
#include "storage/package/GlobalPackage.h"
#include "storage/vfs/Vfs.h"
#include "storage/vfs/VfsPackageSlot.h"
#include "storage/vfs/VfsSlotPath.h"

// Constant-initialised: both tables are empty before any code runs, so a mount from a static
// constructor elsewhere still finds them ready.
VfsSearchPathTable vfsTable2D;
VfsSearchPathTable vfsTable3D;

void vfsInit(VfsSearchPathTable* table) {
    if (!table) return;
    std::lock_guard<std::mutex> lock(table->mountMutex);
    table->frontCount.store(0, std::memory_order_release);
    table->backIndex.store(kVfsSlotCount, std::memory_order_release);
    for (VfsSlot& s : table->slots) s = VfsSlot();
    // The 3D table's first package is where patches put their global entries.
    if (table == &vfsTable3D) zp::setGlobalPackageResolver(vfsResolveGlobalPackage);
}

int vfsMount(VfsSearchPathTable* table, const char* path, bool readOnly, const char* keyText, bool atBack,
             bool inApplicationPackage) {
    if (!table || !path || !*path) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: mount without a path refused");
        return 0;
    }
    const bool isPackage = std::strstr(path, ".pak") != nullptr;
    std::size_t len = std::strlen(path);
    if (!isPackage && len >= static_cast<std::size_t>(kVfsPathCapacity)) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag,
                          "vfs: mount refused: directory path longer than %d bytes: %.64s...", kVfsPathCapacity - 1,
                          path);
        return 0;
    }

    std::lock_guard<std::mutex> lock(table->mountMutex);
    const int front = table->frontCount.load(std::memory_order_relaxed);
    const int back = table->backIndex.load(std::memory_order_relaxed);
    if (front >= back) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: mount refused: all %d slots are in use: %s",
                          kVfsSlotCount, path);
        return 0;
    }

    if (isPackage) {
        // Packages always take the next front slot; key, back and in-package do not apply.
        zp::Package* package = vfsOpenMountPackage(path, readOnly);
        if (!package) return 0;
        VfsSlot& slot = table->slots[front];
        slot = VfsSlot();
        slot.package = package;
        table->frontCount.store(front + 1, std::memory_order_release);
        return 1;
    }

    const int index = atBack ? back - 1 : front;
    VfsSlot& slot = table->slots[index];
    slot = VfsSlot();
    std::memcpy(slot.directory, path, len + 1);
    if (keyText && *keyText) {
        // Only the key's hash is kept; the text itself is never stored nor logged.
        slot.flags |= kVfsSlotKeyed;
        slot.key = hashFileName(keyText);
    }
    if (inApplicationPackage) slot.flags |= kVfsSlotInAppPackage;
    if (atBack)
        table->backIndex.store(index, std::memory_order_release);
    else
        table->frontCount.store(front + 1, std::memory_order_release);
    return 1;
}
