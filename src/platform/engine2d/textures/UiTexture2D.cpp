#include "platform/engine2d/textures/UiTexture2D.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/runtime/gfx/Texture.h"

int64_t UiTexture2D::s_totalTextureMemory = 0;
int UiTexture2D::s_maxCacheMemory = 100;
int UiTexture2D::s_cacheMemoryTarget = 40;

UiTexture2D::UiTexture2D() = default;

UiTexture2D::~UiTexture2D() {
    dropRuntimeTexture();
    if (_ownsAlphaTexture && _alphaTexture) _alphaTexture->release();
}

int UiTexture2D::runtimeFormatOf(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBA8888: return rt::kTexFormatRGBA32;
        case PixelFormat::RGB888: return rt::kTexFormatRGB24;
        case PixelFormat::RGB565: return rt::kTexFormatRGB565;
        case PixelFormat::A8: return rt::kTexFormatAlpha8;
        case PixelFormat::RGBA4444: return rt::kTexFormatRGBA4444;
        case PixelFormat::PVRTC4: return rt::kTexFormatPVRTC4;
        case PixelFormat::PVRTC4A: return rt::kTexFormatPVRTC4A;
        case PixelFormat::PVRTC2: return rt::kTexFormatPVRTC2;
        case PixelFormat::PVRTC2A: return rt::kTexFormatPVRTC2A;
        case PixelFormat::ETC: return rt::kTexFormatETC1;
        case PixelFormat::ETC2_RGB: return rt::kTexFormatETC2RGB;
        case PixelFormat::ETC2_RGBA8: return rt::kTexFormatETC2RGBA8;
        case PixelFormat::ETC2_RGB_A1: return rt::kTexFormatETC2RGBA1;
        case PixelFormat::S3TC_DXT1: return rt::kTexFormatDXT1;
        case PixelFormat::S3TC_DXT3: return rt::kTexFormatDXT3;
        case PixelFormat::S3TC_DXT5: return rt::kTexFormatDXT5;
        default: return 0;
    }
}

void UiTexture2D::dropRuntimeTexture() {
    if (_runtimeTexture && _ownsRuntimeTexture) {
        s_totalTextureMemory -= _textureMemory;
        _textureMemory = 0;
        delete _runtimeTexture;
    }
    _runtimeTexture = nullptr;
}

bool UiTexture2D::initWithData(const void* data, int length, PixelFormat format, int width, int height,
                               const e2d::Size& contentSize, int runtimeFormat) {
    if (_runtimeTexture) {
        e2d::log("UiTexture2D: already holds a runtime texture");
        return false;
    }
    if (width < 1 || height < 1 || length < 1 || !data) {
        E2D_ASSERT(false, "Invalid size");
        return false;
    }
    if (runtimeFormat == 0) runtimeFormat = runtimeFormatOf(format);
    if (!rt::IsValidTextureFormat(runtimeFormat)) {
        e2d::log("UiTexture2D: pixel format %d has no runtime format", static_cast<int>(format));
        return false;
    }
    const auto rtFormat = static_cast<rt::TextureFormat>(runtimeFormat);
    const size_t need = rt::TextureImageSize(width, height, rtFormat);
    if (static_cast<size_t>(length) < need) {
        e2d::log("UiTexture2D: %d bytes given for a %d x %d image that needs %zu", length, width, height, need);
        return false;
    }
    auto* tex = new rt::Texture2D();
    tex->SetHideFlags(13);
    if (!tex->InitTexture(width, height, rtFormat) || !tex->SetImageData(data, need)) {
        delete tex;
        return false;
    }
    tex->Apply();
    _runtimeTexture = tex;
    _ownsRuntimeTexture = true;
    _pixelFormat = format;
    _pixelsWide = width;
    _pixelsHigh = height;
    _contentSize = contentSize;
    _hasMipmaps = false;
    _maxS = _maxT = 1.0f;
    _textureMemory = static_cast<int32_t>(tex->GetRuntimeMemorySize());
    s_totalTextureMemory += _textureMemory;
    return true;
}

void UiTexture2D::setInternal(rt::Texture* texture) {
    dropRuntimeTexture();
    _runtimeTexture = texture;
    _ownsRuntimeTexture = false;
    _pixelsWide = texture ? texture->GetWidth() : 0;
    _pixelsHigh = texture ? texture->GetHeight() : 0;
    _contentSize = e2d::Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
}

void UiTexture2D::setAlphaTexture(UiTexture2D* alpha) {
    if (alpha == _alphaTexture) return;  // the reference it holds already is the one given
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
