/*
 * Spells out the byte order of two settings records by hand, separately from the transfer code
 * they are compared with. A test changes members and calls bytes(), which starts a fresh writer
 * each time, so it can be called again after further changes. The order of the calls inside
 * bytes() decides the layout, not the order of the members, so a new field needs both a member and
 * a call in the right place.
 */
#pragma once
// The stored render and lightmap settings (version 2) as their documented layouts give them,
// written field by field with TransferLayoutWriter, so tests and fuzz seeds can hold the
// settings' transfers against them. The structs start with the documented defaults.
//
//   zvtest::RenderSettingsLayout r;        // 356 bytes
//   r.fog = true;
//   EXPECT_EQ(r.bytes(), rt::GetRenderSettings().WriteToBytes());
//   zvtest::LightmapSettingsLayout l;      // 56 + 16 per lightmap
//   l.lightmaps.push_back({{5, 0}, {6, 0}});
#include <cstdint>
#include <vector>

#include "support/TransferLayoutWriter.h"

namespace zvtest {

// Has no default values, unlike Ref, so each member of this type below is given all four numbers.
struct Float4 {
    float x, y, z, w;
};
struct Ref {
    int32_t fileID = 0, pathID = 0;
};

// Both overloads return the writer, so a put can be followed by further writes or nested inside
// another put.
inline TransferLayoutWriter& put(TransferLayoutWriter& w, const Float4& v) { return w.f32(v.x).f32(v.y).f32(v.z).f32(v.w); }
inline TransferLayoutWriter& put(TransferLayoutWriter& w, const Ref& r) { return w.pptr(r.fileID, r.pathID); }

// Every field has a fixed size, so changing values never changes the length of the result.
struct RenderSettingsLayout {
    // The runtime's fields.
    bool fog = false;
    Float4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    int32_t fogMode = 3;
    float fogDensity = 0.01f, linearFogStart = 0.0f, linearFogEnd = 300.0f;
    Float4 ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    Ref skyboxMaterial;
    float haloStrength = 0.5f, flareStrength = 1.0f, flareFadeSpeed = 3.0f;
    Ref haloTexture, spotCookie;
    // The system's fields.
    int32_t fogType = 3;
    Float4 fogInfo{20.0f, 30.0f, -2.0f, 0.9f};
    Float4 heightFogInfo{2.0f, 0.5f, 0.005f, 200.0f};
    Float4 fogColor2{0.5f, 0.5f, 0.5f, 1.0f}, fogColor3{0.5f, 0.5f, 0.5f, 1.0f};
    Ref skyboxFBX;
    float skyboxScale = 1.0f;
    Ref skyDomeMaterial, cubeMap;
    Float4 envInfo{0.0f, 0.5f, 1.0f, 2.7f};
    bool atomsphere = true;
    float atomsphereScale = 1.0f, atomsphereQuality = 0.992f, atomsphereLighting = 1.0f;
    float mieScattering = 0.04f, mieStrength = 8.0f;
    float rayleighR = 0.0056076460f, rayleighG = 0.0094827544f, rayleighB = 0.0196634438f, rayleighStrength = 32.0f;
    bool sunLight = true;
    Float4 sunColor{3.33f, 2.0329502f, 0.11855237f, 1.0f};
    float sunDistance = 25.0f;
    Float4 zenithColor{0.0062380768f, 0.1647f, 0.55294102f, 1.0f};
    Float4 horizonColor{0.1137f, 0.5059f, 0.494f, 1.0f};
    float skyColorDelta = 0.4f, skyColorOffset = 1.0f;
    bool moonLight = false;
    Float4 moonColor{0.0f, 0.0f, 0.0f, 1.0f};
    float moonDistance = 11.704f;
    Float4 moonCorona{0.0f, 0.0f, 0.0f, 1.0f};
    float moonCoronaScale = 10.0f;
    float mapAndFogHeight = 0.0f, mapAndFogCoe = 0.0f;

    std::vector<uint8_t> bytes() const {
        TransferLayoutWriter w;
        // The flag is followed by padding to a four-byte boundary, so fogColor starts at byte 4.
        // The later flags that stand alone are padded the same way.
        w.boolean(fog).align();
        put(w, fogColor).i32(fogMode).f32(fogDensity).f32(linearFogStart).f32(linearFogEnd);
        put(w, ambientLight);
        put(w, skyboxMaterial).f32(haloStrength).f32(flareStrength).f32(flareFadeSpeed);
        // The inner put runs first, so haloTexture comes before spotCookie.
        put(put(w, haloTexture), spotCookie);
        // The system's fields start at byte 88: 4 for fog, 32 for the colour, mode and three
        // floats, 16 for the ambient light, 20 for the skybox group and 16 for the two references.
        w.i32(fogType);
        // Nested calls read from the inside out: fogInfo is written first and fogColor3 last, 64
        // bytes in all.
        put(put(put(put(w, fogInfo), heightFogInfo), fogColor2), fogColor3);
        put(w, skyboxFBX).f32(skyboxScale);
        put(put(w, skyDomeMaterial), cubeMap);
        put(w, envInfo).boolean(atomsphere).align();
        w.f32(atomsphereScale).f32(atomsphereQuality).f32(atomsphereLighting).f32(mieScattering).f32(mieStrength);
        w.f32(rayleighR).f32(rayleighG).f32(rayleighB).f32(rayleighStrength).boolean(sunLight).align();
        put(w, sunColor).f32(sunDistance);
        put(put(w, zenithColor), horizonColor).f32(skyColorDelta).f32(skyColorOffset).boolean(moonLight).align();
        put(w, moonColor).f32(moonDistance);
        put(w, moonCorona).f32(moonCoronaScale).f32(mapAndFogHeight).f32(mapAndFogCoe);
        return w.bytes();
    }
};

struct LightmapPair {
    Ref lightmap, indirect;
};

struct LightmapSettingsLayout {
    Ref lightProbes;
    std::vector<LightmapPair> lightmaps;
    int32_t lightmapsMode = 1, bakedColorSpace = 0;
    bool useDualLightmapsInForward = false, useShadowmask = false;
    Float4 lightMapScale{0, 0, 0, 0}, lightMapAdd{0, 0, 0, 0};
    // A count written instead of the number of pairs (a damaged file).
    bool countOverridden = false;
    // Used only while countOverridden is true, and may be any value, including a negative one.
    int32_t count = 0;

    std::vector<uint8_t> bytes() const {
        TransferLayoutWriter w;
        // An overridden count changes just this number; the loop below still writes every real
        // pair. With two pairs and count set to 5, the data claims five but holds two.
        put(w, lightProbes).i32(countOverridden ? count : static_cast<int32_t>(lightmaps.size()));
        for (const LightmapPair& p : lightmaps) put(put(w, p.lightmap), p.indirect);
        // The two flags share one padded group of four bytes, unlike the separately padded flags
        // in RenderSettingsLayout. This gives the fixed 56 bytes: 8 for lightProbes, 4 for the
        // count, 8 for the two integers, 4 here and 32 for the two vectors.
        w.i32(lightmapsMode).i32(bakedColorSpace).boolean(useDualLightmapsInForward).boolean(useShadowmask).align();
        put(put(w, lightMapScale), lightMapAdd);
        return w.bytes();
    }
};

}  // namespace zvtest
