#pragma once
// Keyframes of the clips' tracks: a time, and either a bone's pose (transform keyframes) or a
// value of up to four floats (numeric keyframes).
#include <cstdint>

#include "platform/engine2d/base/Types.h"

// A value of a numeric track: its kind says how many of the four components it uses.
struct UiAnyValue {
    // 0 and 1 one component, 2 two, 3 three, 4 four, 5 a rotation quaternion (x, y, z, w).
    static const uint32_t kRotation = 5;

    uint32_t kind = 0;
    float v[4] = {0, 0, 0, 0};

    // The components the kind uses: 1, 1, 2, 3, 4, 4; none for another kind.
    static unsigned componentCount(uint32_t kind) {
        static const unsigned kCounts[6] = {1, 1, 2, 3, 4, 4};
        return kind < 6 ? kCounts[kind] : 0;
    }
};

class UiKeyFrame {
public:
    explicit UiKeyFrame(float time) : mTime(time) {}
    virtual ~UiKeyFrame() = default;
    float getTime() const { return mTime; }

protected:
    float mTime;
};

class UiTransformKeyFrame : public UiKeyFrame {
public:
    explicit UiTransformKeyFrame(float time) : UiKeyFrame(time) {}

    const e2d::Vec3& getTranslate() const { return mTranslate; }
    void setTranslate(const e2d::Vec3& v) { mTranslate = v; }
    const e2d::Vec3& getScale() const { return mScale; }
    void setScale(const e2d::Vec3& v) { mScale = v; }
    const e2d::Quaternion& getRotation() const { return mRotate; }
    void setRotation(const e2d::Quaternion& q) { mRotate = q; }

    e2d::Vec3 mTranslate{0, 0, 0};
    e2d::Vec3 mScale{1, 1, 1};
    e2d::Quaternion mRotate = e2d::Quaternion::identity();
};

class UiNumericKeyFrame : public UiKeyFrame {
public:
    explicit UiNumericKeyFrame(float time) : UiKeyFrame(time) {}

    const UiAnyValue& getValue() const { return mValue; }
    void setValue(const UiAnyValue& value) { mValue = value; }

    UiAnyValue mValue;
};
