#include "platform/runtime/core/Object.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace rt {

namespace {
LuaRefRemover s_remover = nullptr;
std::atomic<int> s_nextInstanceID{1};  // objects may be made on loading threads

// The live objects by instance id, under a lock for the same reason.
struct LiveObjects {
    std::mutex mutex;
    std::unordered_map<int, Object*> byID;
};
LiveObjects& liveObjects() {
    static LiveObjects* objects = new LiveObjects();  // never destroyed: objects may outlive statics
    return *objects;
}
}  // namespace

Object::Object(int classID) : m_ClassID(classID), m_InstanceID(s_nextInstanceID.fetch_add(1)) {
    LiveObjects& live = liveObjects();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.byID[m_InstanceID] = this;
}

Object::~Object() {
    {
        LiveObjects& live = liveObjects();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.byID.erase(m_InstanceID);
    }
    if (m_LuaRefId != 0 && s_remover) s_remover(m_LuaRefId);
}

Object* Object::IDToPointer(int instanceID) {
    LiveObjects& live = liveObjects();
    std::lock_guard<std::mutex> lock(live.mutex);
    auto it = live.byID.find(instanceID);
    return it == live.byID.end() ? nullptr : it->second;
}

const std::string& Object::GetName() const {
    static const std::string empty;
    return empty;
}

void Object::SetName(const std::string& name) { (void)name; }

void SetLuaRefRemover(LuaRefRemover remover) { s_remover = remover; }
LuaRefRemover GetLuaRefRemover() { return s_remover; }

}  // namespace rt
