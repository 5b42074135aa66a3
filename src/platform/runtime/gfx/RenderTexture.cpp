/*
 * Keeps a render texture's description on the CPU side until the device first binds it as a
 * target. Create and SetActive both bind it and set m_Created, and from then on SetWidth and
 * SetHeight refuse. Temporary textures cycle through one shared pool: GetTemporary hands out a
 * free match or adds an entry, ReleaseTemporary only marks the entry free, and
 * CleanupTemporaryPool deletes the free ones. The pool refers to textures by instance ID, and the
 * destructor removes a texture's own entry.
 */
#include "platform/runtime/gfx/RenderTexture.h"

#include <algorithm>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"

namespace rt {
namespace {

// The description a temporary texture was requested with, after scaling and rounding. GetTemporary
// compares these stored values, not the texture's current fields, so they have to be normalised
// the same way on both sides.
struct PoolEntry {
    int instanceID;
    int width, height, depthBits, colorFormat, readWrite, antiAliasing;
    bool inUse;
};

std::vector<PoolEntry>& pool() {
    static auto* p = new std::vector<PoolEntry>();  // outlives static teardown
    return *p;
}

bool validSize(int side) { return side >= 1 && side <= kMaxTextureSize; }

}  // namespace

RenderTexture::RenderTexture() : Texture(kClassRenderTexture) {}

// Runs before the Texture base destructor deletes the device texture, so the device is moved back
// to its own target first and does not keep a deleted texture bound.
RenderTexture::~RenderTexture() {
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderTarget() == GetTextureID()) device.SetRenderTarget(TextureID(), 0, 0, 0);
    std::vector<PoolEntry>& entries = pool();
    // A texture that was never pooled matches nothing here. For a pooled one this shifts the
    // vector's entries, so no loop over pool() may delete textures.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const PoolEntry& e) { return e.instanceID == GetInstanceID(); }),
                  entries.end());
}

bool RenderTexture::SetWidth(int width) {
    if (m_Created || !validSize(width)) {
        LogMessage(kLogError, "RenderTexture '%s': the width cannot become %d%s", GetName().c_str(), width,
                   m_Created ? " once the texture is made" : "");
        return false;
    }
    m_Width = width;
    return true;
}

bool RenderTexture::SetHeight(int height) {
    if (m_Created || !validSize(height)) {
        LogMessage(kLogError, "RenderTexture '%s': the height cannot become %d%s", GetName().c_str(), height,
                   m_Created ? " once the texture is made" : "");
        return false;
    }
    m_Height = height;
    return true;
}

DepthBufferFormat RenderTexture::DepthFormatForBits(int bits) {
    if (bits < 1) return kDepthFormatNone;
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format) { m_DepthFormat = format; }

int RenderTexture::GetDepthBits() const {
    switch (m_DepthFormat) {
        case kDepthFormat16: return 16;
        case kDepthFormat24: return 24;
        default: return 0;
    }
}

bool RenderTexture::IsPowerOfTwo() const {
    // A power of two has a single bit set, so clearing the lowest set bit leaves 0: 64 & 63 is 0,
    // but 96 & 95 is 64.
    const auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    return pow2(m_Width) && pow2(m_Height);
}

// Binding the texture as the target is what makes it on the device. The previous target is put
// back afterwards, so a caller in the middle of drawing keeps its own; a second call does nothing.
bool RenderTexture::Create() {
    if (m_Created) return true;
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceState previous = device.GetState();
    device.SetRenderTarget(GetTextureID(), m_Width, m_Height, GetDepthBits());
    device.SetRenderTarget(previous.renderTarget, previous.renderTargetWidth, previous.renderTargetHeight,
                           previous.renderTargetDepthBits);
    m_Created = true;
    ApplyParamsToDevice();
    return true;
}

void RenderTexture::SetActive(RenderTexture* texture) {
    GfxDevice& device = GetGfxDevice();
    if (!texture) {
        device.SetRenderTarget(TextureID(), 0, 0, 0);
        return;
    }
    // Set before the bind because this path makes the texture too, without going through Create.
    // Unlike Create, it leaves the texture bound.
    texture->m_Created = true;
    device.SetRenderTarget(texture->GetTextureID(), texture->m_Width, texture->m_Height, texture->GetDepthBits());
    texture->ApplyParamsToDevice();
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, int colorFormat, int readWrite,
                                           int antiAliasing, float sizeScale) {
    // The scaled size is truncated and kept at 1 or more: 5 at scale 0.5 gives 2, and 1 at scale
    // 0.5 gives 1. The unscaled size is checked as well, since a width of 0 would otherwise pass
    // as 1.
    const int w = std::max(1, static_cast<int>(static_cast<float>(width) * sizeScale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(height) * sizeScale));
    if (!validSize(width) || !validSize(height) || !validSize(w) || !validSize(h)) {
        LogMessage(kLogError, "RenderTexture: no temporary texture of %d x %d (scale %g)", width, height, sizeScale);
        return nullptr;
    }
    const DepthBufferFormat depthFormat = DepthFormatForBits(depthBits);
    // Rounds the bits to what the depth format provides, so requests for 8 and 16 bits share an
    // entry, as do 24 and 32.
    const int bits = depthFormat == kDepthFormat16 ? 16 : depthFormat == kDepthFormat24 ? 24 : 0;
    const int samples = antiAliasing < 1 ? 1 : antiAliasing;
    for (PoolEntry& e : pool()) {
        if (e.inUse || e.width != w || e.height != h || e.depthBits != bits || e.colorFormat != colorFormat ||
            e.readWrite != readWrite || e.antiAliasing != samples)
            continue;
        // An entry whose ID no longer leads to a render texture is passed over and the search goes
        // on.
        if (auto* found = dynamic_cast<RenderTexture*>(Object::IDToPointer(e.instanceID))) {
            e.inUse = true;
            return found;
        }
    }
    auto* made = new RenderTexture();
    made->SetName("TempBuffer");
    made->SetHideFlags(61);
    made->m_Width = w;
    made->m_Height = h;
    made->m_DepthFormat = depthFormat;
    made->m_ColorFormat = colorFormat;
    made->m_AntiAliasing = samples;
    pool().push_back(PoolEntry{made->GetInstanceID(), w, h, bits, colorFormat, readWrite, samples, true});
    return made;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    for (PoolEntry& e : pool()) {
        if (e.instanceID == texture->GetInstanceID()) {
            e.inUse = false;
            return;
        }
    }
    LogMessage(kLogError, "RenderTexture '%s' was not made by GetTemporary and is not released",
               texture->GetName().c_str());
}

void RenderTexture::CleanupTemporaryPool() {
    // The IDs are copied out first because each delete erases an entry from the pool, which would
    // invalidate a loop running over it.
    std::vector<int> released;
    for (const PoolEntry& e : pool())
        if (!e.inUse) released.push_back(e.instanceID);
    for (int id : released) delete Object::IDToPointer(id);  // the destructor leaves the pool
}

int RenderTexture::GetTemporaryPoolSize() { return static_cast<int>(pool().size()); }

}  // namespace rt
