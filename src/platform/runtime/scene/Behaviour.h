#pragma once
// A component that can be switched on and off.
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class Behaviour : public Component {
public:
    explicit Behaviour(int classID) : Component(classID) {}

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    void CopyPropertiesFrom(const Component& source) override {
        if (const Behaviour* b = dynamic_cast<const Behaviour*>(&source)) m_Enabled = b->m_Enabled;
    }

private:
    bool m_Enabled = true;
};

}  // namespace rt
