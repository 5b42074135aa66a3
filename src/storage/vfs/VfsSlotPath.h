#pragma once
// How a directory slot names a file on disk, and the content scramble of keyed directories.
#include <cstddef>
#include <cstdint>

#include "storage/vfs/VfsSearchPathTable.h"

// Composes the path of `name` in a directory slot into `out`: directory + name in a plain
// slot; in a keyed slot the hashed file name, the lower-case hex text without leading zeros of
// (name hash XOR slot key), as directory + its first two characters + "/" + the whole text.
// *nameHash is the lookup's one hash of the name: computed here when still 0, so every slot
// shares it. False when the composed path would not fit: a shortened path would name another
// file. vfsComposeSlotPath picks the form by the slot's keyed flag.
bool vfsComposePlainPath(const VfsSlot& slot, const char* name, char (&out)[kVfsPathCapacity]);
bool vfsComposeKeyedPath(const VfsSlot& slot, const char* name, uint32_t* nameHash, char (&out)[kVfsPathCapacity]);
bool vfsComposeSlotPath(const VfsSlot& slot, const char* name, uint32_t* nameHash, char (&out)[kVfsPathCapacity]);

// XORs the n bytes that lie at `fileOffset` of a keyed file with the key, byte (p mod 4) of
// the key (least significant first) for the byte at file offset p. Scrambling is the same.
void vfsDescramble(unsigned char* data, std::size_t n, uint64_t fileOffset, uint32_t key);

// The lookup's one hash of a name. Every hash a lookup needs (keyed slots, package slots) goes
// through here, at most once per lookup; a test may point it elsewhere to count the calls
// (set only while no lookup runs).
extern uint32_t (*vfsNameHashFunction)(const char* name);
// Fills *nameHash on first need.
inline uint32_t vfsSharedNameHash(const char* name, uint32_t* nameHash) {
    if (*nameHash == 0) *nameHash = vfsNameHashFunction(name);
    return *nameHash;
}

// The log tag of the virtual file system.
extern const char* const kVfsLogTag;
