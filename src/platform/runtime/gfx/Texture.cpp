#include "platform/runtime/gfx/Texture.h"

#include <cstring>
#include <unordered_set>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"

namespace rt {
namespace {

std::unordered_set<Texture*>& LiveTextures() {
    static auto* s = new std::unordered_set<Texture*>();  // outlives static teardown
    return *s;
}

uint32_t g_NextTextureID = 1;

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

void Texture::ApplyParamsToDevice() const { GetGfxDevice().SetTextureParams(m_TexID, m_Filter, m_Wrap); }

void Texture::UploadAllToDevice() {
    for (Texture* t : LiveTextures()) t->UploadToDevice();
}

Texture2D::Texture2D() : Texture(kClassTexture2D) {}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int mipCount) {
    if (width < 1 || height < 1 || !IsValidTextureFormat(format) || mipCount < 1) {
        LogMessage(kLogError, "Texture2D: cannot make a %d x %d texture of format %d with %d levels", width, height,
                   format, mipCount);
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_MipCount = mipCount;
    m_Image.assign(TextureSizeWithMips(width, height, format, mipCount), 0);
    return true;
}

bool Texture2D::SetImageData(const void* data, size_t size) {
    if (size > m_Image.size() || (size && !data)) {
        LogMessage(kLogError, "Texture2D: %zu bytes given for an image of %zu", size, m_Image.size());
        return false;
    }
    if (size) std::memcpy(m_Image.data(), data, size);
    return true;
}

void Texture2D::Apply() {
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
    if (IsCompressedTextureFormat(m_Format)) {
        LogMessage(kLogError, "Texture2D: regions of %s textures cannot be updated", TextureFormatName(m_Format));
        return false;
    }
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
        uint8_t* dst = m_Image.data() + (static_cast<size_t>(y + row) * m_Width + x) * bpp;
        std::memcpy(dst, src + row * rowBytes, rowBytes);
    }
    if (m_Applied)
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), 0, x, y, width, height, m_Format, data,
                                              rowBytes * static_cast<size_t>(height));
    return true;
}

Texture2D* Texture2D::GetWhiteTexture() {
    static Texture2D* white = [] {
        auto* t = new Texture2D();
        t->SetName("White");
        t->SetHideFlags(13);
        t->SetPersistent(true);
        t->InitTexture(4, 4, kTexFormatRGBA32);
        std::memset(t->GetRawImageData(), 0xFF, t->GetRawImageDataSize());
        t->Apply();
        return t;
    }();
    return white;
}

}  // namespace rt
