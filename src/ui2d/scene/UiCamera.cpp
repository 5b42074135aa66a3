/*
 * Keeps an eye, an offset and an orientation and turns them into a view matrix on demand. Most
 * changes just set m_dirty; updateMat then rebuilds the view, marks the inverse stale and raises
 * m_updated, which stays up until the camera's user clears it. setViewMatrix goes the other way,
 * from a finished matrix back to eye and orientation.
 */
#include "ui2d/scene/UiCamera.h"

#include <cmath>

#include "platform/engine2d/director/Director.h"

namespace {
const float kFloatEpsilon = 1.1920929e-7f;
}

UiCamera* UiCamera::create() {
    UiCamera* camera = new UiCamera();
    camera->autorelease();
    return camera;
}

UiCamera::UiCamera() { restore(); }

void UiCamera::restore() {
    m_eye.z = e2d::Director::getInstance()->getZEye();
    m_dirty = true;
    m_inverseDirty = true;
}

void UiCamera::setEye(const rt::Vector3f& eye) {
    m_eye = eye;
    m_dirty = true;
}

void UiCamera::setEyeXY(float x, float y) {
    if (std::fabs(x - m_eye.x) > kFloatEpsilon || std::fabs(y - m_eye.y) > kFloatEpsilon) m_dirty = true;
    m_eye.x = x;
    m_eye.y = y;
}

void UiCamera::setOffset(const e2d::Vec2& offset) {
    m_offset = rt::Vector3f(offset.x, offset.y, 0.0f);
    m_dirty = true;
}

void UiCamera::rotate(const rt::Quaternionf& rotation) {
    // Multiplying from the left turns about axes of the outer space. That is why roll, yaw and
    // pitch first carry their own axis through m_orientation.
    m_orientation = rotation * m_orientation;
    m_dirty = true;
}

void UiCamera::rotate(const rt::Vector3f& axis, float radians) {
    const float length = rt::Magnitude(axis);
    // Written as a negated test so that a NaN length is refused along with zero, before the
    // division below.
    if (!(length > 0.0f)) return;
    rotate(rt::Normalize(rt::Quaternionf::AxisAngle(axis / length, radians)));
}

void UiCamera::roll(float radians) { rotate(rt::RotateVectorByQuat(m_orientation, rt::Vector3f(0, 0, 1)), radians); }
void UiCamera::yaw(float radians) { rotate(rt::RotateVectorByQuat(m_orientation, rt::Vector3f(0, 1, 0)), radians); }
void UiCamera::pitch(float radians) { rotate(rt::RotateVectorByQuat(m_orientation, rt::Vector3f(1, 0, 0)), radians); }

void UiCamera::updateMat() {
    if (!m_dirty) return;
    // The inverse of the camera's placement: transposed rotation, and minus that rotation
    // applied to the position.
    const e2d::Mat4 rotation = rt::QuaternionToMatrix(m_orientation);
    m_view = rotation.Transposed();
    // With no rotation, eye (10, 0, 500) and offset (5, 0) give p = (15, 0, 500) and a view
    // translation of (-15, 0, -500).
    const rt::Vector3f p = m_eye + m_offset;
    const rt::Vector3f t = m_view.MultiplyVector3(p);
    m_view.m_Data[12] = -t.x;
    m_view.m_Data[13] = -t.y;
    m_view.m_Data[14] = -t.z;
    m_dirty = false;
    m_inverseDirty = true;
    m_updated = true;
}

const e2d::Mat4& UiCamera::getViewMatrix() {
    updateMat();
    return m_view;
}

const e2d::Mat4& UiCamera::getViewMatrixInverse() {
    updateMat();
    if (m_inverseDirty) {
        m_view.Invert(m_viewInverse);
        m_inverseDirty = false;
    }
    return m_viewInverse;
}

void UiCamera::setViewMatrix(const e2d::Mat4& view) {
    m_view = view;
    e2d::Mat4 rotation = view.Transposed();
    // The transpose moved the translation into elements 3, 7 and 11; it is cleared so that a pure
    // rotation is left to convert.
    rotation.m_Data[3] = rotation.m_Data[7] = rotation.m_Data[11] = 0.0f;
    rotation.m_Data[12] = rotation.m_Data[13] = rotation.m_Data[14] = 0.0f;
    m_orientation = rt::MatrixToQuaternion(rotation);
    // view = [R^T | -R^T p]  =>  p = -R t; the eye is p without the offset. For an unrotated
    // view this is the negated translation.
    const rt::Vector3f t(view.m_Data[12], view.m_Data[13], view.m_Data[14]);
    // Taking the offset off matters because updateMat adds it again: translation (-15, 0, -500)
    // with offset (5, 0) gives back eye (10, 0, 500).
    m_eye = -rotation.MultiplyVector3(t) - m_offset;
    // A dirty flag left set would make the next getViewMatrix overwrite the matrix just given.
    m_dirty = false;
    m_inverseDirty = true;
    m_updated = true;
}
