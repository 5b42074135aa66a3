#pragma once
// Stand-in of the player layer's application-package reader. On a device it reads the .apk the
// game was installed from; here the package is a zip file on disk whose path the player (or a
// test) sets first. Names are entry names inside the zip, such as "assets/DataMini/mainData".
//
// Thread use: apkSetPackagePath runs before readers start (or while none is open); apkOpen may
// be called from any thread; one opened file belongs to one reader at a time.
#include <cstddef>
#include <cstdint>

struct ApkFile;

// Sets the zip that stands for the application package; null or "" unsets it. False (and
// logged) when the zip cannot be read; no package is set then. Files already open stay usable.
bool apkSetPackagePath(const char* zipPath);
// The path set last ("" when none).
const char* apkGetPackagePath();

// True when the package has a file (not a directory entry) of that name; reads nothing.
bool apkExists(const char* name);
// Opens a file of the package; none when there is no package, no such file, or the name is a
// directory entry.
ApkFile* apkOpen(const char* name);
// Reads up to `length` bytes at the file's position; returns the bytes read (0 at the end),
// or -1 on a damaged file.
int64_t apkRead(ApkFile* file, void* buffer, std::size_t length);
// Standard seek (SEEK_SET, SEEK_CUR, SEEK_END); returns the new position, or -1 when the
// target lies before the start or whence is unknown (the position is kept then).
int64_t apkSeek(ApkFile* file, int64_t offset, int whence);
// The file's length in bytes; -1 for none.
int64_t apkSize(ApkFile* file);
void apkClose(ApkFile* file);
