#pragma once
// The box emitter ("Box"): particles start evenly spread inside a box around the emitter
// position. The box's depth axis is the box direction, its height axis the box up (at right
// angles to it) and its width axis box up x box direction; each particle takes three draws,
// one per axis, in the order width, height, depth.
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/emitters/UiParticleEmitter.h"

class UiParticleBoxEmitter : public UiParticleEmitter {
public:
    static const e2d::Vec3 VECTOR3_ZERO;    // (0, 0, 0)
    static const e2d::Vec3 VECTOR3_UNIT_Z;  // (0, 0, 1)
    static const e2d::Vec3 VECTOR3_UNIT_Y;  // (0, 1, 0)

    explicit UiParticleBoxEmitter(UiParticleTechnique* technique);

    void InitParticlePos(UiParticle* particle) override;
    using UiParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(UiParticleEmitter* target) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;

    // The three half-extents from the size and the two axes.
    void GenAreaAxes();
    // Box direction := the argument normalised, box up := a unit vector at right angles to
    // it; a zero direction collapses the box onto the emitter position.
    void SetBoxDir(const e2d::Vec3& direction);
    void SetSize(const e2d::Vec3& size);

    const e2d::Vec3& GetSize() const { return m_size3; }
    const e2d::Vec3& GetBoxDir() const { return m_boxDir; }
    const e2d::Vec3& GetBoxUp() const { return m_boxUp; }
    const e2d::Vec3& GetXRange() const { return m_xRange; }
    const e2d::Vec3& GetYRange() const { return m_yRange; }
    const e2d::Vec3& GetZRange() const { return m_zRange; }

private:
    e2d::Vec3 m_size3;  // width, height, depth
    e2d::Vec3 m_xRange, m_yRange, m_zRange;
    e2d::Vec3 m_boxDir;
    e2d::Vec3 m_boxUp;
};

using UiParticleBoxEmitterFactory = UiParticleEmitterFactoryOf<UiParticleBoxEmitter>;
