#pragma once
// The 3D runtime's object base: the runtime class id, an instance id unique in the process
// (resolvable back to the live object), hide flags, the name accessors each class answers
// in its own way, and the reference id of the object's Lua proxy. When an object that has
// been pushed to Lua is destroyed, its destructor hands that id to the Lua reference
// remover, so the proxy is cut loose instead of keeping a dead pointer. The system installs
// the remover; until then a destroyed object's id is simply dropped. Objects are made and
// destroyed on the main thread, except assets made on loading threads.
#include <string>

namespace rt {

// Cuts the Lua proxy of a reference id loose; its result is not looked at.
typedef int (*LuaRefRemover)(int refId);
void SetLuaRefRemover(LuaRefRemover remover);
LuaRefRemover GetLuaRefRemover();

class Object {
public:
    explicit Object(int classID);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetClassID() const { return m_ClassID; }
    // Unique among the objects of the process, positive, in the order they were made.
    int GetInstanceID() const { return m_InstanceID; }
    // The live object of an instance id; null once it is destroyed (or for 0).
    static Object* IDToPointer(int instanceID);

    // Classes without a name of their own answer "" and ignore a new one.
    virtual const std::string& GetName() const;
    virtual void SetName(const std::string& name);
    int GetHideFlags() const { return m_HideFlags; }
    void SetHideFlags(int flags) { m_HideFlags = flags; }

    // Objects the runtime itself keeps (registered shaders, built-in resources): never
    // destroyed on a script's request.
    bool IsPersistent() const { return m_Persistent; }
    void SetPersistent(bool persistent) { m_Persistent = persistent; }

    // A copy of an asset for cloning (scene objects are cloned by the scene); null for a
    // class that cannot be copied, which is the default.
    virtual Object* CloneAsset() const { return nullptr; }
    // Destroys an asset on a request that allows it. A class whose objects are shared by
    // their users lets go of the runtime's own hold instead (the users keep theirs).
    virtual void DestroyAsset() { delete this; }

    // Reference id of the Lua proxy: 0 until the first push; written by the registry.
    int m_LuaRefId = 0;

private:
    int m_ClassID;
    int m_InstanceID;
    int m_HideFlags = 0;
    bool m_Persistent = false;
};

}  // namespace rt
