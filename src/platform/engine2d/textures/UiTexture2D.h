#pragma once
// The 2D layer's texture: it owns or wraps a runtime Texture2D instead of a GL texture, so 2D
// sprites draw through runtime materials and a runtime texture can be shown in the 2D layer.
// It may carry a separate alpha texture (alpha kind 2) or colour and alpha in one image
// (alpha kind 1; the layout is the one "GUI/Texture-rgbalpha" reads). Counted texture memory
// is summed over every owned runtime texture. Main thread only.
#include <cstdint>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"

namespace rt {
class Texture;
class Texture2D;
}  // namespace rt

class UiTexture2D : public e2d::Ref {
public:
    enum class PixelFormat : int32_t {
        AUTO = 0,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        ETC2_RGB = 15,
        ETC2_RGBA8 = 16,
        ETC2_RGB_A1 = 17,
        S3TC_DXT1 = 18,
        S3TC_DXT3 = 19,
        S3TC_DXT5 = 20,
    };

    // Alpha kinds.
    enum : int32_t { kAlphaPlain = 0, kAlphaCombined = 1, kAlphaSeparate = 2 };

    UiTexture2D();
    ~UiTexture2D() override;

    // One level of `length` bytes in `format`, made into an owned runtime texture of
    // `runtimeFormat` (0: the runtime format of `format`). False, with a log line, when a
    // runtime texture is already held, a size is below 1, the format has no runtime format or
    // the bytes are fewer than the image needs.
    bool initWithData(const void* data, int length, PixelFormat format, int width, int height,
                      const e2d::Size& contentSize, int runtimeFormat = 0);
    // Wraps `texture` without owning it (an owned one held before is destroyed first); the
    // sizes are taken from it.
    void setInternal(rt::Texture* texture);
    // Takes over one reference of `alpha` (a previous one is released); alpha kind 2. Giving
    // the texture it already holds changes nothing.
    void setAlphaTexture(UiTexture2D* alpha);
    // True sets alpha kind 1.
    void setCombineAlpha(bool combine);
    void setPremultipliedAlpha(bool premultiplied) { _hasPremultipliedAlpha = premultiplied; }

    rt::Texture* getRuntimeTexture() const { return _runtimeTexture; }
    bool ownsRuntimeTexture() const { return _ownsRuntimeTexture; }
    UiTexture2D* getAlphaTexture() const { return _alphaTexture; }
    // The alpha texture's runtime texture, or null.
    rt::Texture* getAlphaRuntimeTexture() const;
    int32_t getAlphaKind() const { return _alphaKind; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    const e2d::Size& getContentSize() const { return _contentSize; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    int getTextureMemory() const { return _textureMemory; }

    // The runtime format a pixel format maps to when none is given; 0 for none.
    static int runtimeFormatOf(PixelFormat format);
    // Sum of the counted memory of every owned runtime texture, in bytes.
    static int64_t getTotalTextureMemory() { return s_totalTextureMemory; }
    static int s_maxCacheMemory;     // megabytes, 100 at start
    static int s_cacheMemoryTarget;  // megabytes, 40 at start

private:
    void dropRuntimeTexture();

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int32_t _pixelsWide = 0;
    int32_t _pixelsHigh = 0;
    int32_t _depth = 0;
    uint32_t _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    e2d::Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _ownsAlphaTexture = false;
    bool _antialiasEnabled = true;
    UiTexture2D* _alphaTexture = nullptr;
    bool _combineAlpha = false;
    int32_t _alphaKind = kAlphaPlain;
    rt::Texture* _runtimeTexture = nullptr;
    bool _ownsRuntimeTexture = true;
    int32_t _textureMemory = 0;

    static int64_t s_totalTextureMemory;
};
