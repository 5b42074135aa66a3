#pragma once
// The recording device: every call into it becomes one entry of a log that tests read, and
// is then handed to the device it wraps (when it wraps one). With nothing behind it, it is the
// runtime's null device: it keeps the state its getters report and draws nothing.
#include <string>
#include <vector>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"

namespace rt {

enum class GfxCallKind : int {
    SetBlendState,
    SetRasterState,
    SetDepthState,
    SetStencilState,
    SetWorldMatrix,
    SetViewMatrix,
    SetProjectionMatrix,
    SetViewport,
    SetScissorRect,
    DisableScissor,
    SetOverlayDrawing,
    Clear,
    UploadTexture2D,
    UploadTextureSubData2D,
    SetTextureParams,
    DeleteTexture,
    SetShaderPass,
    SetMaterialPropertyBlock,
    DrawBuffers,
    ReleaseMeshBuffers,
    SetRenderTarget,
    SetBuiltinVectorParam,
    SetBuiltinMatrixParam,
    SetBuiltinTextureParam,
};

const char* GfxCallKindName(GfxCallKind kind);

// One call. `object` is the state, shader or block pointer of the call; `ints` its integer
// arguments in order (a rectangle's x, y, width, height; an upload's id, format, width,
// height, mips, size; a draw's sub-mesh, first index, index count, flags word); `value` its
// float (alpha reference); `name` the shader's name of a pass. A built-in parameter's call
// has its row in ints[0] (a texture's number, width and height behind), the row's name in
// `name` and a vector's value in `vector`. A pass's call keeps the material's vectors and
// colours as they were handed over, in `vectors`.
struct GfxCall {
    GfxCallKind kind;
    const void* object = nullptr;
    int ints[6] = {0, 0, 0, 0, 0, 0};
    float value = 0.0f;
    Matrix4x4f matrix;
    std::string name;
    Vector4f vector;
    std::vector<MaterialPropertyBlock::VectorProp> vectors;

    // A readable line: the call's name and its arguments ("DrawBuffers sub=0 first=0 count=6
    // flags=65536").
    std::string ToString() const;
};

class RecordingGfxDevice : public GfxDevice {
public:
    // `inner` may be null; it is not owned and must outlive this device.
    explicit RecordingGfxDevice(GfxDevice* inner);

    const std::vector<GfxCall>& Calls() const { return m_Calls; }
    std::vector<GfxCall> CallsOf(GfxCallKind kind) const;
    int CountOf(GfxCallKind kind) const;
    // Every call as ToString() lines, optionally only those of one kind.
    std::vector<std::string> Lines() const;
    void ClearCalls() { m_Calls.clear(); }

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
    // Not a call of the log: kept, and handed to the device behind.
    void SetSceneLights(const GfxSceneLights& lights) override;
    void Clear(int clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void UploadTexture2D(TextureID id, TextureFormat format, const void* data, size_t size, int width, int height,
                         int mipCount) override;
    void UploadTextureSubData2D(TextureID id, int mipLevel, int x, int y, int width, int height, TextureFormat format,
                                const void* data, size_t size) override;
    void SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap) override;
    void DeleteTexture(TextureID id) override;
    // Without an inner device every format is accepted.
    bool IsFormatSupported(TextureFormat format) const override;
    bool SetShaderPass(const Shader& shader, int pass, const MaterialPropertyBlock& materialValues) override;
    void SetMaterialPropertyBlock(const MaterialPropertyBlock* block) override;
    void DrawBuffers(const MeshBufferData& buffers, const DrawRange& range, const ChannelAssigns& channels,
                     uint32_t flagsWord) override;
    void ReleaseMeshBuffers(uint32_t meshID) override;
    bool ReadPixels(int x, int y, int width, int height, void* rgba) override;
    // Not a call of the log: handed to the inner device only.
    void EndFrame() override;
    // ints: texture number, width, height, depth bits.
    void SetRenderTarget(TextureID colour, int width, int height, int depthBits) override;
    uintptr_t GetNativeTexturePtr(TextureID id) const override;
    void SetBuiltinVectorParam(int index, const Vector4f& value) override;
    void SetBuiltinMatrixParam(int index, const Matrix4x4f& value) override;
    void SetBuiltinTextureParam(int index, TextureID texture, int width, int height) override;

private:
    GfxCall& Add(GfxCallKind kind);

    GfxDevice* m_Inner;
    std::vector<GfxCall> m_Calls;
};

}  // namespace rt
