#pragma once
// The 2D layer's texture: it owns or wraps a runtime Texture2D instead of a GL texture, so 2D
// sprites draw through runtime materials and a runtime texture can be shown in the 2D layer.
// It may carry a separate alpha texture (alpha kind 2) or colour and alpha in one image
// (alpha kind 1; the layout is the one "GUI/Texture-rgbalpha" reads). Counted texture memory
// is summed over every owned runtime texture. Main thread only.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/engine2d/textures/PixelBox.h"
#include "platform/engine2d/textures/PixelFormat.h"

namespace rt {
class Texture;
class Texture2D;
}  // namespace rt

class UiTexture2D : public e2d::Ref {
public:
    // The 2D engine's pixel formats (values as images carry them).
    using PixelFormat = e2d::PixelFormat;
    using MipmapInfo = e2d::Image::MipmapInfo;
    using PixelBox = e2d::PixelBox;

    // Alpha kinds.
    enum : int32_t { kAlphaPlain = 0, kAlphaCombined = 1, kAlphaSeparate = 2 };

    // Sampling parameters as the 2D engine names them (GL enumerants); only checked.
    struct TexParams {
        uint32_t minFilter;
        uint32_t magFilter;
        uint32_t wrapS;
        uint32_t wrapT;
    };
    static const uint32_t kGLNearest = 0x2600;
    static const uint32_t kGLLinear = 0x2601;
    static const uint32_t kGLRepeat = 0x2901;
    static const uint32_t kGLClampToEdge = 0x812F;

    UiTexture2D();
    ~UiTexture2D() override;

    // `count` levels (the first `width` x `height`, each next one half of it), made into an
    // owned runtime texture of `runtimeFormat` (0: the runtime format of `format`). I8, AI88
    // and RGB5A1 have no runtime format and are uploaded as RGBA32. False, with a log line,
    // when a runtime texture is already held (nothing is touched then), a size is below 1,
    // there is no runtime format, or a level holds fewer bytes than it needs.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat format, int width, int height,
                         int runtimeFormat = 0);
    // One level. A width, height or length below 1 logs "Invalid size" and fails. The content
    // size becomes width x height (as for every init); `contentSize` is not used.
    bool initWithData(const void* data, ssize_t length, PixelFormat format, int width, int height,
                      const e2d::Size& contentSize, int runtimeFormat = 0);
    // From a decoded image: its data, pixel format and runtime format (`format` is not used).
    bool initWithImage(e2d::Image* image);
    bool initWithImage(e2d::Image* image, PixelFormat format);
    // Only the sizes of a volume are kept; no texture is made.
    bool initWithData3D(const void* data, ssize_t length, int width, int height, int depth);
    // Writes a region in the texture's pixel format through the graphics device; false for a
    // region outside the texture or a compressed texture.
    bool updateWithData(const void* data, int x, int y, int width, int height);

    // Wraps `texture` without owning it (an owned one held before is destroyed first); the
    // sizes are taken from it.
    void setInternal(rt::Texture* texture);
    // Takes over one reference of `alpha` (a previous one is released); alpha kind 2. Giving
    // the texture it already holds changes nothing.
    void setAlphaTexture(UiTexture2D* alpha);
    // True sets alpha kind 1.
    void setCombineAlpha(bool combine);
    bool isCombineAlpha() const { return _combineAlpha; }
    void setPremultipliedAlpha(bool premultiplied) { _hasPremultipliedAlpha = premultiplied; }

    // The maximum cache memory in megabytes; the cache-memory target becomes 80 % of it.
    static void setTextureCache(int megabytes);

    // Kept for the 2D engine's callers; the runtime texture has the pixels.
    bool download(PixelBox& box) const;
    void upload(const PixelBox& box, const PixelBox& region);
    // Asserts on a non-power-of-two texture without edge clamping; nothing is applied.
    void setTexParameters(const TexParams& params);
    void setAliasTexParameters() {}
    void setAntiAliasTexParameters() {}
    void generateMipmap() {}
    void drawAtPoint(const e2d::Vec2& point) { (void)point; }
    void drawInRect(const e2d::Rect& rect) { (void)rect; }

    std::string getDescription() const;
    // "RGBA8888" ... for the uncompressed formats, "PVRTC4" and "PVRTC2"; other values assert
    // and give "".
    static const char* getStringForFormat(PixelFormat format);
    static unsigned getBitsPerPixelForFormat(PixelFormat format);
    unsigned getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

    // See PixelConvert.h.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

    rt::Texture* getRuntimeTexture() const { return _runtimeTexture; }
    bool ownsRuntimeTexture() const { return _ownsRuntimeTexture; }
    UiTexture2D* getAlphaTexture() const { return _alphaTexture; }
    // The alpha texture's runtime texture, or null.
    rt::Texture* getAlphaRuntimeTexture() const;
    int32_t getAlphaKind() const { return _alphaKind; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    int getDepth() const { return _depth; }
    uint32_t getName() const { return _name; }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    const e2d::Size& getContentSize() const { return _contentSize; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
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
