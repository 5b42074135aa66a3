#pragma once
// The position emitter ("Position"): particles start at one of a list of points (relative to
// the emitter position), a random one (one draw) or each in turn. In this kind the key
// "position" adds a point to the list; the emitter position itself is not set by key. Without
// points a particle's position is left as it was.
#include <cstddef>
#include <vector>

#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/emitters/UiParticleEmitter.h"

class UiParticlePositionEmitter : public UiParticleEmitter {
public:
    static constexpr bool DEFAULT_RANDOM = true;
    // The longest piece of a "position_list" that is read.
    static constexpr std::size_t MAX_PIECE = 127;

    explicit UiParticlePositionEmitter(UiParticleTechnique* technique);

    void InitParticlePos(UiParticle* particle) override;
    using UiParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(UiParticleEmitter* target) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;

    const std::vector<e2d::Vec3>& GetPositions() const { return m_positions; }
    bool IsRandom() const { return m_random; }
    std::size_t GetNextIndex() const { return m_nextIndex; }

private:
    // Replaces the list by the pieces of a "x y z|x y z|..." text.
    void SetPositionList(const char* text);

    std::vector<e2d::Vec3> m_positions;
    bool m_random = DEFAULT_RANDOM;
    std::size_t m_nextIndex = 0;
};

using UiParticlePositionEmitterFactory = UiParticleEmitterFactoryOf<UiParticlePositionEmitter>;
