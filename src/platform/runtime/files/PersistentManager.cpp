/*
 * Keeps a list of file paths whose positions serve as file indices, and opens, hands out and
 * closes the serialized file behind each one. m_Paths and m_Slots grow together, so one index
 * works for both. An object load goes from its file index through OpenSerializedStream to
 * OpenLocked, which applies the remapping and calls the installed opener; the resulting file stays
 * in its slot until it is unloaded. Members call each other with m_Mutex held, which works because
 * the mutex is recursive.
 */
#include "platform/runtime/files/PersistentManager.h"

#include <algorithm>

#include "platform/runtime/files/PersistentManagerMutex.h"
#include "platform/runtime/core/RuntimeErrors.h"

namespace rt {

PersistentManager::PersistentManager(std::size_t cacheSize) : m_CacheSize(cacheSize) {}

PersistentManager::~PersistentManager() {
    RecursiveMutex::AutoLock lock(m_Mutex);
    m_Slots.clear();  // closes the files while the mutex is held, as unloading does
}

std::size_t PersistentManager::GetCacheSize() const {
    RecursiveMutex::AutoLock lock(m_Mutex);
    return m_CacheSize;
}

void PersistentManager::SetSerializedFileOpener(SerializedFileOpener opener) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    m_Opener = opener;
}

// Passing null goes back to the exact-text search. A new lookup is given the existing paths with
// their indices, because from then on InsertPathName asks it alone and does not search m_Paths.
void PersistentManager::SetPathNameLookup(std::unique_ptr<PathNameLookup> lookup) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    m_Lookup = std::move(lookup);
    if (!m_Lookup) return;
    for (std::size_t i = 0; i < m_Paths.size(); ++i) m_Lookup->IndexPath(m_Paths[i].c_str(), int(i));
}

int PersistentManager::InsertPathName(const char* path, bool create) {
    if (!path) return -1;
    RecursiveMutex::AutoLock lock(m_Mutex);
    if (m_Lookup) return m_Lookup->InsertPathName(*this, path, create);
    for (std::size_t i = 0; i < m_Paths.size(); ++i)
        if (m_Paths[i] == path) return int(i);
    return create ? AddPathName(path) : -1;
}

// Does not check for duplicates; that is left to InsertPathName or the lookup. Growing m_Slots can
// move its elements, so a FileSlot reference must not be kept across this call.
int PersistentManager::AddPathName(const std::string& path) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    m_Paths.push_back(path);
    m_Slots.emplace_back();
    return int(m_Paths.size()) - 1;
}

std::string PersistentManager::GetPathName(int fileIndex) const {
    RecursiveMutex::AutoLock lock(m_Mutex);
    return ValidIndex(fileIndex) ? m_Paths[fileIndex] : std::string();
}

int PersistentManager::GetPathCount() const {
    RecursiveMutex::AutoLock lock(m_Mutex);
    return int(m_Paths.size());
}

// The flag is read when a file is opened, so a file already loaded keeps the options it was opened
// with.
void PersistentManager::MarkBuiltinResourceFile(const std::string& path) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    int i = InsertPathName(path.c_str(), true);
    if (ValidIndex(i)) m_Slots[i].builtinResources = true;
}

void PersistentManager::AddRemappedPath(const std::string& from, const std::string& to) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    auto it = std::lower_bound(m_Remapped.begin(), m_Remapped.end(), from,
                               [](const std::pair<std::string, std::string>& e, const std::string& k) { return e.first < k; });
    if (it != m_Remapped.end() && it->first == from)
        it->second = to;
    else
        m_Remapped.insert(it, std::make_pair(from, to));
}

// Follows one step only: with a to b and b to c in the table, a gives b. The binary search needs
// the order AddRemappedPath keeps.
std::string PersistentManager::RemapPath(const std::string& path) const {
    RecursiveMutex::AutoLock lock(m_Mutex);
    auto it = std::lower_bound(m_Remapped.begin(), m_Remapped.end(), path,
                               [](const std::pair<std::string, std::string>& e, const std::string& k) { return e.first < k; });
    return it != m_Remapped.end() && it->first == path ? it->second : path;
}

uint32_t PersistentManager::RuntimeOptions(const FileSlot& slot) const {
    return slot.builtinResources ? kSerializedFileBuiltinResources : 0;
}

// The caller holds m_Mutex and has checked that the index is valid and the slot empty. The opener
// gets the remapped path, while the file is stored under the registered one. A null result leaves
// the slot empty.
SerializedFile* PersistentManager::OpenLocked(int fileIndex, uint32_t options) {
    const std::string path = RemapPath(m_Paths[fileIndex]);
    if (!m_Opener) {
        ErrorStringMsg("PersistentManager: no serialized file opener is installed; %s stays unloaded", path.c_str());
        return nullptr;
    }
    SerializedFile* file = m_Opener(path, m_CacheSize, options);
    if (file) m_Slots[fileIndex].file.reset(file);
    return file;
}

SerializedFile* PersistentManager::OpenSerializedStream(int fileIndex) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    if (!ValidIndex(fileIndex)) return nullptr;
    FileSlot& slot = m_Slots[fileIndex];
    if (slot.file) return slot.file.get();
    return OpenLocked(fileIndex, RuntimeOptions(slot));
}

// Unlike OpenSerializedStream, this treats a file that is already loaded as a failure.
// callerOptions tells an explicit options word of 0 from none given, where the slot's flag
// decides. A path that cannot be opened stays registered.
bool PersistentManager::LoadStream(const std::string& path, bool callerOptions, uint32_t options) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    const int i = InsertPathName(path.c_str(), true);
    if (!ValidIndex(i)) return false;
    if (m_Slots[i].file) {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    return OpenLocked(i, callerOptions ? options : RuntimeOptions(m_Slots[i])) != nullptr;
}

bool PersistentManager::LoadStreamAtPath(const std::string& path) { return LoadStream(path, false, 0); }

bool PersistentManager::LoadStreamAtPath(const std::string& path, uint32_t options) {
    return LoadStream(path, true, options);
}

// The slot keeps ownership, so the pointer is dead once the file is unloaded. The lock ends on
// return; a caller that shares the manager with other threads must hold GetMutex() while using the
// file.
SerializedFile* PersistentManager::GetLoadedFile(int fileIndex) const {
    RecursiveMutex::AutoLock lock(m_Mutex);
    return ValidIndex(fileIndex) ? m_Slots[fileIndex].file.get() : nullptr;
}

void PersistentManager::UnloadStream(int fileIndex) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    if (ValidIndex(fileIndex)) m_Slots[fileIndex].file.reset();
}

int PersistentManager::UnloadNonDirtyStreams() {
    RecursiveMutex::AutoLock lock(m_Mutex);
    int closed = 0;
    for (FileSlot& slot : m_Slots) {
        if (!slot.file) continue;
        slot.file.reset();
        ++closed;
    }
    return closed;
}

bool PersistentManager::LoadObject(const ObjectRef& ref, SerializedObject* out) {
    RecursiveMutex::AutoLock lock(m_Mutex);
    SerializedFile* file = OpenSerializedStream(ref.fileIndex);
    return file && out && file->ReadObject(ref.localId, out);
}

PersistentManager& GetPersistentManager() {
    static PersistentManager* manager = new PersistentManager();  // outlives static teardown
    return *manager;
}

RecursiveMutex& GetPersistentManagerMutex() { return GetPersistentManager().GetMutex(); }

}  // namespace rt
