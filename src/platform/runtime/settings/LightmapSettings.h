#pragma once
// The scene's lightmap settings: the light probes, the lightmaps (each a pair of textures),
// the lightmaps mode and colour space, dual lightmaps in forward, and the system's shadow-mask
// switch with the two lightmap colour vectors handed to shaders.
//
// Stored form (version 2, the only one read), little endian: the light probes reference, the
// lightmap count and the pairs (16 bytes each), mode, colour space, the two bools followed by
// padding to four, then the two vectors: 56 + 16 x count bytes. Reading takes the whole form
// or nothing: a count the bytes cannot hold, bytes that end early or run on past the form
// leave the settings as they were (logged).
//
// The runtime rebuilds its table of lightmap textures after a load and whenever lightmaps
// are set, appended or cleared; the system's features hook the end of each rebuild and the
// start of a clear. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/RemapPPtrTransfer.h"
#include "platform/runtime/serialize/SerializeTraits.h"
#include "platform/runtime/serialize/TypeTree.h"

namespace rt {

ZV_PPTR_TYPE_NAME(LightProbes);

struct LightmapData {
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
};

template <>
struct SerializeTraits<LightmapData> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0;
    static constexpr int kByteSize = 16;
    static const char* TypeString() { return "LightmapData"; }
    template <class TransferFunction>
    static void TransferChildren(LightmapData& d, TransferFunction& t) {
        t.Transfer(d.m_Lightmap, "m_Lightmap");
        t.Transfer(d.m_IndirectLightmap, "m_IndirectLightmap");
    }
};

class LightmapSettings;
// Runs at the end of every rebuild / at the start of a clear; null removes it.
typedef void (*LightmapSettingsHook)(LightmapSettings& settings);
void SetLightmapRebuildHook(LightmapSettingsHook hook);
void SetLightmapClearHook(LightmapSettingsHook hook);

enum : int { kLightmapsModeSingle = 0, kLightmapsModeDual = 1, kLightmapsModeDirectional = 2 };
enum : int { kLightmapSettingsStoredSizeBase = 56, kLightmapDataStoredSize = 16 };

class LightmapSettings {
public:
    // Every field back to its default (no rebuild).
    void Reset() { *this = LightmapSettings(); }

    // The stored fields from `size` bytes; false (logged) and nothing changed for damaged
    // bytes (above). No rebuild: AwakeFromLoad does that.
    bool ReadFromBytes(const uint8_t* data, size_t size, const PPtrFileMapper* mapper = nullptr);
    std::vector<uint8_t> WriteToBytes(const PPtrFileMapper* mapper = nullptr);
    // Root "Base" of type "LightmapSettings".
    TypeTreeNode GenerateTypeTree();
    void RemapPPtrs(const RemapPPtrTransfer::RemapFunction& remap);
    // After a load: the rebuild.
    void AwakeFromLoad() { Rebuild(); }

    // The lightmaps, then a rebuild.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    void ClearLightmaps();
    // The table of lightmap textures from the lightmaps (a reference that does not resolve
    // gives no texture), then the system's end of the rebuild.
    void Rebuild();
    const std::vector<TextureID>& GetLightmapTextures() const { return m_LightmapTextures; }
    int GetRebuildCount() const { return m_RebuildCount; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode = kLightmapsModeDual;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
    bool m_UseShadowmask = false;
    Vector4f m_LightMapScale;
    Vector4f m_LightMapAdd;

private:
    std::vector<TextureID> m_LightmapTextures;  // two per lightmap: the lightmap, the indirect one
    int m_RebuildCount = 0;
};

LightmapSettings& GetLightmapSettings();

}  // namespace rt
