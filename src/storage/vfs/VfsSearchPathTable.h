#pragma once
// The layout of one search table. Front mounts take slots 0, 1, ... and back mounts 63, 62, ...;
// a lookup walks the front slots in mount order, then the back slots from the newest.
//
// Mounts (main thread, resource-service task thread) are serialised by the table's mutex and
// publish a slot only after filling it, by a release store of the front count or the back
// index; lookups read those two with acquire loads and take no lock. A published slot is never
// written again (nothing is unmounted).
#include <atomic>
#include <cstdint>
#include <mutex>

namespace zp {
class Package;
}

constexpr int kVfsSlotCount = 64;
constexpr int kVfsPathCapacity = 256;  // 255 bytes and the NUL

// Slot flags.
constexpr uint32_t kVfsSlotKeyed = 0x1;         // hashed names and scrambled content
constexpr uint32_t kVfsSlotInAppPackage = 0x2;  // the directory lies inside the application package

struct VfsSlot {
    zp::Package* package = nullptr;  // a package slot; none for a directory slot
    char directory[kVfsPathCapacity] = {};
    uint32_t flags = 0;
    uint32_t key = 0;  // hashFileName of the slot's key text; 0 without a key
};

struct VfsSearchPathTable {
    VfsSlot slots[kVfsSlotCount];
    std::atomic<int> frontCount{0};
    std::atomic<int> backIndex{kVfsSlotCount};
    std::mutex mountMutex;
};
