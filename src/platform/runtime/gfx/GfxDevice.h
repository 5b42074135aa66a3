#pragma once
// The runtime's graphics device: one interface, reached through GetGfxDevice(), behind which
// sit the recording device (a call log; also the device in use until another is installed)
// and the OpenGL ES device. Render states are made from descriptions by the Create calls and
// set by pointer; matrices, viewport, scissor and the overlay flag are plain setters; textures
// and mesh buffers are uploaded under the numbers their objects hold.
// Main thread only: every call, on every device.
#include <cstdint>

#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/gfx/TextureFormat.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

class Shader;
class MaterialPropertyBlock;

// The scene's lighting as the built-in lit shaders see it: the ambient colour and up to
// kMaxSceneLights lights, each a position (x, y, z, 1: a point light there) or a direction
// towards the light (x, y, z, 0: a directional light), and its colour times its intensity.
// Lights past `count` are black.
struct GfxSceneLights {
    static constexpr int kMaxSceneLights = 4;
    ColorRGBAf ambient = ColorRGBAf(0, 0, 0, 1);
    int count = 0;
    Vector4f position[kMaxSceneLights];
    ColorRGBAf color[kMaxSceneLights];
};

// What the device was last told; kept by every device for its getters.
struct GfxDeviceState {
    const DeviceBlendState* blend = nullptr;
    float alphaRef = 0.0f;
    const DeviceRasterState* raster = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int stencilRef = 0;
    Matrix4x4f world, view, projection;
    RectInt viewport;
    bool scissorEnabled = false;
    RectInt scissor;
    bool overlayDrawing = false;
    TextureID renderTarget;  // none: the device's own target
    int renderTargetWidth = 0, renderTargetHeight = 0, renderTargetDepthBits = 0;
    GfxSceneLights lights;
};

class GfxDevice {
public:
    GfxDevice() = default;
    // A device still installed when it is destroyed is uninstalled first.
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // The renderer kind this device reports. Kinds 1 and 2 are devices that measure viewport
    // rectangles from the top left of the target and whose scissor test cannot be trusted;
    // the 2D layer emulates scissoring with the viewport on them.
    int GetRendererKind() const { return m_RendererKind; }
    void SetRendererKind(int kind) { m_RendererKind = kind; }

    // State objects, one per distinct description for the whole process (any device).
    static const DeviceBlendState* CreateBlendState(const GfxBlendDesc& desc);
    static const DeviceRasterState* CreateRasterState(const GfxRasterDesc& desc);
    static const DeviceDepthState* CreateDepthState(const GfxDepthDesc& desc);
    static const DeviceStencilState* CreateStencilState(const GfxStencilDesc& desc);
    // The states a device starts with: blending off, back faces culled, depth written and
    // tested LessEqual, stencil off.
    static const DeviceBlendState* DefaultBlendState();
    static const DeviceRasterState* DefaultRasterState();
    static const DeviceDepthState* DefaultDepthState();
    static const DeviceStencilState* DefaultStencilState();

    // A null state pointer sets the default state of its kind. The alpha reference is kept
    // (OpenGL ES has no alpha test; shaders that need one read it themselves).
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;

    // Column-major matrices; draws use projection x view x world.
    virtual void SetWorldMatrix(const Matrix4x4f& m) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& m) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& m) = 0;

    // Rectangles in pixels of the render target, origin at its bottom left (viewports on
    // renderer kinds 1 and 2: at its top left).
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;  // also switches the scissor test on
    virtual void DisableScissor() = 0;

    // Raised while overlays (the 2D layer) are drawn.
    virtual void SetOverlayDrawing(bool on) = 0;

    virtual void Clear(int clearFlags, const ColorRGBAf& color, float depth, int stencil) = 0;

    // Texture data: `mipCount` levels one after the other in `data` (`size` bytes in all).
    virtual void UploadTexture2D(TextureID id, TextureFormat format, const void* data, size_t size, int width,
                                 int height, int mipCount) = 0;
    // A region of one level of an uploaded texture, in the texture's own format.
    virtual void UploadTextureSubData2D(TextureID id, int mipLevel, int x, int y, int width, int height,
                                        TextureFormat format, const void* data, size_t size) = 0;
    virtual void SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap) = 0;
    virtual void DeleteTexture(TextureID id) = 0;
    // Whether textures of the format can be uploaded as they are.
    virtual bool IsFormatSupported(TextureFormat format) const = 0;
    // Render targets of textures, and the render-texture formats by number (0 ARGB32,
    // 1 Depth, 2 ARGBHalf, 3 Shadowmap, 4 RGB565, 5 ARGB4444, 6 ARGB1555, 7 Default): every one
    // but Shadowmap on both devices (OpenGL ES 3 renders into all of them); false outside the table.
    virtual bool SupportsRenderTextures() const { return true; }
    virtual bool IsRenderTextureFormatSupported(int format) const {
        return format >= 0 && format <= 7 && format != 3;
    }
    // The device's own handle of a texture (a GL texture name); devices without handles give
    // the number itself.
    virtual uintptr_t GetNativeTexturePtr(TextureID id) const { return id.m_ID; }

    // Makes `pass` of `shader` current with the material's values; false when the pass cannot
    // be used (no such pass, a program that does not build). Texture properties left unset
    // sample the built-in white texture.
    virtual bool SetShaderPass(const Shader& shader, int pass, const MaterialPropertyBlock& materialValues) = 0;
    // Values that override the material's for the next draw only; null sets none.
    virtual void SetMaterialPropertyBlock(const MaterialPropertyBlock* block) = 0;
    // Triangles of `range` out of the mesh's buffers with the channels the pass reads.
    // `flagsWord` is the caller's buffer-draw flags; the OpenGL ES device needs none of them.
    virtual void DrawBuffers(const MeshBufferData& buffers, const DrawRange& range, const ChannelAssigns& channels,
                             uint32_t flagsWord) = 0;
    // Forgets what the device keeps of a mesh's buffers (the mesh is going away).
    virtual void ReleaseMeshBuffers(uint32_t meshID) = 0;

    // Copies `width` x `height` RGBA8 pixels of the render target, bottom row first; false on
    // a device that has no pixels.
    virtual bool ReadPixels(int x, int y, int width, int height, void* rgba) = 0;

    // The frame's drawing is all issued (where a real device presents it). A device that
    // queues its work waits here as a buffer swap would, so the game runs at the rate frames
    // are drawn and the queued frames do not pile up; the others do nothing.
    virtual void EndFrame() {}

    // Render targets. Draws, clears, viewports and read-backs go to the device's own target
    // until a render texture's target is made current: `colour` is the texture number its
    // colour (RGBA8) is sampled under afterwards; `depthBits` 0 gives it no depth buffer, 16
    // a 16-bit one, 24 a 24-bit one with 8 bits of stencil. TextureID() goes back to the
    // device's own target. A target lives until its texture number is deleted; asked again
    // with another size or depth it is made anew.
    virtual void SetRenderTarget(TextureID colour, int width, int height, int depthBits);
    TextureID GetRenderTarget() const { return m_State.renderTarget; }

    // What each camera's render starts from: scissor off, stencil off, the camera's
    // viewport, identity world, view and projection matrices.
    void ResetCameraState(const RectInt& viewport);

    // The built-in shader parameters (shaders/BuiltinShaderParams.h): a row's value for every
    // program uniform of its name from the next draw on. The values are the process's, so a
    // device installed later sees them too; rows outside the tables are ignored.
    virtual void SetBuiltinVectorParam(int index, const Vector4f& value);
    virtual void SetBuiltinMatrixParam(int index, const Matrix4x4f& value);
    // Also the row's texel size from `width` and `height`.
    virtual void SetBuiltinTextureParam(int index, TextureID texture, int width, int height);

    // Whether the device can collect the camera's shadows in screen space (the cascaded
    // shadow set-up needs it); off unless a test or the player says otherwise.
    bool SupportsScreenSpaceShadows() const { return m_ScreenSpaceShadows; }
    void SetSupportsScreenSpaceShadows(bool supported) { m_ScreenSpaceShadows = supported; }

    // The lighting the next draws are lit with (the render sets it once a frame).
    virtual void SetSceneLights(const GfxSceneLights& lights) { m_State.lights = lights; }
    const GfxSceneLights& GetSceneLights() const { return m_State.lights; }

    const GfxDeviceState& GetState() const { return m_State; }
    const Matrix4x4f& GetWorldMatrix() const { return m_State.world; }
    const Matrix4x4f& GetViewMatrix() const { return m_State.view; }
    const Matrix4x4f& GetProjectionMatrix() const { return m_State.projection; }
    const RectInt& GetViewport() const { return m_State.viewport; }
    bool IsOverlayDrawing() const { return m_State.overlayDrawing; }

protected:
    GfxDeviceState m_State;
    int m_RendererKind = 0;
    bool m_ScreenSpaceShadows = false;
};

// The installed device; the process's recording device (with nothing behind it) until one is
// installed.
GfxDevice& GetGfxDevice();
// Installs a device the caller keeps alive; null goes back to the process's recording device.
// Every live texture is uploaded again to the new device.
void SetGfxDevice(GfxDevice* device);

}  // namespace rt
