/*
 * Builds runtime textures from raw pixels or decoded images, or wraps ones made elsewhere, and
 * keeps a running total of the memory of those it owns. The image and raw-data initialisers narrow
 * down to initWithMipmaps, which checks the levels, converts formats the runtime lacks to RGBA32
 * and creates the runtime texture. An object takes one runtime texture at a time:
 * dropRuntimeTexture, reached through setInternal or the destructor, has to clear the old one
 * before another init can succeed. Volume images take a separate path that records sizes only.
 */
#include "platform/engine2d/textures/UiTexture2D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/PixelConvert.h"
#include "platform/runtime/gfx/Texture.h"

// Raised in initWithMipmaps and lowered by the same amount in dropRuntimeTexture; wrapped textures
// do not count.
int64_t UiTexture2D::s_totalTextureMemory = 0;
int UiTexture2D::s_maxCacheMemory = 100;
int UiTexture2D::s_cacheMemoryTarget = 40;

namespace {

// Pixel formats the runtime has no format for; their pixels are uploaded as RGBA32.
bool uploadsAsRgba(UiTexture2D::PixelFormat format) {
    return format == UiTexture2D::PixelFormat::I8 || format == UiTexture2D::PixelFormat::AI88 ||
           format == UiTexture2D::PixelFormat::RGB5A1;
}

// v & (v - 1) clears the lowest set bit, so the result is zero only when there was just one: 64 &
// 63 is 0, while 96 & 95 is 64. Zero and negative values are ruled out first.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// RGB5A1 words to RGBA8888 (the converters only read the 8-bit layouts).
void rgb5a1ToRgba(const unsigned char* in, unsigned char* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The low byte comes first in memory, whatever the byte order of the machine.
        unsigned v = in[i * 2] | (in[i * 2 + 1] << 8);
        // Red is in bits 11 to 15, green in 6 to 10, blue in 1 to 5 and alpha in bit 0.
        unsigned r = (v >> 11) & 31, g = (v >> 6) & 31, b = (v >> 1) & 31;
        // Repeating the top bits in the low ones stretches 0..31 over the full 0..255: 31 becomes
        // 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
        out[i * 4 + 0] = static_cast<unsigned char>((r << 3) | (r >> 2));
        out[i * 4 + 1] = static_cast<unsigned char>((g << 3) | (g >> 2));
        out[i * 4 + 2] = static_cast<unsigned char>((b << 3) | (b >> 2));
        out[i * 4 + 3] = (v & 1) ? 255 : 0;
    }
}

// `count` pixels of `format` as RGBA8888, appended to `out`.
bool appendAsRgba(const unsigned char* data, std::size_t count, UiTexture2D::PixelFormat format,
                  std::vector<unsigned char>* out) {
    // Remembers the old end, so successive mip levels land one after the other in the same buffer.
    std::size_t at = out->size();
    out->resize(at + count * 4);
    if (format == UiTexture2D::PixelFormat::RGB5A1) {
        rgb5a1ToRgba(data, out->data() + at, count);
        return true;
    }
    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    const ssize_t length = static_cast<ssize_t>(count * e2d::bytesPerPixelOf(format));
    if (e2d::convertDataToFormat(data, length, format, UiTexture2D::PixelFormat::RGBA8888, &converted,
                                 &convertedLen) != UiTexture2D::PixelFormat::RGBA8888) {
        // `out` has already grown by then, so a caller must discard it on false, as both callers
        // here do.
        return false;
    }
    std::memcpy(out->data() + at, converted, static_cast<std::size_t>(convertedLen));
    // The converter hands over a malloc'd buffer, which is freed once its bytes are copied.
    std::free(converted);
    return true;
}

}  // namespace

UiTexture2D::UiTexture2D() = default;

UiTexture2D::~UiTexture2D() {
    dropRuntimeTexture();
    // Gives back the single reference taken in setAlphaTexture.
    if (_ownsAlphaTexture && _alphaTexture) _alphaTexture->release();
}

int UiTexture2D::runtimeFormatOf(PixelFormat f) { return e2d::runtimeFormatForPixelFormat(f); }

void UiTexture2D::setTextureCache(int megabytes) {
    s_maxCacheMemory = megabytes;
    // The cast cuts off the fraction: 100 gives 80, and 33 gives 26 from 26.4.
    s_cacheMemoryTarget = static_cast<int>(megabytes * 0.8);
}

void UiTexture2D::dropRuntimeTexture() {
    // Only an owned texture is deleted and taken off the total; a wrapped one is merely forgotten.
    // Zeroing _textureMemory keeps the same bytes from being subtracted twice.
    if (_runtimeTexture && _ownsRuntimeTexture) {
        s_totalTextureMemory -= _textureMemory;
        _textureMemory = 0;
        delete _runtimeTexture;
    }
    _runtimeTexture = nullptr;
}

bool UiTexture2D::initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat format, int width, int height,
                                  int runtimeFormat) {
    // Refusing here keeps a held texture from being overwritten and leaked, and its memory from
    // being counted twice. Callers that want to replace it call setInternal(nullptr) first.
    if (_runtimeTexture) {
        e2d::log("UiTexture2D: already holds a runtime texture");
        return false;
    }
    if (!mipmaps || count < 1 || width < 1 || height < 1) {
        e2d::log("UiTexture2D: no levels or a size below 1 (%d levels, %d x %d)", count, width, height);
        return false;
    }
    // Conversion applies only when the caller names no runtime format. With one given, the bytes
    // are taken as already being in that format, even for I8, AI88 or RGB5A1.
    const bool toRgba = runtimeFormat == 0 && uploadsAsRgba(format);
    if (runtimeFormat == 0) runtimeFormat = toRgba ? rt::kTexFormatRGBA32 : runtimeFormatOf(format);
    if (!rt::IsValidTextureFormat(runtimeFormat)) {
        e2d::log("UiTexture2D: pixel format %d has no runtime format", static_cast<int>(format));
        return false;
    }
    const auto rtFormat = static_cast<rt::TextureFormat>(runtimeFormat);
    // Every level must hold what its size needs in the format it is given in; the levels are
    // joined (converted where the runtime has no format) into the runtime texture's image.
    std::vector<unsigned char> joined;
    int w = width, h = height;
    for (int i = 0; i < count; ++i) {
        const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        // Measured in the source format when converting, since the input is smaller than the RGBA
        // result. An 8 x 4 RGB5A1 level needs 64 bytes and adds 128 to `joined`.
        const std::size_t need =
            toRgba ? pixels * e2d::bytesPerPixelOf(format) : rt::TextureImageSize(w, h, rtFormat);
        // The negative check comes before the cast, which would turn -1 into a huge size and let
        // it pass. A `need` of zero is refused too, as there would be nothing to upload.
        if (!mipmaps[i].address || mipmaps[i].len < 0 || static_cast<std::size_t>(mipmaps[i].len) < need || need == 0) {
            e2d::log("UiTexture2D: level %d holds %d bytes, a %d x %d image needs %zu", i, mipmaps[i].len, w, h, need);
            return false;
        }
        if (toRgba) {
            if (!appendAsRgba(mipmaps[i].address, pixels, format, &joined)) return false;
        } else if (count > 1) {
            // Copies only what the level needs; surplus bytes in the input would shift the levels
            // that follow.
            joined.insert(joined.end(), mipmaps[i].address, mipmaps[i].address + need);
        }
        // Halves round down but stay at 1 or more, so 5 x 3 is followed by 2 x 1 and then 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // A single level that needs no conversion is passed on straight from the caller's memory,
    // without a copy.
    const void* bytes = (toRgba || count > 1) ? static_cast<const void*>(joined.data()) : mipmaps[0].address;
    const std::size_t size = (toRgba || count > 1) ? joined.size() : rt::TextureImageSize(width, height, rtFormat);

    auto* tex = new rt::Texture2D();
    tex->SetHideFlags(13);
    // No member has been set yet, so a failure only has to delete the new texture and the object
    // stays as it was.
    if (!tex->InitTexture(width, height, rtFormat, count) || !tex->SetImageData(bytes, size)) {
        delete tex;
        return false;
    }
    tex->Apply();
    _runtimeTexture = tex;
    _ownsRuntimeTexture = true;
    _name = tex->GetTextureID().m_ID;
    // Keeps the source format, not the RGBA32 one used for the upload; updateWithData relies on it
    // to know when incoming pixels need converting.
    _pixelFormat = format;
    _pixelsWide = width;
    _pixelsHigh = height;
    _contentSize = e2d::Size(static_cast<float>(width), static_cast<float>(height));
    _hasMipmaps = count > 1;
    _maxS = _maxT = 1.0f;
    // Counts the first level alone; further mip levels add nothing to the total.
    _textureMemory = static_cast<int32_t>(rt::TextureImageSize(width, height, rtFormat));
    s_totalTextureMemory += _textureMemory;
    return true;
}

bool UiTexture2D::initWithData(const void* data, ssize_t length, PixelFormat format, int width, int height,
                               const e2d::Size& contentSize, int runtimeFormat) {
    (void)contentSize;
    if (width < 1 || height < 1 || length < 1) {
        E2D_ASSERT(false, "Invalid size");
        return false;
    }
    MipmapInfo level;
    // The level struct has a non-const pointer, but the pixels are only read. Null data is caught
    // by the level check in initWithMipmaps.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    // The level length is an int, so longer input is capped at its maximum instead of wrapping to
    // a negative value.
    level.len = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
    return initWithMipmaps(&level, 1, format, width, height, runtimeFormat);
}

bool UiTexture2D::initWithImage(e2d::Image* image) { return initWithImage(image, PixelFormat::AUTO); }

bool UiTexture2D::initWithImage(e2d::Image* image, PixelFormat format) {
    (void)format;  // the image's own format is used
    if (!image || image->getWidth() == 0) {
        e2d::log("UiTexture2D: cannot create a texture from a missing image");
        return false;
    }
    // A volume reports success although it leaves the object with no runtime texture, so
    // getRuntimeTexture can be null after a true result.
    if (image->getDepth() > 0)
        return initWithData3D(image->getData(), image->getDataLen(), image->getWidth(), image->getHeight(),
                              image->getDepth());
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return initWithData(image->getData(), image->getDataLen(), image->getRenderFormat(), image->getWidth(),
                        image->getHeight(), e2d::Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
                        image->getRuntimeFormat());
}

bool UiTexture2D::initWithData3D(const void*, ssize_t, int width, int height, int depth) {
    _pixelsWide = width;
    _pixelsHigh = height;
    _depth = depth;
    return true;
}

bool UiTexture2D::updateWithData(const void* data, int x, int y, int width, int height) {
    // The cast gives null both when nothing is held and when a wrapped texture is not a Texture2D.
    auto* tex = dynamic_cast<rt::Texture2D*>(_runtimeTexture);
    if (!tex || !data) {
        e2d::log("UiTexture2D: nothing to update");
        return false;
    }
    // Subtracting the size from the texture's extent avoids the overflow that x + width could
    // have. In a 64 pixel wide texture, a region 16 wide may start at 48 at the latest.
    if (width < 1 || height < 1 || x < 0 || y < 0 || x > _pixelsWide - width || y > _pixelsHigh - height) {
        e2d::log("UiTexture2D: region %d,%d %d x %d is outside the %d x %d texture", x, y, width, height, _pixelsWide,
                 _pixelsHigh);
        return false;
    }
    // Both tests are needed because setInternal leaves _pixelFormat alone, so a wrapped texture's
    // real format may differ from it. Only pixels going into an RGBA32 texture are converted.
    if (uploadsAsRgba(_pixelFormat) && tex->GetTextureFormat() == rt::kTexFormatRGBA32) {
        std::vector<unsigned char> rgba;
        if (!appendAsRgba(static_cast<const unsigned char*>(data), static_cast<std::size_t>(width) * height, _pixelFormat,
                          &rgba))
            return false;
        return tex->UpdateImageRegion(x, y, width, height, rgba.data());
    }
    return tex->UpdateImageRegion(x, y, width, height, data);
}

void UiTexture2D::setInternal(rt::Texture* texture) {
    // Runs before the new texture is read, so `texture` must not be the one this object owns: that
    // one is deleted here.
    dropRuntimeTexture();
    _runtimeTexture = texture;
    // Whoever made `texture` must keep it alive while it is wrapped, as only the bare pointer is
    // stored.
    _ownsRuntimeTexture = false;
    _name = texture ? texture->GetTextureID().m_ID : 0;
    _pixelsWide = texture ? texture->GetWidth() : 0;
    _pixelsHigh = texture ? texture->GetHeight() : 0;
    _contentSize = e2d::Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    _maxS = _maxT = 1.0f;
}

void UiTexture2D::setAlphaTexture(UiTexture2D* alpha) {
    if (alpha == _alphaTexture) return;  // the reference it holds already is the one given
    // The new texture's reference is taken over without a retain, so the caller must not release
    // it afterwards.
    if (_ownsAlphaTexture && _alphaTexture) _alphaTexture->release();
    _alphaTexture = alpha;
    _ownsAlphaTexture = alpha != nullptr;
    _alphaKind = kAlphaSeparate;
}

void UiTexture2D::setCombineAlpha(bool combine) {
    _combineAlpha = combine;
    if (combine) _alphaKind = kAlphaCombined;
}

rt::Texture* UiTexture2D::getAlphaRuntimeTexture() const {
    return _alphaTexture ? _alphaTexture->getRuntimeTexture() : nullptr;
}

bool UiTexture2D::download(PixelBox& box) const {
    // Callers get no pixels: the box's data is set to null and the result is always false.
    box.setData(nullptr);
    return false;
}

void UiTexture2D::upload(const PixelBox&, const PixelBox&) {}

void UiTexture2D::setTexParameters(const TexParams& params) {
    // Each axis is judged by itself: a 256 x 300 texture may repeat across S but has to clamp
    // along T.
    E2D_ASSERT((isPowerOfTwo(_pixelsWide) || params.wrapS == kGLClampToEdge) &&
                   (isPowerOfTwo(_pixelsHigh) || params.wrapT == kGLClampToEdge),
               "GL_CLAMP_TO_EDGE should be used in NPOT dimensions");
}

std::string UiTexture2D::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "<UiTexture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return text;
}

const char* UiTexture2D::getStringForFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return "RGBA8888";
        case PixelFormat::RGB888: return "RGB888";
        case PixelFormat::RGB565: return "RGB565";
        case PixelFormat::A8: return "A8";
        case PixelFormat::I8: return "I8";
        case PixelFormat::AI88: return "AI88";
        case PixelFormat::RGBA4444: return "RGBA4444";
        case PixelFormat::RGB5A1: return "RGB5A1";
        case PixelFormat::PVRTC4: return "PVRTC4";
        case PixelFormat::PVRTC2: return "PVRTC2";
        // AUTO, the format of an object not yet initialised, ends up here as well.
        default:
            E2D_ASSERT(false, "unrecognized pixel format");
            e2d::log("stringForFormat: %ld, cannot give useful result", static_cast<long>(format));
            return "";
    }
}

unsigned UiTexture2D::getBitsPerPixelForFormat(PixelFormat format) {
    return static_cast<unsigned>(e2d::bitsPerPixelOf(format));
}
