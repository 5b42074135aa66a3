#pragma once
// One bone of a skeleton. Bones have no parent: the position, orientation and scale are in the
// mesh's model space. The binding pose (taken from the rest pose) is kept inverted, so the
// skinning matrix maps the rest pose to the current one.
#include <cstdint>

#include "platform/engine2d/base/Types.h"

class UiBone {
public:
    explicit UiBone(uint16_t handle) : mHandle(handle) {}

    uint16_t getHandle() const { return mHandle; }

    // The current pose becomes the binding pose.
    void SetBindingPose();
    // Scales by the scale, rotates by orientation x inverse binding orientation, then
    // translates so that the binding position lands where the current pose puts it.
    void _getOffsetTransform(e2d::Mat4& out) const;

    // Back to a new bone's values (a file that gives a handle twice reuses the bone).
    void reset();

    e2d::Vec3 mPosition{0, 0, 0};
    e2d::Vec3 mScale{1, 1, 1};
    e2d::Quaternion mOrientation = e2d::Quaternion::identity();
    e2d::Vec3 mBindDerivedInversePosition{0, 0, 0};
    e2d::Quaternion mBindDerivedInverseOrientation = e2d::Quaternion::identity();

private:
    uint16_t mHandle;
};
