/*
 * Keeps one live object per reference with two maps that mirror each other, reference to instance
 * id and back. A load looks in the first, has the class's reader build a missing object, then
 * enters it in both. Instance ids are stored instead of pointers, so an object deleted elsewhere
 * is noticed at the next lookup and not used after it is gone.
 */
#include "platform/runtime/files/AssetLoading.h"

#include <map>
#include <utility>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Texture.h"

namespace rt {

namespace {

Object* readMaterial(const SerializedObject& object) {
    Material* m = Material::CreateMaterial(nullptr, 0);
    if (m) m->SetName(ReadAssetName(object));
    return m;
}

Object* readTexture2D(const SerializedObject& object) {
    Texture2D* t = new Texture2D();
    t->SetName(ReadAssetName(object));
    return t;
}

struct Assets {
    std::map<uint32_t, AssetReader> readers{{kClassMaterial, readMaterial}, {kClassTexture2D, readTexture2D}};
    std::map<std::pair<int, int64_t>, int> byRef;  // reference -> instance id
    std::map<int, std::pair<int, int64_t>> refOf;  // instance id -> reference
};

Assets& assets() {
    static Assets* a = new Assets();
    return *a;
}

std::pair<int, int64_t> key(const ObjectRef& ref) { return {ref.fileIndex, ref.localId}; }

}  // namespace

// A later registration replaces the earlier one, the initial two included; a null reader makes the
// class count as having none.
void RegisterAssetReader(uint32_t classID, AssetReader reader) { assets().readers[classID] = reader; }

std::string ReadAssetName(const SerializedObject& object) {
    const std::vector<uint8_t>& b = object.bytes;
    if (b.size() < 4) return std::string();
    const uint32_t n = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    // Comparing with size - 4, which cannot wrap after the check above, avoids an overflow in n +
    // 4. The bytes 3 0 0 0 followed by "abc" give "abc"; with only "ab" following, 3 > 2 gives an
    // empty name.
    if (n > b.size() - 4) return std::string();
    return std::string(reinterpret_cast<const char*>(b.data() + 4), n);
}

Object* FindLoadedAsset(const ObjectRef& ref) {
    Assets& a = assets();
    auto it = a.byRef.find(key(ref));
    if (it == a.byRef.end()) return nullptr;
    Object* object = Object::IDToPointer(it->second);
    if (!object) {  // destroyed by other means: forget it
        // refOf goes first, because its key is read from the byRef entry that the next line
        // erases.
        a.refOf.erase(it->second);
        a.byRef.erase(it);
    }
    return object;
}

Object* AddLoadedAsset(const ObjectRef& ref, const SerializedObject& object) {
    // Bytes of one reference may be handed over twice; the second time gives the existing object
    // and the reader is not run again.
    if (Object* loaded = FindLoadedAsset(ref)) return loaded;
    Assets& a = assets();
    auto reader = a.readers.find(object.classId);
    if (reader == a.readers.end() || !reader->second) {
        LogMessage(kLogError, "The object %lld of file %d is of class %u, which cannot be loaded",
                   static_cast<long long>(ref.localId), ref.fileIndex, object.classId);
        return nullptr;
    }
    Object* made = reader->second(object);
    if (!made) return nullptr;
    a.byRef[key(ref)] = made->GetInstanceID();
    a.refOf[made->GetInstanceID()] = key(ref);
    return made;
}

Object* LoadAssetOfRef(const ObjectRef& ref, PersistentManager& manager) {
    if (Object* loaded = FindLoadedAsset(ref)) return loaded;
    SerializedObject object;
    if (!manager.LoadObject(ref, &object)) {
        LogMessage(kLogError, "The object %lld of file %d could not be read", static_cast<long long>(ref.localId),
                   ref.fileIndex);
        return nullptr;
    }
    return AddLoadedAsset(ref, object);
}

bool UnloadLoadedAsset(Object* object) {
    Assets& a = assets();
    auto it = object ? a.refOf.find(object->GetInstanceID()) : a.refOf.end();
    if (it == a.refOf.end()) {
        LogMessage(kLogError, "Only assets loaded from the game's files can be unloaded");
        return false;
    }
    // Both entries are erased before the delete, and byRef first, since its key lives in the refOf
    // entry.
    a.byRef.erase(it->second);
    a.refOf.erase(it);
    delete object;
    return true;
}

int GetLoadedAssetCount() { return static_cast<int>(assets().refOf.size()); }

void UnloadAllLoadedAssets() {
    Assets& a = assets();
    std::map<int, std::pair<int, int64_t>> all;
    // Emptying both maps before the first delete means a destructor that calls back into these
    // functions finds no half-removed entries. An id whose object is already gone resolves to
    // null, which delete ignores.
    all.swap(a.refOf);
    a.byRef.clear();
    for (const auto& kv : all) delete Object::IDToPointer(kv.first);
}

}  // namespace rt
