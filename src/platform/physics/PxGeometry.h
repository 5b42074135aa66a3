#pragma once
// Shape geometries. A capsule's axis is the x axis of its shape's frame: the centres of its
// two caps lie at (-halfHeight, 0, 0) and (+halfHeight, 0, 0), and every point within
// `radius` of that segment is inside. Height fields are declared so that a terrain can ask
// for one; this SDK build cooks none, so a height-field geometry never holds a field.
#include <cmath>

class PxHeightField;

enum class PxGeometryType : int { eCAPSULE = 2, eHEIGHTFIELD = 6 };

class PxGeometry {
public:
    PxGeometryType getType() const { return m_Type; }

protected:
    explicit PxGeometry(PxGeometryType type) : m_Type(type) {}
    PxGeometryType m_Type;
};

class PxCapsuleGeometry : public PxGeometry {
public:
    PxCapsuleGeometry() : PxGeometry(PxGeometryType::eCAPSULE) {}
    PxCapsuleGeometry(float radius_, float halfHeight_)
        : PxGeometry(PxGeometryType::eCAPSULE), radius(radius_), halfHeight(halfHeight_) {}
    // A capsule with a positive radius and half height, both finite.
    bool isValid() const {
        return std::isfinite(radius) && std::isfinite(halfHeight) && radius > 0.0f && halfHeight > 0.0f;
    }

    float radius = 0.0f;
    float halfHeight = 0.0f;
};

class PxHeightFieldGeometry : public PxGeometry {
public:
    PxHeightFieldGeometry() : PxGeometry(PxGeometryType::eHEIGHTFIELD) {}
    bool isValid() const { return heightField != nullptr; }

    PxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
};
