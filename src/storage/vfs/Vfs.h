#pragma once
// The virtual file system: two process-wide search tables of 64 slots each over package
// archives, plain and keyed directories and directories inside the application package.
// (Declarations other code builds against; the tables and lookups live in vfs/*.cpp.)
#include <cstddef>
#include <cstdint>

#include "storage/vfs/VfsReadStream.h"
#include "storage/vfs/VfsSearchPathTable.h"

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

// The package of the first package slot a lookup meets (front slots in mount order, then
// back slots from the newest); none when the table has no package. Any thread.
zp::Package* vfsFirstPackage(VfsSearchPathTable* table);

// Empties a table: front count 0, back index 64, every slot cleared. Both tables start so
// before any code runs; the start-up calls it once per table all the same, since for the 3D
// table it also installs the global package's resolver (zp::getGlobalPackage). Calling it
// again is only for a table no one is reading (mounted packages are not closed).
void vfsInit(VfsSearchPathTable* table);

// The search step of vfsOpenStream: the stream record of the first slot that has the file,
// its handle none when no slot has it. The size is not set yet.
VfsReadStream vfsLocateFile(VfsSearchPathTable* table, const char* name);

// Finds the file and opens it as a stream with its size set. False (stream without handle)
// when no slot has it.
bool vfsOpenStream(VfsSearchPathTable* table, const char* name, VfsReadStream* stream);
