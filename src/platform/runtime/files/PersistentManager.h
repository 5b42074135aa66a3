#pragma once
// Stand-in of the 3D runtime's persistent manager: the registry of serialized file paths
// (file index = position in the path list, each with the slot of its loaded file), the
// sorted table of remapped paths, the openings of serialized files and object loads.
//
// Two seams let the system take over what it changes: the opener that finds a path and sets
// up its reading, and the name lookup of the path-name registry. Until they are installed the
// manager opens nothing and looks names up by exact text.
//
// Every member takes the manager's mutex, so the main thread and loading threads may call it.
// Lock order: this mutex before any package's mutex (the opener reads packages under it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/core/RecursiveMutex.h"
#include "platform/runtime/files/SerializedFile.h"

namespace rt {

class PersistentManager;

// An object of a serialized file: the file's index in the path-name registry and the
// object's local id in that file.
struct ObjectRef {
    int fileIndex = -1;
    int64_t localId = 0;
};

// The name lookup of the path-name registry.
class PathNameLookup {
public:
    virtual ~PathNameLookup() = default;
    // Insert-or-find: the file index of `path`; -1 when it is absent and `create` is false.
    // New paths are added with PersistentManager::AddPathName.
    virtual int InsertPathName(PersistentManager& manager, const char* path, bool create) = 0;
    // A path registered before the lookup was installed, with its file index.
    virtual void IndexPath(const char* path, int fileIndex) = 0;
};

// Finds the serialized file at `path` and sets up its reading with the manager's cache size
// and the options word; null (logged) when it cannot.
typedef SerializedFile* (*SerializedFileOpener)(const std::string& path, std::size_t cacheSize, uint32_t options);

class PersistentManager {
public:
    static constexpr std::size_t kDefaultCacheSize = 4;  // blocks kept per open file

    explicit PersistentManager(std::size_t cacheSize = kDefaultCacheSize);
    ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    RecursiveMutex& GetMutex() { return m_Mutex; }
    std::size_t GetCacheSize() const;

    // Seams.
    void SetSerializedFileOpener(SerializedFileOpener opener);
    // Installing a lookup hands it every path registered so far, in order (IndexPath).
    void SetPathNameLookup(std::unique_ptr<PathNameLookup> lookup);
    // Installed at start-up, before loading threads run.
    PathNameLookup* GetPathNameLookup() const { return m_Lookup.get(); }

    // Path-name registry.
    int InsertPathName(const char* path, bool create);
    // Appends the path and its file slot; returns the new file index. For name lookups.
    int AddPathName(const std::string& path);
    std::string GetPathName(int fileIndex) const;
    int GetPathCount() const;
    // Files registered as the runtime's built-in resources keep that flag in their options.
    void MarkBuiltinResourceFile(const std::string& path);

    // Remapped paths: a registered path that is opened from another place.
    void AddRemappedPath(const std::string& from, const std::string& to);
    std::string RemapPath(const std::string& path) const;

    // Openings. OpenSerializedStream opens file index i when it is not loaded yet and returns
    // it (null when it cannot be opened; nothing is kept then, so a later call tries again).
    SerializedFile* OpenSerializedStream(int fileIndex);
    // Load the stream of a path with the runtime's options or the caller's; false when it
    // cannot be opened or is loaded already.
    bool LoadStreamAtPath(const std::string& path);
    bool LoadStreamAtPath(const std::string& path, uint32_t options);
    SerializedFile* GetLoadedFile(int fileIndex) const;
    // Closes the file of the index (its slot stays registered).
    void UnloadStream(int fileIndex);
    // Closes every loaded file that has no changed objects (loaded objects stay); objects
    // are never changed in place here, so that is every loaded file. The number closed.
    int UnloadNonDirtyStreams();

    // Reads an object, opening its file when needed.
    bool LoadObject(const ObjectRef& ref, SerializedObject* out);

private:
    struct FileSlot {
        std::unique_ptr<SerializedFile> file;
        bool builtinResources = false;
    };
    uint32_t RuntimeOptions(const FileSlot& slot) const;
    SerializedFile* OpenLocked(int fileIndex, uint32_t options);
    bool LoadStream(const std::string& path, bool callerOptions, uint32_t options);
    bool ValidIndex(int fileIndex) const { return fileIndex >= 0 && fileIndex < int(m_Paths.size()); }

    mutable RecursiveMutex m_Mutex;
    std::size_t m_CacheSize;
    SerializedFileOpener m_Opener = nullptr;
    std::unique_ptr<PathNameLookup> m_Lookup;
    std::vector<std::string> m_Paths;
    std::vector<FileSlot> m_Slots;
    std::vector<std::pair<std::string, std::string>> m_Remapped;  // sorted by the registered path
};

// The runtime's persistent manager; made on first use and kept to the end of the process.
PersistentManager& GetPersistentManager();

}  // namespace rt
