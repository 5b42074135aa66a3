/*
 * Runs a component's behaviour by calling Lua functions held as integer handles in one array,
 * where 0 means no function. Joining the managers decides, from the handles set at that moment,
 * which passes, delayed start and camera filter apply. The passes and the filter go through
 * StartStep first, so "Start" comes before them. Lua may destroy the component during a call, so
 * Call reports whether it survived, and code that needs the members afterwards checks that result
 * first.
 */
#include "runtime_ext/components/LuaBehaviour.h"

#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/core/RuntimeErrors.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "script/registry/ToluaFix.h"

// SetScript(table) stores the function found under key i as handle i, so this order has to match
// HandleIndex.
const char* const LuaBehaviour::kHandleKeys[kHandleCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "AddToManager", "RemoveFromManager", "Start", "OnRenderImage",
    "OnDestroy",
};

namespace {

bool objectActive(const rt::Component& c) {
    const rt::GameObject* go = c.GetGameObject();
    return go && go->IsActiveInHierarchy();
}

bool alive(int instanceID) { return rt::Object::IDToPointer(instanceID) != nullptr; }

}  // namespace

template <class TransferFunction>
void LuaBehaviour::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LuaBehaviour)

void RegisterClass_LuaBehaviour() { RegisterSystemClass<LuaBehaviour>(); }

LuaBehaviour::~LuaBehaviour() {
    // The nodes leave their lists by themselves. A filter is only left behind when the
    // component is deleted without its life cycle (by hand): take it out all the same.
    RemoveImageFilter();
}

int LuaBehaviour::GetHandle(int index) const {
    return index >= 0 && index < kHandleCount ? m_Handles[index] : 0;
}

// On false the handle is not taken over, and the caller still has to release it. Storing the
// handle a slot already holds releases nothing, since that would free the one just stored.
bool LuaBehaviour::SetHandle(int index, int handle) {
    if (index < 0 || index >= kHandleCount) return false;
    const int old = m_Handles[index];
    m_Handles[index] = handle;
    // The handle is this slot's own: nobody else releases it.
    if (old != 0 && old != handle) toluafix_remove_funtion_by_handle(old);
    return true;
}

void LuaBehaviour::SetImageFilterOptions(bool afterOpaque, bool transformsToLDR) {
    m_AfterOpaque = afterOpaque;
    m_TransformsToLDR = transformsToLDR;
}

// The new reference is in place before the old one is released; passing 0 just drops the current
// table.
void LuaBehaviour::SetScriptTable(int ref) {
    const int old = m_ScriptTable;
    m_ScriptTable = ref;
    if (old == 0 || old == ref) return;
    if (lua_State* L = toluafix_get_main_state()) luaL_unref(L, LUA_REGISTRYINDEX, old);
}

// The instance id is copied before the call because `this` may be gone after it; from then on only
// the local is used.
bool LuaBehaviour::Call(int index) {
    const int self = GetInstanceID();
    toluafix_call_funtion_by_handle(m_Handles[index], 0);
    return alive(self);
}

bool LuaBehaviour::StartStep() {
    if (m_Started) return true;
    // Set before the call, so that a "Start" that leads back here does not run twice. It is also
    // set when there is no function: a "Start" handed over after the first pass is not called.
    m_Started = true;
    return m_Handles[kStart] == 0 || Call(kStart);
}

void LuaBehaviour::DelayedStart(rt::Object* object, void* userData) {
    (void)userData;
    static_cast<LuaBehaviour*>(object)->StartStep();
}

// Activity is checked after the start step because "Start" may deactivate the object without
// destroying it.
void LuaBehaviour::UpdateStep(int index) {
    if (!StartStep()) return;
    if (m_Handles[index] != 0 && objectActive(*this)) Call(index);
}

void LuaBehaviour::Update() { UpdateStep(kUpdate); }
void LuaBehaviour::LateUpdate() { UpdateStep(kLateUpdate); }
void LuaBehaviour::FixedUpdate() { UpdateStep(kFixedUpdate); }

void LuaBehaviour::AddToManager() {
    if (m_Handles[kStart] != 0)
        rt::GetDelayedCallManager().CallDelayed(&LuaBehaviour::DelayedStart, this, -10.0, nullptr, rt::kRunAllPasses);
    // Only handles present now join a list. An "Update" set later, on a component that had none,
    // gets its pass at the next AddToManager.
    if (m_Handles[kUpdate] != 0) rt::GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
    if (m_Handles[kFixedUpdate] != 0) rt::GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0);
    if (m_Handles[kLateUpdate] != 0) rt::GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, 0);

    // A function below may disable, deactivate or destroy the component: the steps after it
    // are for a running component only.
    auto stillRunning = [this]() { return GetEnabled() && IsAddedToManager(); };
    if (!m_Awake) {
        // Set before the call: an "Awake" that disables and re-enables its component comes back
        // through here and must not run again.
        m_Awake = true;
        if (m_Handles[kAwake] != 0 && !Call(kAwake)) return;
    }
    if (!stillRunning()) return;
    if (m_Handles[kAddToManager] != 0) {
        if (objectActive(*this) && !Call(kAddToManager)) return;
        if (!stillRunning()) return;
    }
    if (m_Handles[kOnRenderImage] != 0) {
        if (rt::Camera* camera = GetGameObject()->QueryComponent<rt::Camera>()) {
            rt::ImageFilter filter;
            filter.component = this;
            filter.callback = &LuaBehaviour::RenderImage;
            filter.transformsToLDR = m_TransformsToLDR;
            filter.afterOpaque = m_AfterOpaque;
            camera->AddImageFilter(filter);
            // The id is kept instead of the pointer, so removal can find out whether the camera
            // still exists.
            m_FilterCameraID = camera->GetInstanceID();
        }
    }
}

void LuaBehaviour::LeaveManagers() {
    rt::GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    rt::GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    rt::GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

// By the camera it was added to, whatever "OnRenderImage" holds now.
void LuaBehaviour::RemoveImageFilter() {
    // Zero means no filter is installed, which makes a repeated call harmless: the destructor
    // calls this again after RemoveFromManager has. If the camera is gone, only the id is cleared.
    if (m_FilterCameraID == 0) return;
    if (rt::Camera* camera = dynamic_cast<rt::Camera*>(rt::Object::IDToPointer(m_FilterCameraID)))
        camera->RemoveImageFilter(this, &LuaBehaviour::RenderImage);
    m_FilterCameraID = 0;
}

void LuaBehaviour::RemoveFromManager() {
    LeaveManagers();
    RemoveImageFilter();
    // When the function destroyed the component, `this` can no longer be used for the cancelling
    // below, hence the return.
    if (m_Handles[kRemoveFromManager] != 0 && m_Awake && !Call(kRemoveFromManager)) return;
    if (m_Handles[kStart] != 0)
        rt::GetDelayedCallManager().CancelCallDelayed(this, &LuaBehaviour::DelayedStart, nullptr);
}

void LuaBehaviour::RenderImage(rt::Behaviour* component, rt::RenderTexture* source, rt::RenderTexture* destination) {
    LuaBehaviour* self = static_cast<LuaBehaviour*>(component);
    if (!self->StartStep()) return;
    // Read after the start step, because "Start" may have called SetScript and replaced or cleared
    // this handle.
    const int handle = self->m_Handles[kOnRenderImage];
    if (handle == 0) return;
    toluafix_pushusertype_gameobject(source);
    toluafix_pushusertype_gameobject(destination);
    toluafix_call_funtion_by_handle(handle, 2);
}

void LuaBehaviour::WillBeDestroyed() {
    if (m_Destroyed) {
        rt::ErrorString("DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour");
        return;
    }
    m_Destroyed = true;
    if (m_Awake && m_Handles[kOnDestroy] != 0 && objectActive(*this)) Call(kOnDestroy);
}

bool LuaBehaviour::MainThreadCleanup() {
    SystemBehaviour<LuaBehaviour>::MainThreadCleanup();
    LeaveManagers();
    // Each slot is zeroed once released, so a second cleanup finds nothing to release and later
    // steps see no function.
    for (int& handle : m_Handles) {
        if (handle != 0) toluafix_remove_funtion_by_handle(handle);
        handle = 0;
    }
    SetScriptTable(0);
    return true;
}

void LuaBehaviour::FireAnimationEvent(const rt::AnimationEvent& event) {
    lua_State* L = toluafix_get_main_state();
    if (!L || m_ScriptTable == 0 || !IsAddedToManager()) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ScriptTable);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, event.functionName.c_str());
    // Takes the table out from under the looked-up value, so the single pop below restores the
    // stack.
    lua_remove(L, -2);
    // A handle for the call, so it goes the way every call of the component goes.
    const int handle = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 1);
    if (handle == 0) return;
    // The event's Lua class is ZVNEngine's: without the module, nothing to hand it as.
    luaL_getmetatable(L, "ZVNEngine.AnimationEvent");
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) {
        toluafix_remove_funtion_by_handle(handle);
        return;
    }
    // The event is copied to the heap and registered for collection, so Lua owns the copy and a
    // script may keep it after the call. The handle is a local, so releasing it afterwards does
    // not touch a component that the function may have destroyed.
    tolua_pushusertype(L, new rt::AnimationEvent(event), "ZVNEngine.AnimationEvent");
    tolua_register_gc(L, lua_gettop(L));
    toluafix_call_funtion_by_handle(handle, 1);
    toluafix_remove_funtion_by_handle(handle);
}
