#pragma once
// The sphere emitter ("Sphere"): particles start on the surface of a sphere around the
// emitter position, along (s1, s2, s3) normalised (three draws, so more of them toward the
// cube's corners than its faces). With auto direction they fly outward, tilted by the full
// angle value toward a random side.
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/emitters/UiParticleEmitter.h"

class UiParticleSphereEmitter : public UiParticleEmitter {
public:
    static constexpr float DEFAULT_RADIUS = 64.0f;
    static constexpr bool DEFAULT_AUTO = false;

    explicit UiParticleSphereEmitter(UiParticleTechnique* technique);

    void InitParticlePos(UiParticle* particle) override;
    void InitParticleDirection(UiParticle* particle) override;
    using UiParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(UiParticleEmitter* target) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;

    float GetRadius() const { return m_radius; }
    bool IsAutoDirection() const { return m_autoDirection; }
    const e2d::Vec3& GetLastUnitVector() const { return m_lastUnit; }

private:
    float m_radius = DEFAULT_RADIUS;
    e2d::Vec3 m_lastUnit;
    bool m_autoDirection = DEFAULT_AUTO;
};

using UiParticleSphereEmitterFactory = UiParticleEmitterFactoryOf<UiParticleSphereEmitter>;
