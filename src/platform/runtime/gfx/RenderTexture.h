#pragma once
// Render textures: textures that cameras and blits draw into. A render texture is described
// (size, depth buffer, colour format, sRGB, mips, anti-aliasing) and made on the device when
// it is first drawn into or created; its size is fixed from then on. The runtime keeps a pool
// of temporary render textures: a request takes a released one of the same description or
// makes a new one (the read-write mode is part of the description and kept as it is given).
// Main thread only.
#include <vector>

#include "platform/runtime/gfx/Texture.h"

namespace rt {

enum DepthBufferFormat : int {
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,  // with 8 bits of stencil
};

class RenderTexture : public Texture {
public:
    RenderTexture();
    ~RenderTexture() override;

    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    // Refused (false, logged) once the texture is made, and for sizes below 1 or above
    // kMaxTextureSize.
    bool SetWidth(int width);
    bool SetHeight(int height);

    // Depth-buffer bits asked for: below 1 none, 1 to 16 a 16-bit buffer, more a 24-bit one
    // with stencil.
    static DepthBufferFormat DepthFormatForBits(int bits);
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    void SetDepthFormat(DepthBufferFormat format);
    // 0, 16 or 24.
    int GetDepthBits() const;

    // The runtime's render-texture format number (0: 8-bit ARGB); the device draws RGBA8.
    int GetColorFormat() const { return m_ColorFormat; }
    void SetColorFormat(int format) { m_ColorFormat = format; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    void SetSRGBReadWrite(bool sRGB) { m_SRGB = sRGB; }
    bool IsPowerOfTwo() const;
    bool GetMipMap() const { return m_MipMap; }
    void SetMipMap(bool mipMap) { m_MipMap = mipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    // Sample counts below 1 count as 1.
    void SetAntiAliasing(int samples) { m_AntiAliasing = samples < 1 ? 1 : samples; }

    // Makes the texture on the device (it then keeps its size).
    bool Create();
    bool IsCreated() const { return m_Created; }
    // Its contents need not be kept (counted for tests).
    void DiscardContents() { ++m_Discards; }

    // Makes the texture the device's render target (made first when needed); null goes back
    // to the device's own target.
    static void SetActive(RenderTexture* texture);

    // A temporary texture of that description, width and height multiplied by `sizeScale`
    // and truncated (at least 1); a released one of the same description is taken again.
    // Null (logged) for a size outside 1 .. kMaxTextureSize.
    static RenderTexture* GetTemporary(int width, int height, int depthBits, int colorFormat, int readWrite,
                                       int antiAliasing, float sizeScale = 1.0f);
    // Back to the pool; a texture the pool did not hand out is refused (logged).
    static void ReleaseTemporary(RenderTexture* texture);
    // Destroys the released textures of the pool.
    static void CleanupTemporaryPool();
    // Textures of the pool, in use or released.
    static int GetTemporaryPoolSize();

protected:
    // Render targets are made on demand on whatever device is installed.
    void UploadToDevice() override {}

private:
    int m_Width = 256;
    int m_Height = 256;
    DepthBufferFormat m_DepthFormat = kDepthFormat24;
    int m_ColorFormat = 0;
    bool m_SRGB = false;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    int m_AntiAliasing = 1;
    bool m_Created = false;
    int m_Discards = 0;
};

}  // namespace rt
