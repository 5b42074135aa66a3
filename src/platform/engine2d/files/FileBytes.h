#pragma once
// Whole-file reads for the file utilities (the engine's own and the Android one): the bytes in
// a malloc'd block with one zero byte after them, which the caller frees, and their length in
// *size (0 on failure). Quiet: the callers write their own log lines. A short read gives no
// block: none is better than part of a file.
#include <cstddef>

namespace e2d {

// A regular disk file opened with `mode`; null when it cannot be opened (*unopened set, errno
// as fopen left it) or is no regular file or cannot be read whole.
unsigned char* readWholeDiskFile(const char* path, const char* mode, std::size_t* size, bool* unopened = nullptr);
// An entry of the application package; null when there is none (*missing set) or it cannot
// be read whole.
unsigned char* readWholePackageEntry(const char* name, std::size_t* size, bool* missing = nullptr);

}  // namespace e2d
