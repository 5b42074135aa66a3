#pragma once
// The runtime's particle system component, as far as the scene's scripts reach it: its
// playback speed.
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class ParticleSystem : public Component {
public:
    ParticleSystem() : Component(kClassParticleSystem) {}

    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    void SetPlaybackSpeed(float speed) { m_PlaybackSpeed = speed; }

    void CopyPropertiesFrom(const Component& source) override {
        if (const ParticleSystem* p = dynamic_cast<const ParticleSystem*>(&source)) m_PlaybackSpeed = p->m_PlaybackSpeed;
    }

private:
    float m_PlaybackSpeed = 1.0f;
};

}  // namespace rt
