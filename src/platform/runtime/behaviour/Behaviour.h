#pragma once
// A component that can be switched on and off, and that the runtime runs while it should:
// while it has a game object, that object is active in its hierarchy and `m_Enabled` is true.
//
// The life cycle (GameObject.h drives activation and destruction):
//   AwakeFromLoad  after loading, on its object's activation, and when it is added (after
//                  Reset and SmartReset): a class's own awake step first (it overrides and
//                  calls this one last), then: should run and not added -> the added flag is
//                  set and AddToManager runs; should not run and added -> the flag is
//                  cleared and RemoveFromManager runs.
//   SetEnabled     the same value changes nothing; another one is stored and the same rule
//                  applies (without the awake step).
//   Deactivate     its object went inactive, or it is destroyed on its own: when added, the
//                  flag is cleared and RemoveFromManager runs.
// So AddToManager and RemoveFromManager alternate, starting with AddToManager. A class that
// takes per-frame calls joins the managers there (BehaviourManager.h) and leaves them in
// RemoveFromManager, MainThreadCleanup and its destructor.
//
// Serialized part (Transfer): the game object reference, "m_Enabled" (one byte, type name
// "UInt8", meta flags 257), then padding to four bytes: 12 bytes in the binary stream.
// Main thread only.
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class Behaviour : public Component {
public:
    explicit Behaviour(int classID) : Component(classID) {}

    bool GetEnabled() const { return m_Enabled; }
    virtual void SetEnabled(bool enabled);
    // True exactly between an AddToManager and the next RemoveFromManager.
    bool IsAddedToManager() const { return m_IsAddedToManager; }
    // It has a game object that is active in its hierarchy, and it is enabled.
    bool ShouldRun() const;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // Called by BehaviourManager, FixedBehaviourManager and LateBehaviourManager on their
    // members.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // The component starts and stops running.
    virtual void AddToManager() {}
    virtual void RemoveFromManager() {}

    void CopyPropertiesFrom(const Component& source) override {
        if (const Behaviour* b = dynamic_cast<const Behaviour*>(&source)) m_Enabled = b->m_Enabled;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        Component::Transfer(transfer);
        transfer.TransferWithTypeName(m_Enabled, "m_Enabled", "UInt8", 257);
        transfer.Align();
    }

protected:
    // The switch alone, without the rule: for a class whose stored form decides it.
    void SetEnabledFlag(bool enabled) { m_Enabled = enabled; }

private:
    // The rule of the awake step, without it.
    void UpdateManagerState();

    bool m_Enabled = true;
    bool m_IsAddedToManager = false;
};

}  // namespace rt
