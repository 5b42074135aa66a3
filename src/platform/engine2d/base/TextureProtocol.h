#pragma once
// The 2D engine's interface of things that draw with one texture and a blend function.
#include "platform/engine2d/base/Types.h"

class UiTexture2D;

namespace e2d {

class TextureProtocol {
public:
    virtual ~TextureProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
    virtual UiTexture2D* getTexture() const = 0;
    virtual void setTexture(UiTexture2D* texture) = 0;
};

}  // namespace e2d
