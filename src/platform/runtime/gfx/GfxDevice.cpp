/*
 * Keeps the process-wide side of the graphics device: which device is current, the shared
 * render-state objects, and the parts of the interface that are the same for every device. A null
 * installed pointer stands for the process's recording device, so callers get a usable device
 * before anything is installed. State objects are pooled per kind, outside any device, so
 * switching devices leaves their pointers valid. Built-in shader parameters likewise go to one
 * shared store, while the render target is noted in the device's own state.
 */
#include "platform/runtime/gfx/GfxDevice.h"

#include <deque>

#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

namespace rt {
namespace {

// States live in deques so their addresses never move; looked up by a linear walk (a
// program makes a few dozen at most).
template <typename State, typename Desc>
const State* FindOrAdd(std::deque<State>& states, const Desc& desc) {
    // Equal descriptions give back the same pointer, so two states from here can be compared by
    // address.
    for (const State& s : states)
        if (s.desc == desc) return &s;
    states.push_back(State{desc});
    return &states.back();
}

std::deque<DeviceBlendState>& BlendStates() {
    static auto* s = new std::deque<DeviceBlendState>();  // outlives static teardown
    return *s;
}
std::deque<DeviceRasterState>& RasterStates() {
    static auto* s = new std::deque<DeviceRasterState>();
    return *s;
}
std::deque<DeviceDepthState>& DepthStates() {
    static auto* s = new std::deque<DeviceDepthState>();
    return *s;
}
std::deque<DeviceStencilState>& StencilStates() {
    static auto* s = new std::deque<DeviceStencilState>();
    return *s;
}

GfxDevice* g_Installed = nullptr;

GfxDevice& ProcessDevice() {
    static auto* d = new RecordingGfxDevice(nullptr);
    return *d;
}

}  // namespace

GfxDevice::~GfxDevice() {
    // Uninstalling uploads the live textures to the recording device, so none is left pointing at
    // this one.
    if (g_Installed == this) SetGfxDevice(nullptr);
}

const DeviceBlendState* GfxDevice::CreateBlendState(const GfxBlendDesc& d) { return FindOrAdd(BlendStates(), d); }
const DeviceRasterState* GfxDevice::CreateRasterState(const GfxRasterDesc& d) { return FindOrAdd(RasterStates(), d); }
const DeviceDepthState* GfxDevice::CreateDepthState(const GfxDepthDesc& d) { return FindOrAdd(DepthStates(), d); }
const DeviceStencilState* GfxDevice::CreateStencilState(const GfxStencilDesc& d) {
    return FindOrAdd(StencilStates(), d);
}

const DeviceBlendState* GfxDevice::DefaultBlendState() { return CreateBlendState(GfxBlendDesc()); }
const DeviceRasterState* GfxDevice::DefaultRasterState() { return CreateRasterState(GfxRasterDesc()); }
const DeviceDepthState* GfxDevice::DefaultDepthState() { return CreateDepthState(GfxDepthDesc()); }
const DeviceStencilState* GfxDevice::DefaultStencilState() { return CreateStencilState(GfxStencilDesc()); }

// Goes through the virtual setters, so a derived device sees each change. Blend, raster and depth
// states and the render target stay as they were.
void GfxDevice::ResetCameraState(const RectInt& viewport) {
    DisableScissor();
    SetStencilState(DefaultStencilState(), 0);
    SetViewport(viewport);
    const Matrix4x4f identity;
    SetWorldMatrix(identity);
    SetViewMatrix(identity);
    SetProjectionMatrix(identity);
}

void GfxDevice::SetRenderTarget(TextureID colour, int width, int height, int depthBits) {
    m_State.renderTarget = colour;
    // Without a valid texture the sizes passed in are dropped: 640, 480, 24 is kept as 0, 0, 0.
    m_State.renderTargetWidth = colour.IsValid() ? width : 0;
    m_State.renderTargetHeight = colour.IsValid() ? height : 0;
    m_State.renderTargetDepthBits = colour.IsValid() ? depthBits : 0;
}

void GfxDevice::SetBuiltinVectorParam(int index, const Vector4f& value) {
    GetBuiltinShaderParamValues().SetVector(index, value);
}

void GfxDevice::SetBuiltinMatrixParam(int index, const Matrix4x4f& value) {
    GetBuiltinShaderParamValues().SetMatrix(index, value);
}

void GfxDevice::SetBuiltinTextureParam(int index, TextureID texture, int width, int height) {
    GetBuiltinShaderParamValues().SetTexture(index, texture, width, height);
}

GfxDevice& GetGfxDevice() { return g_Installed ? *g_Installed : ProcessDevice(); }

void SetGfxDevice(GfxDevice* device) {
    // Folded to null so that the recording device has one representation; installing it when
    // nothing is installed then returns below without uploading.
    if (device == &ProcessDevice()) device = nullptr;
    if (device == g_Installed) return;
    // Set before the upload, which is given no device and so depends on the current one.
    g_Installed = device;
    Texture::UploadAllToDevice();
}

}  // namespace rt
