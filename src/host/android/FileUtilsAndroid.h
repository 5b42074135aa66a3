#pragma once
// The 2D engine's file utilities on the 3D runtime's Android player: relative names are files
// of the application package under "assets/" (read through the runtime's package reader),
// absolute names are files on disk; the writable and external paths come from the player
// layer. Made by e2d::FileUtils::getInstance once install() ran.
//
// Whole reads, existence and sizes may run on the resource service's loader thread; the
// copies run on whichever thread calls them (the task thread for the script's copies).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/android/AssetManager.h"
#include "platform/engine2d/files/FileUtils.h"
#include "storage/fileutils/UiFileUtils.h"

class FileUtilsAndroid : public e2d::FileUtils {
public:
    // Makes the next e2d::FileUtils::getInstance create this variant (an existing instance is
    // destroyed first); uninstall goes back to the plain one.
    static void install();
    static void uninstall();
    static FileUtilsAndroid* getInstance();

    enum CopyResult { kCopyDone = 0, kCopyWriteError = 1, kCopyNoEntry = 2 };
    // Largest piece copyApkToDisk reads and writes at once.
    static constexpr std::size_t kCopyChunk = 4 * 1024 * 1024;

    bool init() override;

    // An empty name does not exist; an absolute one exists when it opens for reading as a
    // regular file; any other is the package entry "assets/" + name (as getData reads it).
    bool isFileExistInternal(const std::string& path) const override;

    // The whole file: "" gives the empty buffer, an absolute name is read from disk, any other
    // from the package as "assets/" + name. With `forString` one zero byte follows the data
    // (not counted). A missing entry or a read of no bytes gives the empty buffer and a line
    // in the 2D debug log.
    e2d::Data getData(const std::string& filename, bool forString) override;
    // Raw read, a heap block (release with free) or null: an absolute name with the open
    // mode, any other name from the package as given, through the Java side's asset manager.
    unsigned char* getFileData(const std::string& filename, const char* mode, std::size_t* size) override;

    // Cached once the player layer gives a non-empty path.
    std::string getWritablePath() const override;
    std::string getExternalStoragePath() const;

    // The size of "assets/" + name in the package, -1 when there is none.
    int64_t getApkFileSize(const std::string& name) const;

    // Copies the package entry "assets/" + name to the file at `path` in pieces of at most
    // kCopyChunk, calling progress(copied, size, null) after each piece. 2 when there is no
    // such entry, 1 when the file cannot be made or written (a file begun is removed), else 0.
    static int copyApkToDisk(const std::string& name, const std::string& path, UiFileUtils::ProgressFunc progress);
    // Copies the first package file of the series sourcePrefix + "level<n>", then
    // sourcePrefix + "sharedassets<n>.assets" (n = 0..99) whose target (the same with
    // targetPrefix) does not exist yet: 0 when one was copied, 1 when none was left to copy.
    static int copyBatchRawApkToDisk(const std::string& sourcePrefix, const std::string& targetPrefix,
                                     UiFileUtils::ProgressFunc progress);

    // The Java side's asset manager; null is refused with a log line (the old one stays).
    static void setassetmanager(AAssetManager* manager);
    static AAssetManager* getAssetManager();
    // Forgets the asset manager (the library's unload, when the Java side's object goes).
    static void releaseAssetManager();

protected:
    unsigned char* readFileBytesInternal(const std::string& fullPath, std::size_t* sizeOut) override;

private:
    FileUtilsAndroid() = default;
    static e2d::FileUtils* create();

    mutable std::mutex m_pathMutex;
    mutable std::string m_externalPath;
};

// The same as FileUtilsAndroid::getApkFileSize.
int64_t getApkFileSize(const char* name);
