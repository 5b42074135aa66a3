#pragma once
// An object reference as the serialized fields hold it: the instance id of the object (0 for
// none), resolved to the live object on use, so an object destroyed meanwhile reads as none.
// In the transfers it is the pair "m_FileID", "m_PathID" (two 32-bit integers): a stored file
// names the object by file and path id, which a PPtrFileMapper converts; without one (a copy
// in memory) the first integer is the instance id itself and the second is 0 on write and
// ignored on read.
//
// A class reachable by reference names its reference type once with ZV_PPTR_TYPE_NAME
// (below for the runtime's common classes; a later class adds its own line beside its
// declaration).

namespace rt {

class Object;

template <class T>
struct PPtrTypeName;

#define ZV_PPTR_TYPE_NAME(Class)                                 \
    class Class;                                                 \
    template <>                                                  \
    struct PPtrTypeName<Class> {                                 \
        static constexpr const char* value = "PPtr<" #Class ">"; \
    }

ZV_PPTR_TYPE_NAME(Object);
ZV_PPTR_TYPE_NAME(GameObject);
ZV_PPTR_TYPE_NAME(Transform);
ZV_PPTR_TYPE_NAME(Material);
ZV_PPTR_TYPE_NAME(Shader);
ZV_PPTR_TYPE_NAME(Texture);
ZV_PPTR_TYPE_NAME(Texture2D);
ZV_PPTR_TYPE_NAME(Mesh);
ZV_PPTR_TYPE_NAME(TerrainData);

Object* PPtrResolve(int instanceID);

template <class T>
class PPtr {
public:
    PPtr() = default;
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    // The live object of class T, or null (T must be complete where this is used).
    T* Get() const { return dynamic_cast<T*>(PPtrResolve(m_InstanceID)); }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    static const char* GetTypeString() { return PPtrTypeName<T>::value; }

private:
    int m_InstanceID = 0;
};

// What a stored file calls an object: converts between instance ids and (file id, path id).
class PPtrFileMapper {
public:
    virtual ~PPtrFileMapper() = default;
    // False when the object has no place in the file (it is then written as 0, 0).
    virtual bool InstanceIDToFileAndPath(int instanceID, int* fileID, int* pathID) const = 0;
    // 0 when the pair names nothing.
    virtual int FileAndPathToInstanceID(int fileID, int pathID) const = 0;
};

}  // namespace rt
