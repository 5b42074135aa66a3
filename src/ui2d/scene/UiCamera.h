#pragma once
// A small look-at camera of the 2D layer: an eye, an orientation, an offset added to the eye
// and a scale the render groups apply to the 2D projection. Its view matrix is computed when
// asked for after a change. Main thread only.
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"
#include "platform/runtime/math/Quaternionf.h"

class UiCamera : public e2d::Ref {
public:
    static UiCamera* create();
    // Identity orientation, scale 1, no offset, the eye at the director's z-eye distance.
    UiCamera();

    // The eye back on the z axis at the director's z-eye distance (x and y 0).
    void restore();
    void init() { restore(); }

    void setEye(const rt::Vector3f& eye);
    const rt::Vector3f& getEye() const { return m_eye; }
    // Moves the eye in its plane; a move within the float epsilon leaves the camera clean.
    void setEyeXY(float x, float y);
    void setOffset(const e2d::Vec2& offset);
    const rt::Vector3f& getOffset() const { return m_offset; }
    void setScale(float scale) { m_scale = scale; }
    float getScale() const { return m_scale; }

    // orientation = rotation x orientation.
    void rotate(const rt::Quaternionf& rotation);
    // About a (not necessarily unit) axis, by `radians`.
    void rotate(const rt::Vector3f& axis, float radians);
    // Replaces the orientation without marking the view changed.
    void setOrientation(const rt::Quaternionf& orientation) { m_orientation = orientation; }
    // About the camera's own z, y and x axes.
    void roll(float radians);
    void yaw(float radians);
    void pitch(float radians);

    void updateMat();
    const e2d::Mat4& getViewMatrix();
    const e2d::Mat4& getViewMatrixInverse();
    // Takes a view matrix as it is; eye and orientation are read back from it.
    void setViewMatrix(const e2d::Mat4& view);

    bool isDirty() const { return m_dirty; }
    // Marks the view to be recomputed (true) or taken as it is (false); the inverse follows.
    void setDirty(bool dirty) {
        m_dirty = dirty;
        if (dirty) m_inverseDirty = true;
    }
    void clearUpdated() { m_updated = false; }
    void setUpdateFlag(bool updated) { m_updated = updated; }
    bool getUpdateFlag() const { return m_updated; }

    void begin() {}
    void end() {}

private:
    rt::Quaternionf m_orientation;
    rt::Vector3f m_eye;
    bool m_dirty = true;
    bool m_inverseDirty = true;
    bool m_updated = false;
    e2d::Mat4 m_view;
    e2d::Mat4 m_viewInverse;
    float m_scale = 1.0f;
    rt::Vector3f m_offset;
};
