#pragma once
// The 3D runtime's object base, reduced to what the scripts' side needs: the runtime class
// id and the reference id of the object's Lua proxy. When an object that has been pushed to
// Lua is destroyed, its destructor hands that id to the Lua reference remover, so the proxy
// is cut loose instead of keeping a dead pointer. The system installs the remover; until
// then a destroyed object's id is simply dropped. Main thread only.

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

    // Reference id of the Lua proxy: 0 until the first push; written by the registry.
    int m_LuaRefId = 0;

private:
    int m_ClassID;
    int m_InstanceID;
};

}  // namespace rt
