#pragma once
// Stand-in of the 3D runtime's file layer: plain calls on paths of the device's file system
// (never the application package). Each reports success as a bool and logs nothing; callers
// decide what a failure means. Safe from any thread (they touch no shared state).
#include <cstddef>
#include <cstdint>
#include <string>

namespace rt {

bool IsDirectoryCreated(const std::string& path);
// True for a regular file (a directory is not a file here).
bool IsFileCreated(const std::string& path);
// Creates one directory level; true when it was made or already is a directory. The
// parent must exist.
bool CreateDirectory(const std::string& path);
// Deletes a file, or a directory with everything in it. Symbolic links are removed, never
// followed, so nothing outside the path is touched. False when the path does not exist or
// something could not be removed.
bool DeleteFileOrDirectory(const std::string& path);
// Deletes a file (not a directory).
bool DeleteFile(const std::string& path);
// Renames within one file system; an existing file at the destination is replaced.
bool MoveFileOrDirectory(const std::string& source, const std::string& destination);
// Creates or truncates the file and writes the bytes; false when any byte did not reach it.
bool WriteBytesToFile(const void* bytes, std::size_t count, const std::string& path);
// The length of a regular file in bytes; 0 when it does not exist or is not a file.
int64_t GetFileLength(const std::string& path);

}  // namespace rt
