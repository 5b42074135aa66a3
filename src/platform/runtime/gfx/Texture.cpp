/*
 * Gives each texture a device number and a place in a set of live textures, so that all of them
 * can be sent to the device again. A Texture2D keeps its pixels in a CPU image: InitTexture sizes
 * it, SetImageData or the raw data fills it, and Apply sends it. After Apply, region and pixel
 * writes change both the image and the device copy. Reads come from the image, not from the
 * device.
 */
#include "platform/runtime/gfx/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"

namespace rt {
namespace {

// Holds plain pointers without owning them; the Texture constructor and destructor keep it in step
// with the objects that exist.
std::unordered_set<Texture*>& LiveTextures() {
    static auto* s = new std::unordered_set<Texture*>();  // outlives static teardown
    return *s;
}

uint32_t g_NextTextureID = 1;
int g_MasterTextureLimit = 0;
int g_TextureReloads = 0;
int g_AnisotropicFiltering = 1;

// Clamps to 0 .. 1 and rounds to nearest: 0.5 becomes 127.5 and then 128, and 1.7 becomes 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); }
float fromByte(unsigned v, unsigned max) { return static_cast<float>(v) / static_cast<float>(max); }
unsigned toBits(float v, unsigned max) {
    return static_cast<unsigned>(std::lround(std::min(1.0f, std::max(0.0f, v)) * static_cast<float>(max)));
}

// A coordinate inside 0 .. size - 1 as the wrap mode takes it.
int wrapCoordinate(int v, int size, TextureWrapMode wrap) {
    // The remainder of a negative number is negative or zero in C++, hence the added size: for
    // size 4, -1 gives -1, then 3, and 5 gives 1. With clamping the same inputs give 0 and 3.
    if (wrap == TextureWrapMode::Repeat) return ((v % size) + size) % size;
    return std::min(size - 1, std::max(0, v));
}

}  // namespace

Texture::Texture(int classID) : Object(classID), m_TexID(g_NextTextureID++) { LiveTextures().insert(this); }

Texture::~Texture() {
    LiveTextures().erase(this);
    GetGfxDevice().DeleteTexture(m_TexID);
}

void Texture::SetFilterMode(TextureFilterMode mode) {
    m_Filter = mode;
    ApplyParamsToDevice();
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    m_Wrap = mode;
    ApplyParamsToDevice();
}

// Sends filter and wrap together, so a change of either one passes on the current value of the
// other.
void Texture::ApplyParamsToDevice() const { GetGfxDevice().SetTextureParams(m_TexID, m_Filter, m_Wrap); }

Vector2f Texture::GetTexelSize() const {
    const int w = GetWidth(), h = GetHeight();
    return Vector2f(w > 0 ? 1.0f / static_cast<float>(w) : 0.0f, h > 0 ? 1.0f / static_cast<float>(h) : 0.0f);
}

uintptr_t Texture::GetNativeTexturePtr() const { return GetGfxDevice().GetNativeTexturePtr(m_TexID); }

// Goes through the virtual UploadToDevice, so each kind of texture decides what to send: a
// Texture2D not yet applied sends nothing, and render textures have an empty override. An override
// must not create or destroy textures, as that would change the set during the loop.
void Texture::UploadAllToDevice() {
    for (Texture* t : LiveTextures()) t->UploadToDevice();
}

int Texture::GetMasterTextureLimit() { return g_MasterTextureLimit; }

// Counts one reload per call, even when the limit is unchanged, and then uploads the live textures
// again.
void Texture::SetMasterTextureLimit(int limit) {
    g_MasterTextureLimit = limit;
    ++g_TextureReloads;
    UploadAllToDevice();
}

int Texture::GetTextureReloadCount() { return g_TextureReloads; }
int Texture::GetAnisotropicFiltering() { return g_AnisotropicFiltering; }
void Texture::SetAnisotropicFiltering(int mode) { g_AnisotropicFiltering = mode; }

Texture2D::Texture2D() : Texture(kClassTexture2D) {}

int Texture2D::FullMipCount(int width, int height) {
    int levels = 1;
    // The longer side decides, halved with truncation down to 1: 256 x 64 gives 9 levels, and 5 x
    // 3 gives 3 (5, 2, 1).
    for (int side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

// Checks everything before changing any field, so a refused call leaves the old image intact. On
// success the old pixels are replaced by zeros.
bool Texture2D::InitTexture(int width, int height, TextureFormat format, int mipCount) {
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize ||
        !IsValidTextureFormat(format) || mipCount < 1) {
        LogMessage(kLogError, "Texture2D: cannot make a %d x %d texture of format %d with %d levels", width, height,
                   format, mipCount);
        return false;
    }
    // Asking for too many levels is not an error; the count is cut to the full chain.
    mipCount = std::min(mipCount, FullMipCount(width, height));
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_MipCount = mipCount;
    m_Image.assign(TextureSizeWithMips(width, height, format, mipCount), 0);
    return true;
}

// Copies from the start of the image, mip levels included. Shorter data is accepted and leaves the
// remaining bytes as they were; the device sees nothing until the image is uploaded.
bool Texture2D::SetImageData(const void* data, size_t size) {
    if (size > m_Image.size() || (size && !data)) {
        LogMessage(kLogError, "Texture2D: %zu bytes given for an image of %zu", size, m_Image.size());
        return false;
    }
    if (size) std::memcpy(m_Image.data(), data, size);
    return true;
}

void Texture2D::Apply() {
    // Set before the upload, which returns early without it.
    m_Applied = true;
    UploadToDevice();
}

void Texture2D::UploadToDevice() {
    if (!m_Applied || m_Image.empty()) return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2D(GetTextureID(), m_Format, m_Image.data(), m_Image.size(), m_Width, m_Height, m_MipCount);
    ApplyParamsToDevice();
}

bool Texture2D::UpdateImageRegion(int x, int y, int width, int height, const void* data) {
    // Compressed formats store blocks of pixels, so the per-pixel offsets below would not apply to
    // them.
    if (IsCompressedTextureFormat(m_Format)) {
        LogMessage(kLogError, "Texture2D: regions of %s textures cannot be updated", TextureFormatName(m_Format));
        return false;
    }
    // Compares x with m_Width - width because x + width could overflow for large arguments.
    if (m_Image.empty() || !data || width < 1 || height < 1 || x < 0 || y < 0 || x > m_Width - width ||
        y > m_Height - height) {
        LogMessage(kLogError, "Texture2D: region %d,%d %d x %d does not fit a %d x %d %s texture", x, y, width, height,
                   m_Width, m_Height, TextureFormatName(m_Format));
        return false;
    }
    const size_t bpp = static_cast<size_t>(TextureBitsPerPixel(m_Format)) / 8;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    for (int row = 0; row < height; ++row) {
        // Rows in the image are m_Width pixels apart, while those in `data` are packed. In an
        // 8-wide RGBA32 texture, column 3 of row 3 starts at byte (3 * 8 + 3) * 4 = 108. Only the
        // first mip level is written.
        uint8_t* dst = m_Image.data() + (static_cast<size_t>(y + row) * m_Width + x) * bpp;
        std::memcpy(dst, src + row * rowBytes, rowBytes);
    }
    // Before the first Apply only the image changes, and Apply then sends it whole.
    if (m_Applied)
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), 0, x, y, width, height, m_Format, data,
                                              rowBytes * static_cast<size_t>(height));
    return true;
}

// Packs the colour into the texture's own byte layout and passes it on as a 1 x 1 region, so the
// bounds check and the device update are those of UpdateImageRegion. Coordinates outside the
// texture are wrapped or clamped first, not refused.
bool Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& c) {
    if (image != 0 || m_Image.empty() || IsCompressedTextureFormat(m_Format)) {
        LogMessage(kLogError, "Texture2D '%s': pixels of image %d of a %s texture cannot be written", GetName().c_str(),
                   image, TextureFormatName(m_Format));
        return false;
    }
    x = wrapCoordinate(x, m_Width, GetWrapMode());
    y = wrapCoordinate(y, m_Height, GetWrapMode());
    uint8_t px[4] = {0, 0, 0, 0};
    switch (m_Format) {
        case kTexFormatAlpha8: px[0] = toByte(c.a); break;
        case kTexFormatRGB24: px[0] = toByte(c.r); px[1] = toByte(c.g); px[2] = toByte(c.b); break;
        case kTexFormatRGBA32:
            px[0] = toByte(c.r); px[1] = toByte(c.g); px[2] = toByte(c.b); px[3] = toByte(c.a);
            break;
        case kTexFormatRGB565: {
            // Red takes the top 5 bits, green 6, blue the low 5, stored low byte first: pure red
            // is 0xF800, written as 00 F8. GetPixel has to unpack the same layout.
            const unsigned v = (toBits(c.r, 31) << 11) | (toBits(c.g, 63) << 5) | toBits(c.b, 31);
            px[0] = static_cast<uint8_t>(v & 0xFF);
            px[1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case kTexFormatRGBA4444: {
            const unsigned v = (toBits(c.r, 15) << 12) | (toBits(c.g, 15) << 8) | (toBits(c.b, 15) << 4) | toBits(c.a, 15);
            px[0] = static_cast<uint8_t>(v & 0xFF);
            px[1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        default: return false;
    }
    return UpdateImageRegion(x, y, 1, 1, px);
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const {
    if (image != 0 || m_Image.empty() || IsCompressedTextureFormat(m_Format)) {
        LogMessage(kLogError, "Texture2D '%s': pixels of image %d of a %s texture cannot be read", GetName().c_str(),
                   image, TextureFormatName(m_Format));
        return ColorRGBAf(0, 0, 0, 0);
    }
    x = wrapCoordinate(x, m_Width, GetWrapMode());
    y = wrapCoordinate(y, m_Height, GetWrapMode());
    const size_t bpp = static_cast<size_t>(TextureBitsPerPixel(m_Format)) / 8;
    const uint8_t* p = m_Image.data() + (static_cast<size_t>(y) * m_Width + x) * bpp;
    switch (m_Format) {
        // Only alpha is stored, so the colour reads as white.
        case kTexFormatAlpha8: return ColorRGBAf(1, 1, 1, fromByte(p[0], 255));
        case kTexFormatRGB24: return ColorRGBAf(fromByte(p[0], 255), fromByte(p[1], 255), fromByte(p[2], 255), 1);
        case kTexFormatRGBA32:
            return ColorRGBAf(fromByte(p[0], 255), fromByte(p[1], 255), fromByte(p[2], 255), fromByte(p[3], 255));
        case kTexFormatRGB565: {
            // Rebuilds the 16-bit value from its low and high bytes, then divides each field by
            // its own maximum, so 31 in red and 63 in green both read as 1.
            const unsigned v = p[0] | (p[1] << 8);
            return ColorRGBAf(fromByte(v >> 11, 31), fromByte((v >> 5) & 63, 63), fromByte(v & 31, 31), 1);
        }
        case kTexFormatRGBA4444: {
            const unsigned v = p[0] | (p[1] << 8);
            return ColorRGBAf(fromByte(v >> 12, 15), fromByte((v >> 8) & 15, 15), fromByte((v >> 4) & 15, 15),
                              fromByte(v & 15, 15));
        }
        default: return ColorRGBAf(0, 0, 0, 0);
    }
}

uintptr_t Texture2D::GetNativeTexturePtr() const {
    // A non-zero external handle takes the place of the device's own.
    return m_ExternalTexture ? m_ExternalTexture : Texture::GetNativeTexturePtr();
}

namespace {
Texture2D* makeBuiltin(const char* name, uint8_t fill) {
    auto* t = new Texture2D();
    t->SetName(name);
    t->SetHideFlags(13);
    t->SetPersistent(true);
    t->InitTexture(4, 4, kTexFormatRGBA32);
    // Fills every byte alike, alpha included, so white is opaque and black has alpha 0.
    std::memset(t->GetRawImageData(), fill, t->GetRawImageDataSize());
    t->Apply();
    return t;
}
}  // namespace

Texture2D* Texture2D::GetWhiteTexture() {
    // Made on the first call and shared by later ones, so callers must not delete it or change its
    // pixels.
    static Texture2D* white = makeBuiltin("White", 0xFF);
    return white;
}

Texture2D* Texture2D::GetBlackTexture() {
    static Texture2D* black = makeBuiltin("Black", 0x00);
    return black;
}

}  // namespace rt
