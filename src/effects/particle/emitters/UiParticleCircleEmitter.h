#pragma once
// The circle emitter ("Circle"): particles start on an ellipse around the emitter position,
// at a random angle (one draw) or stepping on by a fixed angle per particle. The ellipse lies
// in a local plane chosen by the axis type and is turned from +Y onto the circle's normal;
// with auto direction the particles fly outward from the centre.
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/emitters/UiParticleEmitter.h"

class UiParticleCircleEmitter : public UiParticleEmitter {
public:
    static const e2d::Vec3 DEFAULT_NORMAL;   // (0, 1, 0)
    static const e2d::Vec3 VECTOR3_ZERO;     // (0, 0, 0)
    static const e2d::Vec3 VECTOR3_UNIT_X;   // (1, 0, 0)
    static const e2d::Vec3 VECTOR3_UNIT_Z;   // (0, 0, 1)
    static const e2d::Vec3 VECTOR3_UNIT_Y;   // (0, 1, 0)
    static const e2d::Quaternion QUATERNION_IDENTITY;
    static constexpr bool DEFAULT_RANDOM = true;
    static constexpr float DEFAULT_STEP = 10.0f;
    static constexpr float DEFAULT_ANGLE = 0.0f;
    static constexpr float DEFAULT_RADIUS = 32.0f;
    static constexpr bool DEFAULT_AUTO = false;
    static constexpr int32_t DEFAULT_AXIS = 2;

    explicit UiParticleCircleEmitter(UiParticleTechnique* technique);

    void InitParticlePos(UiParticle* particle) override;
    void InitParticleDirection(UiParticle* particle) override;
    using UiParticleEmitter::CopyAttributesTo;
    void CopyAttributesTo(UiParticleEmitter* target) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;

    // Orientation := the shortest rotation from (0, 1, 0) onto the normal (normalised for
    // the purpose); the normal is kept as given. A zero normal gives the identity.
    void SetNormal(const e2d::Vec3& normal);

    bool IsRandom() const { return m_random; }
    float GetStep() const { return m_step; }
    float GetCircleAngle() const { return m_circleAngle; }
    const e2d::Vec3& GetNormal() const { return m_normal; }
    float GetXRadius() const { return m_xRadius; }
    float GetZRadius() const { return m_zRadius; }
    const e2d::Quaternion& GetOrientation() const { return m_orientation; }
    bool IsAutoDirection() const { return m_autoDirection; }
    int32_t GetAxisType() const { return m_axisType; }
    const e2d::Vec3& GetLocalPoint() const { return m_localPoint; }

private:
    bool m_random = DEFAULT_RANDOM;
    float m_step = DEFAULT_STEP;
    float m_circleAngle = DEFAULT_ANGLE;
    e2d::Vec3 m_normal;
    float m_xRadius = DEFAULT_RADIUS;
    float m_zRadius = DEFAULT_RADIUS;
    e2d::Quaternion m_orientation;
    bool m_autoDirection = DEFAULT_AUTO;
    int32_t m_axisType = DEFAULT_AXIS;
    e2d::Vec3 m_localPoint;
};

using UiParticleCircleEmitterFactory = UiParticleEmitterFactoryOf<UiParticleCircleEmitter>;
