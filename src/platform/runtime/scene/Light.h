/*
 * Stores a light's values for others to read. The setters take any value without a range check,
 * and CopyPropertiesFrom transfers the values when a component is cloned.
 */
#pragma once
// A light of the scene: its type, colour, intensity and shadow type, read by the render code.
// Main thread only.
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/scene/ClassIDs.h"

namespace rt {

enum LightType { kLightSpot = 0, kLightDirectional = 1, kLightPoint = 2 };
enum LightShadows { kShadowsNone = 0, kShadowsHard = 1, kShadowsSoft = 2 };

class Light : public Behaviour {
public:
    Light() : Behaviour(kClassLight) {}

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    int GetShadows() const { return m_Shadows; }
    void SetShadows(int shadows) { m_Shadows = shadows; }

    void CopyPropertiesFrom(const Component& source) override {
        Behaviour::CopyPropertiesFrom(source);
        // A source that is not a Light leaves these four values as they are; the base class's copy
        // has run by then in either case.
        if (const Light* l = dynamic_cast<const Light*>(&source)) {
            m_Type = l->m_Type;
            m_Color = l->m_Color;
            m_Intensity = l->m_Intensity;
            m_Shadows = l->m_Shadows;
        }
    }

private:
    // Held as an int, so SetType can store a number outside LightType and GetType returns it
    // unchanged; m_Shadows works the same way.
    int m_Type = kLightPoint;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    float m_Intensity = 1.0f;
    int m_Shadows = kShadowsNone;
};

}  // namespace rt
