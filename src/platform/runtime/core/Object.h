#pragma once
// The 3D runtime's object base: the runtime class id, an instance id unique in the process
// (resolvable back to the live object), hide flags, the name accessors each class answers
// in its own way, and the reference id of the object's Lua proxy. When an object that has
// been pushed to Lua is destroyed, its destructor hands that id to the Lua reference
// remover, so the proxy is cut loose instead of keeping a dead pointer. The system installs
// the remover; until then a destroyed object's id is simply dropped. Objects are made and
// destroyed on the main thread, except assets made on loading threads.
//
// The virtual members below the name accessors are the object interface every class shares,
// in the order the runtime's classes override them: the clean-up step before destruction, the
// awake step after loading, activation or adding, the resets, the class-id query, the four
// transfers (serialize/Transfer.h: a class declares them with DECLARE_OBJECT_SERIALIZE) and
// the destroy notice. Components add their deactivation (Component.h) and behaviours their
// per-frame calls and manager membership (behaviour/Behaviour.h). The defaults do nothing.
#include <string>

namespace rt {

class StreamedBinaryWrite;
class StreamedBinaryRead;
class RemapPPtrTransfer;
class ProxyTransfer;

// Why an object's awake step runs.
enum AwakeFromLoadMode {
    kAwakeAfterLoading = 0,        // made from stored data
    kAwakeOnActivation = 1,        // its game object became active in its hierarchy
    kAwakeAfterAddComponent = 2,   // a script or the runtime added it to a game object
    kAwakeAfterClone = 3,          // it belongs to a fresh copy of a hierarchy
};

// What the producer is told about the object it makes: the memory statistics' label and
// where the object is made. The stand-in keeps no statistics and makes every object it is
// asked for on the calling thread, so both are accepted and not kept.
struct MemLabelId {
    int label = 0;
};
enum ObjectCreationMode {
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
};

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

    // ---- the object interface ----
    // The main-thread step before the object goes: true when done.
    virtual bool MainThreadCleanup() { return true; }
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) { (void)mode; }
    virtual void Reset() {}
    virtual int GetClassIDVirtualInternal() const { return m_ClassID; }
    // The serialized fields: written, read, their object references visited, described.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(StreamedBinaryRead& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer) { (void)transfer; }
    // The destroy notice, just before the object is taken apart.
    virtual void WillBeDestroyed() {}

    // Reference id of the Lua proxy: 0 until the first push; written by the registry.
    int m_LuaRefId = 0;

private:
    int m_ClassID;
    int m_InstanceID;
    int m_HideFlags = 0;
    bool m_Persistent = false;
};

}  // namespace rt
