#include "effects/entity/skeleton/UiBone.h"

#include "effects/entity/EntityMath.h"

void UiBone::SetBindingPose() {
    mBindDerivedInversePosition = -mPosition;
    mBindDerivedInverseOrientation = entitymath::inverse(mOrientation);
}

void UiBone::_getOffsetTransform(e2d::Mat4& out) const {
    const rt::Quaternionf r = entitymath::toRt(mOrientation * mBindDerivedInverseOrientation);
    const rt::Vector3f s = entitymath::toRt(mScale);
    // The rotation's matrix turns the offset too, so a rotation of other than unit length acts
    // the same on both.
    const e2d::Mat4 rotation = rt::QuaternionToMatrix(r);
    const rt::Vector3f t =
        entitymath::toRt(mPosition) + rotation.MultiplyVector3(rt::Scale(s, entitymath::toRt(mBindDerivedInversePosition)));
    out.SetTRS(t, r, s);
}

void UiBone::reset() {
    mPosition = e2d::Vec3(0, 0, 0);
    mScale = e2d::Vec3(1, 1, 1);
    mOrientation = e2d::Quaternion::identity();
    mBindDerivedInversePosition = e2d::Vec3(0, 0, 0);
    mBindDerivedInverseOrientation = e2d::Quaternion::identity();
}
