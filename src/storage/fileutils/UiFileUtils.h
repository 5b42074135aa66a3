#pragma once
// What the system adds to the 2D engine's file utilities: whole-file reads through the
// resource service (so the 2D layer sees package archives and keyed directories first),
// directory and file management over the 3D runtime's file layer, zip extraction and file
// copies with progress, and the default resource directory. The engine's own lookup, search
// paths and writable path stay in e2d::FileUtils.
//
// Every member is safe from any thread (unzip and copyFile run on the task thread) except
// setDefaultResourceDirectory, which belongs to the main thread like the rest of set-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine2d/base/Data.h"

class UiFileUtils {
public:
    // Called after each piece with (done, total, user); the result is not looked at.
    typedef bool (*ProgressFunc)(int64_t done, int64_t total, void* user);

    enum UnzipResult { kUnzipDone = 0, kUnzipWriteError = 1, kUnzipOpenError = 2, kUnzipEntryError = 3 };
    enum CopyResult { kCopyDone = 0, kCopyWriteError = 1, kCopySourceMissing = 2 };

    // The whole file (plus one zero byte after it when asked, not counted in the size), in a
    // buffer that owns it; an empty buffer when neither the 2D search table nor the file
    // utilities' own search has it.
    static e2d::Data getFileDataFromFileSytem(const char* name, bool addNul);
    // Sends the 2D engine's own whole-file reads (images, on any thread) through
    // getFileDataFromFileSytem. Installed with the subsystems.
    static void installEngineFileRoute();

    // Creates the directory and every missing parent, level by level from the top: an
    // existing directory stays, an existing file in the way fails.
    static bool createDirectory(const std::string& path);
    // Deletes a file or a whole directory.
    static bool removeDirectory(const std::string& path);
    static bool removeFile(const char* path);
    static bool moveFileOrDirectory(const std::string& source, const std::string& destination);
    static bool writeBytesToFile(const void* bytes, std::size_t count, const std::string& path);
    // False when the bytes or the count are missing, the file cannot be created, or not every
    // byte reached it.
    static bool writeDataToFile(const void* bytes, std::size_t count, const char* path);
    // In the application package: the size of that entry; otherwise the file's length on
    // disk. 0 when there is no such file.
    static int64_t getFileLength(const std::string& path, bool inApplicationPackage);
    // Reads the file that `name` resolves to into `data` (into its own block when that is big
    // enough). False, with a print line, when the name does not resolve or cannot be read.
    static bool setDataFromFile(e2d::Data* data, const char* name);

    // Stored with a trailing '/' added when it lacks one; it becomes the root under which the
    // engine's relative search paths are taken.
    static void setDefaultResourceDirectory(const std::string& directory);
    static std::string getDefaultResourceDirectory();
    static std::string browseFileName() { return std::string(); }

    // Extracts every entry of the zip under `destination`. Entries whose names are absolute
    // or contain a ".." segment ('/' and '\\' both separate) are skipped, so nothing lands
    // outside the destination; missing folders on an entry's way are created. Progress after
    // each piece written: (bytes written so far in this archive, size of the current entry).
    static int unzip(const char* zipPath, const char* destination, ProgressFunc progress);
    // Copies a file on disk in pieces of 4 MiB; progress after each piece: (copied, total).
    static int copyFile(const char* source, const char* destination, ProgressFunc progress);

    // Longest path (in bytes, without the terminator) that the fixed path buffers take.
    static constexpr std::size_t kMaxPathLength = 255;
};
