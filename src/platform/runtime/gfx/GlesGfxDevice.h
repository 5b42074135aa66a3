#pragma once
// The OpenGL ES device: an EGL context (ES 3 where available, else ES 2) on Mesa's
// surfaceless platform, drawing into an offscreen framebuffer with RGBA8 colour and a
// 24-bit depth / 8-bit stencil buffer, whose pixels can be read back. No display is needed.
// The context is made current on the creating thread, which must make every call.
#include <memory>
#include <string>

#include "platform/runtime/gfx/GfxDevice.h"

namespace rt {

// Renderer kinds the devices report (GfxDevice::GetRendererKind).
enum : int { kRendererKindNull = 0, kRendererKindGLES2 = 3, kRendererKindGLES3 = 4 };

class GlesGfxDevice : public GfxDevice {
public:
    // A device with a width x height target; null, with the reason in `error`, when EGL or
    // OpenGL ES cannot be set up.
    static std::unique_ptr<GlesGfxDevice> Create(int width, int height, std::string* error);
    ~GlesGfxDevice() override;

    int GetTargetWidth() const;
    int GetTargetHeight() const;
    // GL_RENDERER of the context.
    const std::string& GetRendererName() const;
    // Programs compiled and linked from their texts so far (the program-binary cache's
    // loads are not among them).
    int GetSourceBuildCount() const;
    // Whether the driver can hand out program binaries (the cache is used only then; Mesa's
    // software renderer can while its shader disk cache is on).
    bool SupportsProgramBinaries() const;

    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetWorldMatrix(const Matrix4x4f& m) override;
    void SetViewMatrix(const Matrix4x4f& m) override;
    void SetProjectionMatrix(const Matrix4x4f& m) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    void SetOverlayDrawing(bool on) override;
    // Clears whatever the masks and the scissor say: the whole target.
    void Clear(int clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    // Formats the context cannot take are refused with a log line; the texture then draws
    // white.
    void UploadTexture2D(TextureID id, TextureFormat format, const void* data, size_t size, int width, int height,
                         int mipCount) override;
    void UploadTextureSubData2D(TextureID id, int mipLevel, int x, int y, int width, int height, TextureFormat format,
                                const void* data, size_t size) override;
    void SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap) override;
    void DeleteTexture(TextureID id) override;
    bool IsFormatSupported(TextureFormat format) const override;
    bool SetShaderPass(const Shader& shader, int pass, const MaterialPropertyBlock& materialValues) override;
    void SetMaterialPropertyBlock(const MaterialPropertyBlock* block) override;
    void DrawBuffers(const MeshBufferData& buffers, const DrawRange& range, const ChannelAssigns& channels,
                     uint32_t flagsWord) override;
    void ReleaseMeshBuffers(uint32_t meshID) override;
    // Reads the current target.
    bool ReadPixels(int x, int y, int width, int height, void* rgba) override;
    // At most two frames in flight: the one just ended and the one about to start. Each
    // frame's end puts a fence into the command stream and waits for the fence of the frame
    // before (without fences, OpenGL ES 2: for all its work).
    void EndFrame() override;
    // Render textures are framebuffers whose colour is a texture; a target that cannot be
    // made is logged and drawing goes to the device's own target.
    void SetRenderTarget(TextureID colour, int width, int height, int depthBits) override;
    uintptr_t GetNativeTexturePtr(TextureID id) const override;

    struct Impl;

private:
    GlesGfxDevice();
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace rt
