#pragma once
// The state-machine animation component, as far as the scene's scripts reach it: its
// playback speed.
#include "platform/runtime/behaviour/Behaviour.h"

namespace rt {

class Animator : public Behaviour {
public:
    Animator() : Behaviour(kClassAnimator) {}

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    void CopyPropertiesFrom(const Component& source) override {
        Behaviour::CopyPropertiesFrom(source);
        if (const Animator* a = dynamic_cast<const Animator*>(&source)) m_Speed = a->m_Speed;
    }

private:
    float m_Speed = 1.0f;
};

}  // namespace rt
