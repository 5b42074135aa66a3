/*
 * Draws full-screen blits by borrowing the device: its state is copied, replaced with a flat 0 to
 * 1 projection without culling, depth or blending, and put back after the material's passes have
 * drawn the quad. The short Blit forwards to the long one with a shared copy material. The blit
 * log and the shader and channels last set for immediate drawing are process-wide statics without
 * locking.
 */
#include "platform/runtime/gfx/Graphics.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/BuiltinMeshes.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/ScreenManager.h"

namespace rt {
namespace {

// Grows by one entry per blit that has a material, until ClearBlitRecords empties it.
std::vector<BlitRecord> s_blits;
// An instance id rather than a pointer, so a shader destroyed meanwhile is not left dangling here.
int s_scriptingShader = 0;
ChannelAssigns s_scriptingChannels;
bool s_hasScriptingChannels = false;

// Built on the first call and shared from then on. Should Shader::Find return null, CreateMaterial
// falls back to the default shader.
Material* blitCopyMaterial() {
    static Material* m = [] {
        Material* made = Material::CreateMaterial(Shader::Find("Hidden/BlitCopy"), 61);
        made->SetPersistent(true);
        return made;
    }();
    return m;
}

int idOf(const Object* o) { return o ? o->GetInstanceID() : 0; }

}  // namespace

void Blit(Texture* source, RenderTexture* dest) { Blit(source, dest, blitCopyMaterial(), -1, true); }

void Blit(Texture* source, RenderTexture* dest, Material* material, int pass, bool bindSource) {
    if (!material) return;
    // Recorded before the pass check, so a blit refused for its pass number is still listed.
    s_blits.push_back(BlitRecord{idOf(source), idOf(dest), idOf(material), pass, bindSource});
    // With three passes, -1 to 2 are accepted. Returning here leaves the material's texture and
    // the device untouched.
    if (pass < -1 || pass >= material->GetPassCount()) {
        LogMessage(kLogError, "Invalid pass number for Graphics.Blit");
        return;
    }
    static const int mainTex = PropertyToID("_MainTex");
    // The source stays bound in the material after the blit.
    if (bindSource) material->SetTexture(mainTex, source);

    GfxDevice& device = GetGfxDevice();
    // Must be a copy taken before the first device change below, since the end of the function
    // restores from it.
    const GfxDeviceState saved = device.GetState();
    int width = 0, height = 0;
    if (dest) {
        RenderTexture::SetActive(dest);
        width = dest->GetWidth();
        height = dest->GetHeight();
    } else {
        device.SetRenderTarget(TextureID(), 0, 0, 0);
        width = GetScreenManager().GetWidth();
        height = GetScreenManager().GetHeight();
    }
    device.SetViewport(RectInt(0, 0, width, height));
    device.DisableScissor();
    GfxDepthDesc noDepth;
    noDepth.write = false;
    noDepth.compare = CompareFunc::Disabled;
    GfxRasterDesc noCull;
    noCull.cull = CullMode::Off;
    device.SetDepthState(GfxDevice::CreateDepthState(noDepth));
    device.SetRasterState(GfxDevice::CreateRasterState(noCull));
    device.SetBlendState(nullptr, 0.0f);
    Matrix4x4f ortho;
    // With identity world and view matrices, x and y from 0 to 1 span the whole viewport.
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetWorldMatrix(Matrix4x4f());
    device.SetViewMatrix(Matrix4x4f());
    device.SetProjectionMatrix(ortho);

    const Mesh* quad = GetFullScreenQuadMesh();
    // For a material of three passes, -1 gives 0 to 2, while pass 1 gives 1 to 1. A material
    // without passes gives last = -1, so the loop does not run.
    const int first = pass < 0 ? 0 : pass, last = pass < 0 ? material->GetPassCount() - 1 : pass;
    // A pass that cannot be set is skipped and the later ones still draw.
    for (int p = first; p <= last; ++p)
        if (const ChannelAssigns* channels = material->SetPass(p)) quad->DrawSubMesh(0, *channels, 0);

    device.SetRenderTarget(saved.renderTarget, saved.renderTargetWidth, saved.renderTargetHeight,
                           saved.renderTargetDepthBits);
    device.SetViewport(saved.viewport);
    // The scissor was switched off above, so it needs restoring only if it was on.
    if (saved.scissorEnabled) device.SetScissorRect(saved.scissor);
    device.SetDepthState(saved.depth);
    device.SetRasterState(saved.raster);
    device.SetBlendState(saved.blend, saved.alphaRef);
    device.SetWorldMatrix(saved.world);
    device.SetViewMatrix(saved.view);
    device.SetProjectionMatrix(saved.projection);
}

// Refers to the live list: copy it to keep records across a later Blit or clear.
const std::vector<BlitRecord>& GetBlitRecords() { return s_blits; }
void ClearBlitRecords() { s_blits.clear(); }

void SetScriptingShader(Shader* shader) { s_scriptingShader = idOf(shader); }
// The cast gives null when the id no longer resolves to a shader.
Shader* GetScriptingShader() { return dynamic_cast<Shader*>(Object::IDToPointer(s_scriptingShader)); }
void SetScriptingChannels(const ChannelAssigns* channels) {
    s_hasScriptingChannels = channels != nullptr;
    s_scriptingChannels = channels ? *channels : ChannelAssigns();
}
// Points at the static copy, whose contents the next SetScriptingChannels replaces.
const ChannelAssigns* GetScriptingChannels() { return s_hasScriptingChannels ? &s_scriptingChannels : nullptr; }

}  // namespace rt
