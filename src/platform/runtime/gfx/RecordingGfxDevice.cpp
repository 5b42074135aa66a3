/*
 * Logs graphics calls and passes them on to an optional wrapped device. A typical override appends
 * an entry through Add, fills its fields, updates the state kept for the getters, and only then
 * forwards the original arguments. Queries are answered by the wrapped device, or by a fallback
 * when there is none, and leave no entry. ToString turns an entry into text by reading the same
 * slots the override filled, so the two must change together.
 */
#include "platform/runtime/gfx/RecordingGfxDevice.h"

#include <cstdarg>
#include <cstdio>

#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

namespace rt {
namespace {

// The enum's numeric value indexes the table, so the names must stay in enum order: 5 gives
// OneMinusDstColor. A value outside 0 to 9 gives "?" instead of reading past the table.
const char* FactorName(BlendFactor f) {
    static const char* const kNames[] = {"Zero",     "One",         "SrcColor", "OneMinusSrcColor",
                                         "DstColor", "OneMinusDstColor", "SrcAlpha", "OneMinusSrcAlpha",
                                         "DstAlpha", "OneMinusDstAlpha"};
    const int i = static_cast<int>(f);
    return i >= 0 && i < 10 ? kNames[i] : "?";
}

// Indexed by value like FactorName, with nine names: 4 gives LessEqual, and 9 or more gives "?".
const char* CompareName(CompareFunc f) {
    static const char* const kNames[] = {"Disabled", "Never",    "Less",         "Equal", "LessEqual",
                                         "Greater",  "NotEqual", "GreaterEqual", "Always"};
    const int i = static_cast<int>(f);
    return i >= 0 && i < 9 ? kNames[i] : "?";
}

const char* CullName(CullMode c) {
    switch (c) {
        case CullMode::Off: return "Off";
        case CullMode::Front: return "Front";
        default: return "Back";
    }
}

// The attribute has the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    // vsnprintf writes at most 255 characters and a terminator, so a longer line, for instance one
    // with a very long shader name, is cut rather than overrunning the buffer.
    std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

}  // namespace

// The switch has no default, which lets a compiler with switch warnings on point out a kind that
// was added without a name. The final return serves values outside the enum.
const char* GfxCallKindName(GfxCallKind kind) {
    switch (kind) {
        case GfxCallKind::SetBlendState: return "SetBlendState";
        case GfxCallKind::SetRasterState: return "SetRasterState";
        case GfxCallKind::SetDepthState: return "SetDepthState";
        case GfxCallKind::SetStencilState: return "SetStencilState";
        case GfxCallKind::SetWorldMatrix: return "SetWorldMatrix";
        case GfxCallKind::SetViewMatrix: return "SetViewMatrix";
        case GfxCallKind::SetProjectionMatrix: return "SetProjectionMatrix";
        case GfxCallKind::SetViewport: return "SetViewport";
        case GfxCallKind::SetScissorRect: return "SetScissorRect";
        case GfxCallKind::DisableScissor: return "DisableScissor";
        case GfxCallKind::SetOverlayDrawing: return "SetOverlayDrawing";
        case GfxCallKind::Clear: return "Clear";
        case GfxCallKind::UploadTexture2D: return "UploadTexture2D";
        case GfxCallKind::UploadTextureSubData2D: return "UploadTextureSubData2D";
        case GfxCallKind::SetTextureParams: return "SetTextureParams";
        case GfxCallKind::DeleteTexture: return "DeleteTexture";
        case GfxCallKind::SetShaderPass: return "SetShaderPass";
        case GfxCallKind::SetMaterialPropertyBlock: return "SetMaterialPropertyBlock";
        case GfxCallKind::DrawBuffers: return "DrawBuffers";
        case GfxCallKind::ReleaseMeshBuffers: return "ReleaseMeshBuffers";
        case GfxCallKind::SetRenderTarget: return "SetRenderTarget";
        case GfxCallKind::SetBuiltinVectorParam: return "SetBuiltinVectorParam";
        case GfxCallKind::SetBuiltinMatrixParam: return "SetBuiltinMatrixParam";
        case GfxCallKind::SetBuiltinTextureParam: return "SetBuiltinTextureParam";
    }
    return "?";
}

// Formats from the entry alone, except for the four state kinds, which read the state object
// through the recorded pointer. Those objects must therefore still exist when the text is made,
// not just when the call was logged.
std::string GfxCall::ToString() const {
    const char* n = GfxCallKindName(kind);
    switch (kind) {
        case GfxCallKind::SetBlendState: {
            // The cast is valid only because SetBlendState stores exactly this type in the untyped
            // pointer; the raster, depth and stencil cases depend on their setters in the same
            // way. A null state prints the values of a default-constructed description.
            const auto* s = static_cast<const DeviceBlendState*>(object);
            const GfxBlendDesc d = s ? s->desc : GfxBlendDesc();
            return Format("%s %s,%s ref=%g", n, FactorName(d.srcColor), FactorName(d.dstColor), value);
        }
        case GfxCallKind::SetRasterState: {
            const auto* s = static_cast<const DeviceRasterState*>(object);
            const GfxRasterDesc d = s ? s->desc : GfxRasterDesc();
            return Format("%s cull=%s bias=%d", n, CullName(d.cull), d.depthBias);
        }
        case GfxCallKind::SetDepthState: {
            const auto* s = static_cast<const DeviceDepthState*>(object);
            const GfxDepthDesc d = s ? s->desc : GfxDepthDesc();
            return Format("%s write=%d %s", n, d.write ? 1 : 0, CompareName(d.compare));
        }
        case GfxCallKind::SetStencilState: {
            const auto* s = static_cast<const DeviceStencilState*>(object);
            const GfxStencilDesc d = s ? s->desc : GfxStencilDesc();
            // The masks print as read/write, and of the comparisons only the front face's is
            // shown.
            return Format("%s ref=%d enabled=%d mask=%d/%d %s", n, ints[0], d.enabled ? 1 : 0, d.readMask, d.writeMask,
                          CompareName(d.front.compare));
        }
        case GfxCallKind::SetWorldMatrix:
        case GfxCallKind::SetViewMatrix:
        case GfxCallKind::SetProjectionMatrix:
            // Only identity is told apart; to check other matrices, read the entry's matrix field.
            return matrix.IsIdentity() ? Format("%s identity", n) : Format("%s", n);
        case GfxCallKind::SetViewport:
        case GfxCallKind::SetScissorRect:
            return Format("%s %d,%d,%d,%d", n, ints[0], ints[1], ints[2], ints[3]);
        case GfxCallKind::DisableScissor:
            return n;
        case GfxCallKind::SetOverlayDrawing:
            return Format("%s %d", n, ints[0]);
        case GfxCallKind::Clear:
            // Depth and stencil values are in the entry too, but the line leaves them out.
            return Format("%s flags=%d", n, ints[0]);
        case GfxCallKind::UploadTexture2D:
            return Format("%s id=%d %s %dx%d mips=%d size=%d", n, ints[0], TextureFormatName(TextureFormat(ints[1])),
                          ints[2], ints[3], ints[4], ints[5]);
        case GfxCallKind::UploadTextureSubData2D:
            // The mip level sits in the sixth slot and is not printed, so uploads to different
            // levels can give equal lines.
            return Format("%s id=%d %d,%d,%d,%d", n, ints[0], ints[1], ints[2], ints[3], ints[4]);
        case GfxCallKind::SetTextureParams:
            return Format("%s id=%d filter=%d wrap=%d", n, ints[0], ints[1], ints[2]);
        case GfxCallKind::DeleteTexture:
        case GfxCallKind::ReleaseMeshBuffers:
            return Format("%s id=%d", n, ints[0]);
        case GfxCallKind::SetShaderPass:
            return Format("%s %s pass=%d", n, name.c_str(), ints[0]);
        case GfxCallKind::SetMaterialPropertyBlock:
            // Tests the pointer without following it, so the block may be gone by now.
            return object ? Format("%s", n) : Format("%s none", n);
        case GfxCallKind::DrawBuffers:
            // The flags word was stored as a signed int; casting back to unsigned prints its
            // original value even with the top bit set, 2147483648 rather than a negative number.
            return Format("%s sub=%d first=%d count=%d flags=%u", n, ints[0], ints[1], ints[2],
                          static_cast<unsigned>(ints[3]));
        case GfxCallKind::SetRenderTarget:
            return Format("%s id=%d %dx%d depth=%d", n, ints[0], ints[1], ints[2], ints[3]);
        case GfxCallKind::SetBuiltinVectorParam:
            return Format("%s %s %g,%g,%g,%g", n, name.c_str(), vector.x, vector.y, vector.z, vector.w);
        case GfxCallKind::SetBuiltinMatrixParam:
            return matrix.IsIdentity() ? Format("%s %s identity", n, name.c_str()) : Format("%s %s", n, name.c_str());
        case GfxCallKind::SetBuiltinTextureParam:
            // Slot 0 holds the parameter's row, so the texture's number and size start at slot 1.
            return Format("%s %s id=%d %dx%d", n, name.c_str(), ints[1], ints[2], ints[3]);
    }
    return n;
}

// Starts from the default states so the state pointers are set even with nothing wrapped. With a
// wrapped device its current state is copied over them, so the getters report what is already in
// effect. The copy is made once: changes made directly on the wrapped device afterwards are not
// seen here.
RecordingGfxDevice::RecordingGfxDevice(GfxDevice* inner) : m_Inner(inner) {
    m_State.blend = DefaultBlendState();
    m_State.raster = DefaultRasterState();
    m_State.depth = DefaultDepthState();
    m_State.stencil = DefaultStencilState();
    if (inner) {
        m_RendererKind = inner->GetRendererKind();
        m_State = inner->GetState();
    }
}

// The reference points into the log and holds only until the next entry is added, because growth
// can move the entries. The overrides finish filling it before they forward the call.
GfxCall& RecordingGfxDevice::Add(GfxCallKind kind) {
    m_Calls.emplace_back();
    m_Calls.back().kind = kind;
    return m_Calls.back();
}

// Returns full copies in call order, which stay usable after ClearCalls; the pointers inside them
// still refer to the callers' objects.
std::vector<GfxCall> RecordingGfxDevice::CallsOf(GfxCallKind kind) const {
    std::vector<GfxCall> out;
    for (const GfxCall& c : m_Calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

int RecordingGfxDevice::CountOf(GfxCallKind kind) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise, so nothing is copied as it would be with
    // CallsOf.
    for (const GfxCall& c : m_Calls) n += c.kind == kind;
    return n;
}

// Text is made now, not at recording time, so the state objects named in the log must still be
// alive.
std::vector<std::string> RecordingGfxDevice::Lines() const {
    std::vector<std::string> out;
    out.reserve(m_Calls.size());
    for (const GfxCall& c : m_Calls) out.push_back(c.ToString());
    return out;
}

// Null is treated in two ways: the log and the wrapped device get the null as passed, while the
// kept state gets the default object so that its pointer is not null. The raster, depth and
// stencil setters follow the same pattern. The kept state holds the pointer, not a copy of the
// object.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef) {
    GfxCall& c = Add(GfxCallKind::SetBlendState);
    c.object = state;
    c.value = alphaRef;
    m_State.blend = state ? state : DefaultBlendState();
    m_State.alphaRef = alphaRef;
    if (m_Inner) m_Inner->SetBlendState(state, alphaRef);
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state) {
    Add(GfxCallKind::SetRasterState).object = state;
    m_State.raster = state ? state : DefaultRasterState();
    if (m_Inner) m_Inner->SetRasterState(state);
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state) {
    Add(GfxCallKind::SetDepthState).object = state;
    m_State.depth = state ? state : DefaultDepthState();
    if (m_Inner) m_Inner->SetDepthState(state);
}

// The reference value is kept apart from the state object, so one object can be set with different
// references and each entry shows its own.
void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef) {
    GfxCall& c = Add(GfxCallKind::SetStencilState);
    c.object = state;
    c.ints[0] = stencilRef;
    m_State.stencil = state ? state : DefaultStencilState();
    m_State.stencilRef = stencilRef;
    if (m_Inner) m_Inner->SetStencilState(state, stencilRef);
}

// The matrix is copied into the entry, so the log keeps the value even if the caller changes the
// matrix later.
void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& m) {
    Add(GfxCallKind::SetWorldMatrix).matrix = m;
    m_State.world = m;
    if (m_Inner) m_Inner->SetWorldMatrix(m);
}

void RecordingGfxDevice::SetSceneLights(const GfxSceneLights& lights) {
    m_State.lights = lights;
    if (m_Inner) m_Inner->SetSceneLights(lights);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& m) {
    Add(GfxCallKind::SetViewMatrix).matrix = m;
    m_State.view = m;
    if (m_Inner) m_Inner->SetViewMatrix(m);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& m) {
    Add(GfxCallKind::SetProjectionMatrix).matrix = m;
    m_State.projection = m;
    if (m_Inner) m_Inner->SetProjectionMatrix(m);
}

// Gives viewport and scissor entries one layout, which ToString prints with a shared case: x 10, y
// 20, width 300, height 200 becomes "10,20,300,200".
static void PutRect(GfxCall& c, const RectInt& r) {
    c.ints[0] = r.x;
    c.ints[1] = r.y;
    c.ints[2] = r.width;
    c.ints[3] = r.height;
}

void RecordingGfxDevice::SetViewport(const RectInt& rect) {
    PutRect(Add(GfxCallKind::SetViewport), rect);
    m_State.viewport = rect;
    if (m_Inner) m_Inner->SetViewport(rect);
}

// Setting a rectangle also turns scissoring on; there is no separate call to enable it.
void RecordingGfxDevice::SetScissorRect(const RectInt& rect) {
    PutRect(Add(GfxCallKind::SetScissorRect), rect);
    m_State.scissorEnabled = true;
    m_State.scissor = rect;
    if (m_Inner) m_Inner->SetScissorRect(rect);
}

void RecordingGfxDevice::DisableScissor() {
    Add(GfxCallKind::DisableScissor);
    // Only the flag changes. The last rectangle stays in the kept state, so readers must check the
    // flag before using it.
    m_State.scissorEnabled = false;
    if (m_Inner) m_Inner->DisableScissor();
}

// The log is not emptied here: entries pile up across frames until ClearCalls.
void RecordingGfxDevice::EndFrame() {
    if (m_Inner) m_Inner->EndFrame();
}

void RecordingGfxDevice::SetOverlayDrawing(bool on) {
    Add(GfxCallKind::SetOverlayDrawing).ints[0] = on ? 1 : 0;
    m_State.overlayDrawing = on;
    if (m_Inner) m_Inner->SetOverlayDrawing(on);
}

// Flags and stencil go into the integer slots and depth into the float that blend calls use for
// the alpha reference. The colour is forwarded but not logged, and the kept state is unaffected.
void RecordingGfxDevice::Clear(int clearFlags, const ColorRGBAf& color, float depth, int stencil) {
    GfxCall& c = Add(GfxCallKind::Clear);
    c.ints[0] = clearFlags;
    c.ints[1] = stencil;
    c.value = depth;
    if (m_Inner) m_Inner->Clear(clearFlags, color, depth, stencil);
}

// Logs the description of the upload, not its pixels; the data pointer goes only to the wrapped
// device.
void RecordingGfxDevice::UploadTexture2D(TextureID id, TextureFormat format, const void* data, size_t size, int width,
                                         int height, int mipCount) {
    GfxCall& c = Add(GfxCallKind::UploadTexture2D);
    c.ints[0] = static_cast<int>(id.m_ID);
    c.ints[1] = format;
    c.ints[2] = width;
    c.ints[3] = height;
    c.ints[4] = mipCount;
    c.ints[5] = static_cast<int>(size);
    if (m_Inner) m_Inner->UploadTexture2D(id, format, data, size, width, height, mipCount);
}

// The rectangle directly follows the id and the mip level comes last, unlike the parameter order.
// Format and byte size are not logged.
void RecordingGfxDevice::UploadTextureSubData2D(TextureID id, int mipLevel, int x, int y, int width, int height,
                                                TextureFormat format, const void* data, size_t size) {
    GfxCall& c = Add(GfxCallKind::UploadTextureSubData2D);
    c.ints[0] = static_cast<int>(id.m_ID);
    c.ints[1] = x;
    c.ints[2] = y;
    c.ints[3] = width;
    c.ints[4] = height;
    c.ints[5] = mipLevel;
    if (m_Inner) m_Inner->UploadTextureSubData2D(id, mipLevel, x, y, width, height, format, data, size);
}

void RecordingGfxDevice::SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap) {
    GfxCall& c = Add(GfxCallKind::SetTextureParams);
    c.ints[0] = static_cast<int>(id.m_ID);
    c.ints[1] = static_cast<int>(filter);
    c.ints[2] = static_cast<int>(wrap);
    if (m_Inner) m_Inner->SetTextureParams(id, filter, wrap);
}

void RecordingGfxDevice::DeleteTexture(TextureID id) {
    Add(GfxCallKind::DeleteTexture).ints[0] = static_cast<int>(id.m_ID);
    if (m_Inner) m_Inner->DeleteTexture(id);
}

bool RecordingGfxDevice::IsFormatSupported(TextureFormat format) const {
    // With nothing wrapped, the answer is only whether the value is a valid format at all.
    return m_Inner ? m_Inner->IsFormatSupported(format) : IsValidTextureFormat(format);
}

// The call is logged before its outcome is known, so a refused pass appears in the log as well.
// The name and the vector list are copied and outlive the shader and the material; floats,
// matrices and textures are not recorded.
bool RecordingGfxDevice::SetShaderPass(const Shader& shader, int pass, const MaterialPropertyBlock& materialValues) {
    GfxCall& c = Add(GfxCallKind::SetShaderPass);
    c.object = &shader;
    c.ints[0] = pass;
    c.name = shader.GetName();
    c.vectors = materialValues.GetVectors();
    if (m_Inner) return m_Inner->SetShaderPass(shader, pass, materialValues);
    // With nothing wrapped, success means the pass index exists: a shader with two passes accepts
    // 0 and 1 and refuses -1 and 2.
    return pass >= 0 && pass < shader.GetPassCount();
}

void RecordingGfxDevice::SetMaterialPropertyBlock(const MaterialPropertyBlock* block) {
    Add(GfxCallKind::SetMaterialPropertyBlock).object = block;
    if (m_Inner) m_Inner->SetMaterialPropertyBlock(block);
}

// Keeps the vertex pointer as the entry's object, without copying vertices or indices, so the
// geometry cannot be read back reliably once the mesh changes. Mesh id and channel mask fill the
// last two slots and are absent from the printed line.
void RecordingGfxDevice::DrawBuffers(const MeshBufferData& buffers, const DrawRange& range,
                                     const ChannelAssigns& channels, uint32_t flagsWord) {
    GfxCall& c = Add(GfxCallKind::DrawBuffers);
    c.object = buffers.vertices;
    c.ints[0] = range.subMesh;
    c.ints[1] = range.firstIndex;
    c.ints[2] = range.indexCount;
    c.ints[3] = static_cast<int>(flagsWord);
    c.ints[4] = static_cast<int>(buffers.meshID);
    c.ints[5] = static_cast<int>(channels.m_Channels);
    if (m_Inner) m_Inner->DrawBuffers(buffers, range, channels, flagsWord);
}

// Mesh's destructor calls this on the installed device, so destroying a mesh while this device is
// installed adds an entry.
void RecordingGfxDevice::ReleaseMeshBuffers(uint32_t meshID) {
    Add(GfxCallKind::ReleaseMeshBuffers).ints[0] = static_cast<int>(meshID);
    if (m_Inner) m_Inner->ReleaseMeshBuffers(meshID);
}

// Fails with nothing wrapped and leaves the caller's buffer untouched.
bool RecordingGfxDevice::ReadPixels(int x, int y, int width, int height, void* rgba) {
    return m_Inner ? m_Inner->ReadPixels(x, y, width, height, rgba) : false;
}

void RecordingGfxDevice::SetRenderTarget(TextureID colour, int width, int height, int depthBits) {
    GfxCall& c = Add(GfxCallKind::SetRenderTarget);
    c.ints[0] = static_cast<int>(colour.m_ID);
    c.ints[1] = width;
    c.ints[2] = height;
    c.ints[3] = depthBits;
    // The base version runs even when a device is wrapped, unlike in the built-in parameter
    // setters below, which choose one or the other.
    GfxDevice::SetRenderTarget(colour, width, height, depthBits);
    if (m_Inner) m_Inner->SetRenderTarget(colour, width, height, depthBits);
}

uintptr_t RecordingGfxDevice::GetNativeTexturePtr(TextureID id) const {
    return m_Inner ? m_Inner->GetNativeTexturePtr(id) : GfxDevice::GetNativeTexturePtr(id);
}

// The value goes either to the wrapped device or to the base class, not both, so with a device
// wrapped the base version does not run on this object. The explicit GfxDevice:: is needed: an
// unqualified call would come straight back to this override and recurse.
void RecordingGfxDevice::SetBuiltinVectorParam(int index, const Vector4f& value) {
    GfxCall& c = Add(GfxCallKind::SetBuiltinVectorParam);
    c.ints[0] = index;
    c.name = GetBuiltinVectorParamName(index);
    c.vector = value;
    if (m_Inner)
        m_Inner->SetBuiltinVectorParam(index, value);
    else
        GfxDevice::SetBuiltinVectorParam(index, value);
}

void RecordingGfxDevice::SetBuiltinMatrixParam(int index, const Matrix4x4f& value) {
    GfxCall& c = Add(GfxCallKind::SetBuiltinMatrixParam);
    c.ints[0] = index;
    // The row's name is stored beside its number so that a printed line can be read without the
    // parameter table.
    c.name = GetBuiltinMatrixParamName(index);
    c.matrix = value;
    if (m_Inner)
        m_Inner->SetBuiltinMatrixParam(index, value);
    else
        GfxDevice::SetBuiltinMatrixParam(index, value);
}

// The row takes slot 0 and moves the rest up by one: texture 7 at 256 by 128 is stored in slots 1
// to 3 and printed as "id=7 256x128".
void RecordingGfxDevice::SetBuiltinTextureParam(int index, TextureID texture, int width, int height) {
    GfxCall& c = Add(GfxCallKind::SetBuiltinTextureParam);
    c.ints[0] = index;
    c.ints[1] = static_cast<int>(texture.m_ID);
    c.ints[2] = width;
    c.ints[3] = height;
    c.name = GetBuiltinTextureParamName(index);
    if (m_Inner)
        m_Inner->SetBuiltinTextureParam(index, texture, width, height);
    else
        GfxDevice::SetBuiltinTextureParam(index, texture, width, height);
}

}  // namespace rt
