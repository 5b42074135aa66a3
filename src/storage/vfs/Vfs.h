#pragma once
// The virtual file system: two process-wide search tables of 64 slots each over package
// archives, plain and keyed directories and directories inside the application package.
// (Declarations other code builds against; the tables and lookups live in vfs/*.cpp.)
#include <cstddef>
#include <cstdint>

struct VfsSearchPathTable;

// The 2D layer's and the scripts' table, and the 3D runtime's table.
extern VfsSearchPathTable vfsTable2D;
extern VfsSearchPathTable vfsTable3D;

// Mounts a package archive (any path containing ".pak") or a directory (ending in "/").
// Returns 1 on success, 0 on failure.
int vfsMount(VfsSearchPathTable* table, const char* path, bool readOnly, const char* keyText, bool atBack,
             bool inApplicationPackage);

// The whole file as a new heap buffer (release with free), plus one NUL byte when asked;
// *sizeOut gets the file's length without the NUL. None (nullptr) when no slot has it.
unsigned char* vfsReadFileData(VfsSearchPathTable* table, const char* name, size_t* sizeOut, bool addNul);
