#pragma once
// Runtime textures. A texture holds a device number (TextureID) for its life; a Texture2D
// keeps its image bytes (every mip level, in its runtime format) and hands them to the
// installed device on Apply, and again whenever another device is installed. Scripts may
// read and write the pixels of a readable texture (the ones they make themselves); each
// write reaches the device at once. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/gfx/TextureFormat.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

enum : int { kClassTexture = 27, kClassTexture2D = 28, kClassRenderTexture = 84 };

class Texture : public Object {
public:
    ~Texture() override;

    TextureID GetTextureID() const { return m_TexID; }
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetDimension() const { return kTexDim2D; }

    TextureFilterMode GetFilterMode() const { return m_Filter; }
    TextureWrapMode GetWrapMode() const { return m_Wrap; }
    void SetFilterMode(TextureFilterMode mode);
    void SetWrapMode(TextureWrapMode mode);
    int GetAnisoLevel() const { return m_AnisoLevel; }
    void SetAnisoLevel(int level) { m_AnisoLevel = level; }
    float GetMipMapBias() const { return m_MipMapBias; }
    void SetMipMapBias(float bias) { m_MipMapBias = bias; }
    // (1 / width, 1 / height); 0 along an empty side.
    Vector2f GetTexelSize() const;
    // The device's own handle of the texture (the external one a texture was switched to).
    virtual uintptr_t GetNativeTexturePtr() const;

    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }

    // Hands every live texture that has been applied to the device now installed.
    static void UploadAllToDevice();

    // Mip levels left out of every texture (0: none). Setting it reloads every texture.
    static int GetMasterTextureLimit();
    static void SetMasterTextureLimit(int limit);
    // Reloads of every texture so far (tests).
    static int GetTextureReloadCount();
    // Anisotropic filtering of the whole runtime: 0 off, 1 per texture, 2 forced on.
    static int GetAnisotropicFiltering();
    static void SetAnisotropicFiltering(int mode);

protected:
    explicit Texture(int classID);
    // Gives the device this texture's data and parameters.
    virtual void UploadToDevice() = 0;
    void ApplyParamsToDevice() const;

private:
    TextureID m_TexID;
    TextureFilterMode m_Filter = TextureFilterMode::Bilinear;
    TextureWrapMode m_Wrap = TextureWrapMode::Clamp;
    int m_AnisoLevel = 1;
    float m_MipMapBias = 0.0f;
    std::string m_Name;
};

// The largest side a texture may have; bigger ones are refused rather than allocated.
enum : int { kMaxTextureSize = 8192 };

class Texture2D : public Texture {
public:
    Texture2D();

    // Sizes the texture with zeroed image bytes for `mipCount` levels; false (and nothing
    // changed) for a size below 1 or above kMaxTextureSize, an unknown format or a mip count
    // below 1 (a count above the full chain is cut to it).
    bool InitTexture(int width, int height, TextureFormat format, int mipCount = 1);
    // Levels of a full mip chain down to 1 x 1.
    static int FullMipCount(int width, int height);
    // Copies `size` bytes into the image from its start (the first level, or several); false
    // when more bytes are given than the image holds.
    bool SetImageData(const void* data, size_t size);
    // Uploads the image to the installed device.
    void Apply();
    // Writes a region of the first level, in the texture's format, into the image and the
    // device. Only uncompressed formats; false for a region outside the texture.
    bool UpdateImageRegion(int x, int y, int width, int height, const void* data);

    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    int GetMipCount() const { return m_MipCount; }
    uint8_t* GetRawImageData() { return m_Image.data(); }
    const uint8_t* GetRawImageData() const { return m_Image.data(); }
    size_t GetRawImageDataSize() const { return m_Image.size(); }
    // Bytes the image takes on the device (all levels).
    size_t GetRuntimeMemorySize() const { return m_Image.size(); }

    // Whether scripts may reach the pixels.
    bool IsReadable() const { return m_Readable; }
    void SetIsReadable(bool readable) { m_Readable = readable; }
    // Colour data in linear space (false: stored as sRGB).
    bool IsLinear() const { return m_Linear; }
    void SetLinear(bool linear) { m_Linear = linear; }
    // A pixel of level 0 of image `image` (only image 0 exists). Coordinates outside the
    // texture repeat for a repeating texture and are clamped to the edge otherwise. Only
    // uncompressed formats; others are refused (logged) and read as (0, 0, 0, 0).
    bool SetPixel(int image, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int image, int x, int y) const;

    // Switches the texture to a native texture made outside the runtime (0: back to its own).
    void UpdateExternalTexture(uintptr_t nativeTexture) { m_ExternalTexture = nativeTexture; }
    uintptr_t GetNativeTexturePtr() const override;

    // The runtime's built-in 4 x 4 white (1, 1, 1, 1) and black (0, 0, 0, 0) RGBA32 textures,
    // made on first use and never freed; not readable, so scripts cannot change them.
    static Texture2D* GetWhiteTexture();
    static Texture2D* GetBlackTexture();

protected:
    void UploadToDevice() override;

private:
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = kTexFormatNone;
    int m_MipCount = 0;
    bool m_Applied = false;
    bool m_Readable = false;
    bool m_Linear = false;
    uintptr_t m_ExternalTexture = 0;
    std::vector<uint8_t> m_Image;
};

}  // namespace rt
