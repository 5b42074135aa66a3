#pragma once
// `LuaBehaviour` (class id 305): a component whose behaviour is a set of Lua functions, held
// as handles of the reference registry (script/registry/ToluaFix.h) in this key order, the
// handle index 0 to 8: "Update", "LateUpdate", "FixedUpdate", "Awake", "AddToManager",
// "RemoveFromManager", "Start", "OnRenderImage", "OnDestroy". A script hands them over with
// SetScript (ComponentBindings.cpp); the component only stores them there, and the life cycle
// calls them (every call through toluafix_call_funtion_by_handle, without arguments except
// the image filter's two, the result ignored):
//
// - AddToManager (it starts running): the delayed start is scheduled when "Start" is set (due
//   at once, all passes); it joins BehaviourManager, FixedBehaviourManager and
//   LateBehaviourManager for "Update", "FixedUpdate" and "LateUpdate" (key 0); the first time,
//   "Awake" runs; then "AddToManager" when its object is active; then, when "OnRenderImage" is
//   set and its object has a Camera, it becomes that camera's image filter (transformsToLDR
//   and afterOpaque as last set). Each step stops the rest when the component no longer runs
//   (a function disabled it, or deactivated or destroyed it).
// - RemoveFromManager: it leaves the managers and the camera it filters; "RemoveFromManager"
//   runs once "Awake" has had its turn; the delayed start is cancelled.
// - Update, LateUpdate, FixedUpdate: the start step ("Start", at most once in its life, also
//   when its delayed call has not come yet), then the pass's function while its object is
//   active.
// - The image filter: the start step, then "OnRenderImage"(source, destination) with the two
//   render textures (nil for the device's own target).
// - The destroy notice: "OnDestroy" when awake and its object is still active (so only when
//   the component is destroyed on its own on an active object); a second notice logs
//   "DestroyImmediate should not be called on the same game object when destroying a
//   ScriptBehaviour".
// - Animation events of its object's Animation, while it runs, go to the function of the
//   event's name in the table last handed to SetScript(table), with the event (a copy the
//   call owns) as its argument; a table without that function ignores the event.
// - MainThreadCleanup releases every handle (and the table); the destructor releases nothing.
//
// A Lua function may destroy this component, its object or anything else: after each call
// the component goes on only when it still exists. Its serialized form is the Behaviour part
// alone: functions are never stored. Main thread only.
#include "platform/runtime/animation/AnimationEvent.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "runtime_ext/components/SystemBehaviour.h"

namespace rt {
class RenderTexture;
}

class alignas(16) LuaBehaviour : public SystemBehaviour<LuaBehaviour>, public rt::AnimationEventReceiver {
public:
    static constexpr int kClassID = 305;
    static constexpr const char* kClassName = "LuaBehaviour";

    enum HandleIndex {
        kUpdate = 0,
        kLateUpdate,
        kFixedUpdate,
        kAwake,
        kAddToManager,
        kRemoveFromManager,
        kStart,
        kOnRenderImage,
        kOnDestroy,
        kHandleCount,
    };
    // The table keys of the handles, by index.
    static const char* const kHandleKeys[kHandleCount];

    LuaBehaviour() = default;
    ~LuaBehaviour() override;

    int GetHandle(int index) const;
    // Stores a handle (0: none) at an index 0 to 8, releasing the one it replaces; false
    // (nothing stored) outside that range.
    bool SetHandle(int index, int handle);
    // They take effect at the next AddToManager.
    void SetImageFilterOptions(bool afterOpaque, bool transformsToLDR);
    bool GetAfterOpaque() const { return m_AfterOpaque; }
    bool GetTransformsToLDR() const { return m_TransformsToLDR; }
    // A registry reference (luaL_ref) to the script table for animation events; the old one
    // is released. 0 for none.
    void SetScriptTable(int ref);
    int GetScriptTable() const { return m_ScriptTable; }

    bool IsAwake() const { return m_Awake; }
    bool IsStarted() const { return m_Started; }
    bool IsDestroyNoticed() const { return m_Destroyed; }
    // The camera whose image filter it is (0 for none).
    int GetFilterCameraID() const { return m_FilterCameraID; }

    bool MainThreadCleanup() override;
    void WillBeDestroyed() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void FireAnimationEvent(const rt::AnimationEvent& event) override;

    DECLARE_OBJECT_SERIALIZE()

private:
    // Calls the handle at `index`; false when the call destroyed this component.
    bool Call(int index);
    // The start step; false when "Start" destroyed this component.
    bool StartStep();
    void UpdateStep(int index);
    void LeaveManagers();
    void RemoveImageFilter();
    static void DelayedStart(rt::Object* object, void* userData);
    static void RenderImage(rt::Behaviour* component, rt::RenderTexture* source, rt::RenderTexture* destination);

    rt::BehaviourListNode m_UpdateNode{this};
    rt::BehaviourListNode m_FixedUpdateNode{this};
    rt::BehaviourListNode m_LateUpdateNode{this};
    bool m_Awake = false;
    bool m_Started = false;
    bool m_Destroyed = false;
    int m_Handles[kHandleCount] = {};
    bool m_AfterOpaque = false;
    bool m_TransformsToLDR = false;
    int m_FilterCameraID = 0;
    int m_ScriptTable = 0;
};

void RegisterClass_LuaBehaviour();
