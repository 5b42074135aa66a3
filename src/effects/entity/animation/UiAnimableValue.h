#pragma once
// The receiving end of a numeric track: it takes each interpolated value of the track.
#include "effects/entity/animation/UiKeyFrame.h"

class UiAnimableValue {
public:
    virtual ~UiAnimableValue() = default;
    // The current value becomes `value`.
    virtual void applyDeltaValue(const UiAnyValue& value) { mValue = value; }
    const UiAnyValue& getValue() const { return mValue; }

protected:
    UiAnyValue mValue;
};
