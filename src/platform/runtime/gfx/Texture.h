#pragma once
// Runtime textures. A texture holds a device number (TextureID) for its life; a Texture2D
// keeps its image bytes (every mip level, in its runtime format) and hands them to the
// installed device on Apply, and again whenever another device is installed.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/gfx/TextureFormat.h"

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

    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }

    // Hands every live texture that has been applied to the device now installed.
    static void UploadAllToDevice();

protected:
    explicit Texture(int classID);
    // Gives the device this texture's data and parameters.
    virtual void UploadToDevice() = 0;
    void ApplyParamsToDevice() const;

private:
    TextureID m_TexID;
    TextureFilterMode m_Filter = TextureFilterMode::Bilinear;
    TextureWrapMode m_Wrap = TextureWrapMode::Clamp;
    std::string m_Name;
};

class Texture2D : public Texture {
public:
    Texture2D();

    // Sizes the texture with zeroed image bytes for `mipCount` levels; false (and nothing
    // changed) for a size below 1, an unknown format or a mip count below 1.
    bool InitTexture(int width, int height, TextureFormat format, int mipCount = 1);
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

    // The runtime's built-in 4 x 4 white RGBA32 texture, made on first use and never freed.
    static Texture2D* GetWhiteTexture();

protected:
    void UploadToDevice() override;

private:
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = kTexFormatNone;
    int m_MipCount = 0;
    bool m_Applied = false;
    std::vector<uint8_t> m_Image;
};

}  // namespace rt
