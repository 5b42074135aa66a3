#pragma once
// The line emitter ("Line"): particles start on the segment from `start` to `start + line`
// (relative to the emitter position), at a random point (one draw) or stepping along it by
// the increment and starting over once the end is reached or passed. A zero line emits every
// particle at its start.
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/emitters/UiParticleEmitter.h"

class UiParticleLineEmitter : public UiParticleEmitter {
public:
    static constexpr bool DEFAULT_RANDOM = true;
    static constexpr float DEFAULT_INC = 0.5f;

    explicit UiParticleLineEmitter(UiParticleTechnique* technique);

    void InitParticlePos(UiParticle* particle) override;
    using UiParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(UiParticleEmitter* target) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;

    void SetLinePostion(const e2d::Vec3& start, const e2d::Vec3& line);

    const e2d::Vec3& GetStart() const { return m_start; }
    const e2d::Vec3& GetEnd() const { return m_end; }
    const e2d::Vec3& GetLine() const { return m_line; }
    const e2d::Vec3& GetCurrentPoint() const { return m_currentPoint; }
    bool IsRandomized() const { return m_randomized; }
    float GetIncrement() const { return m_increment; }

private:
    e2d::Vec3 m_start;
    e2d::Vec3 m_end;
    e2d::Vec3 m_line;
    e2d::Vec3 m_unitDirection;
    e2d::Vec3 m_currentPoint;
    bool m_randomized = DEFAULT_RANDOM;
    float m_increment = DEFAULT_INC;
};

using UiParticleLineEmitterFactory = UiParticleEmitterFactoryOf<UiParticleLineEmitter>;
