#pragma once
// A particle setting that is not a plain number: a fixed value, a value drawn at random from a
// range at every evaluation, or a curve over a time fraction through control points (linear
// or through a spline). Emitters evaluate theirs at the system's cycle fraction when a
// particle starts; affectors and renderers at a particle's life fraction every frame.
//
// Values are made by the particle data manager (CreateDynamicAttribute, which reuses spares),
// configured by keys ("value", "min", "max", "points", "point_list"), owned by the emitter,
// affector or renderer that holds them, and handed back to the data manager's spares when
// their owner is destroyed.
//
// Curve lookups remember where the last one ended, which speeds up growing fractions; the
// memory is forgotten whenever the points or the interpolation change, so it never changes a
// result. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/particle/UiSimpleSpline.h"
#include "platform/engine2d/base/Types.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

enum DynamicAttributeType : uint32_t {
    DAT_NONE = 0,  // evaluates to the fraction itself; what a clone starts as
    DAT_FIXED = 1,
    DAT_RANDOM = 2,
    DAT_CURVED = 3,
};

enum InterpolationType : uint32_t {
    IT_LINEAR = 0,
    IT_SPLINE = 1,
};

class DynamicAttribute final {
public:
    explicit DynamicAttribute(uint32_t kind = DAT_FIXED);

    virtual void CopyAttributesTo(DynamicAttribute* target) const;
    // Applies one key by its name hash; false for an unknown key.
    virtual bool SetAttribute(unsigned keyHash, const char* value);
    // Writes the value text of a key, cut to `length` characters (terminated only when the
    // text is shorter); false, with the buffer untouched, for an unknown key.
    virtual bool GetAttribute(const char* key, char* buffer, std::size_t length) const;
    // Fills the "dyn" element its owner made: the "dyn_type" attribute and one child element
    // per key.
    virtual void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) const;

    // The kind := `kind` with its numbers at 0; a curve loses its points and spline. The
    // interpolation stays.
    void Reset(uint32_t kind);
    // A different interpolation empties the control points.
    void SetInterpolationType(uint32_t interpolation);
    uint32_t GetInterpolationType() const { return m_interpolation; }
    uint32_t GetType() const { return m_type; }

    // The value at fraction t: fixed its value, random a new draw between min and max (one
    // rand()), curved the curve at t; kind 0 gives t itself, any other kind 0.
    float GetValue(float t);
    // `value` at t, or `fallback` when there is no value: how every holder evaluates.
    static float GetValue(DynamicAttribute* value, float t, float fallback) {
        return value ? value->GetValue(t) : fallback;
    }
    float GetCurvedValue(float x);
    // Sorts the control points by x; with spline interpolation rebuilds the spline from them.
    void ProcessControlPoints();

    float GetFixedValue() const { return m_value; }
    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }
    const std::vector<e2d::Vec2>& GetControlPoints() const { return m_controlPoints; }
    const UiSimpleSpline& GetSpline() const { return m_spline; }
    // "x y|x y|..." with two decimals, every point followed by '|'; empty without points.
    std::string GetPointListText() const;

    // True when the value is fixed and equal to `v` within the helpers' tolerance: the
    // writers' test for leaving out a dynamic key at its default.
    bool IsFixed(float v) const;

private:
    void ForgetLastLookup() {
        m_lastSegment = 0;
        m_lastX = 0.0f;
    }

    uint32_t m_type;
    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 0.0f;
    uint64_t m_lastSegment = 0;
    float m_lastX = 0.0f;
    UiSimpleSpline m_spline;
    uint32_t m_interpolation = IT_LINEAR;
    std::vector<e2d::Vec2> m_controlPoints;
};

// A new value of the kind "fixed", "random" or "curved" (linear) from the data manager; null
// for any other word. The caller owns it.
DynamicAttribute* CreateDynamicAttribute(const char* kind);
// A new value equal to `source` from the data manager, or null for null. The caller owns it.
DynamicAttribute* CloneDynamicAttribute(const DynamicAttribute* source);
