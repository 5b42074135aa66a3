#pragma once
// Runtime objects of the serialized files' objects: the asset of an object reference (file
// index, local id) is made once, by the reader registered for the object's class, and kept
// until it is unloaded; asking again gives the same live object. Asset bytes of the
// stand-in begin with the asset's name (u32 length, then the bytes, little-endian); bytes
// too short for that leave the name empty. Readers for materials and 2D textures are
// registered from the start; an object of a class without a reader cannot be loaded.
//
// Main thread only: the objects are made and destroyed here (a loading thread reads the
// bytes through the persistent manager and hands them over).
#include <cstdint>
#include <string>

#include "platform/runtime/files/PersistentManager.h"

namespace rt {

class Object;

// A new object of the serialized object's class from its bytes; null when it cannot be made.
typedef Object* (*AssetReader)(const SerializedObject& object);
void RegisterAssetReader(uint32_t classID, AssetReader reader);

// The name at the front of asset bytes; "" when the bytes are too short for it.
std::string ReadAssetName(const SerializedObject& object);

// The live asset of the reference, loading it (through `manager`) when it is not yet;
// null when the file or the object is missing or its class has no reader (logged).
Object* LoadAssetOfRef(const ObjectRef& ref, PersistentManager& manager = GetPersistentManager());
// The asset of the reference when it is loaded; null otherwise.
Object* FindLoadedAsset(const ObjectRef& ref);
// The asset of bytes read elsewhere (a loading thread): the one loaded before, else a new one.
Object* AddLoadedAsset(const ObjectRef& ref, const SerializedObject& object);
// Destroys an asset loaded here and forgets it, so the next load reads it again; false
// (logged) for any other object, which stays as it is.
bool UnloadLoadedAsset(Object* object);
int GetLoadedAssetCount();
// Every loaded asset goes (tests).
void UnloadAllLoadedAssets();

}  // namespace rt
