/*
 * Moves the lightmap settings to and from bytes through one shared field visitor, and derives a
 * flat texture table from the lightmap list. ReadFromBytes and RemapPPtrs change only the
 * references, so Rebuild has to run after them for the table to match. The set, append and clear
 * calls rebuild by themselves. Two file-wide hooks let other code act during a clear and at the
 * end of a rebuild.
 */
#include "platform/runtime/settings/LightmapSettings.h"

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"
#include "platform/runtime/serialize/ProxyTransfer.h"
#include "platform/runtime/serialize/StreamedBinaryRead.h"
#include "platform/runtime/serialize/StreamedBinaryWrite.h"

namespace rt {

namespace {
LightmapSettingsHook s_rebuild = nullptr;
LightmapSettingsHook s_clear = nullptr;

TextureID textureOf(const PPtr<Texture2D>& ref) {
    const Texture2D* t = ref.Get();
    return t ? t->GetTextureID() : TextureID();
}
}  // namespace

void SetLightmapRebuildHook(LightmapSettingsHook hook) { s_rebuild = hook; }
void SetLightmapClearHook(LightmapSettingsHook hook) { s_clear = hook; }

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer) {
    // The order of these calls is the stored layout for reading and writing alike, so moving one
    // changes the format.
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");
    // With n lightmaps the two bools end at byte 22 + 16n, so 2 bytes of padding follow and the
    // vectors start at 24 + 16n.
    transfer.Align();
    transfer.Transfer(m_LightMapScale, "m_LightMapScale");
    transfer.Transfer(m_LightMapAdd, "m_LightMapAdd");
}

bool LightmapSettings::ReadFromBytes(const uint8_t* data, size_t size, const PPtrFileMapper* mapper) {
    // Reading into a copy leaves this object untouched on failure. Copying from *this also carries
    // the texture table and rebuild count, which are not stored, through the final assignment.
    LightmapSettings read = *this;
    StreamedBinaryRead transfer(data, size, mapper);
    read.Transfer(transfer);
    // The position check also refuses surplus bytes, which do not make the transfer itself fail.
    if (transfer.HasFailed() || transfer.GetPosition() != size) {
        LogMessage(kLogError, "LightmapSettings: the stored settings are damaged (%zu bytes); kept as they were", size);
        return false;
    }
    *this = read;
    return true;
}

std::vector<uint8_t> LightmapSettings::WriteToBytes(const PPtrFileMapper* mapper) {
    std::vector<uint8_t> bytes;
    StreamedBinaryWrite transfer(bytes, mapper);
    Transfer(transfer);
    return bytes;
}

TypeTreeNode LightmapSettings::GenerateTypeTree() {
    TypeTreeNode root;
    root.type = "LightmapSettings";
    root.name = "Base";
    ProxyTransfer transfer(root);
    Transfer(transfer);
    ProxyTransfer::SumSizes(root);
    return root;
}

void LightmapSettings::RemapPPtrs(const RemapPPtrTransfer::RemapFunction& remap) {
    RemapPPtrTransfer transfer(remap);
    Transfer(transfer);
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps) {
    m_Lightmaps = lightmaps;
    Rebuild();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps) {
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    Rebuild();
}

void LightmapSettings::ClearLightmaps() {
    m_Lightmaps.clear();
    // The hook sees an empty lightmap list but still the old texture table, which Rebuild empties
    // next.
    if (s_clear) s_clear(*this);
    Rebuild();
}

void LightmapSettings::Rebuild() {
    m_LightmapTextures.clear();
    for (const LightmapData& d : m_Lightmaps) {
        // Both entries are pushed even when a reference does not resolve, so lightmap i stays at
        // 2i and 2i + 1.
        m_LightmapTextures.push_back(textureOf(d.m_Lightmap));
        m_LightmapTextures.push_back(textureOf(d.m_IndirectLightmap));
    }
    // Counted before the hook runs, so the hook already sees the new count and the finished table.
    ++m_RebuildCount;
    if (s_rebuild) s_rebuild(*this);
}

LightmapSettings& GetLightmapSettings() {
    static LightmapSettings settings;
    return settings;
}

}  // namespace rt
