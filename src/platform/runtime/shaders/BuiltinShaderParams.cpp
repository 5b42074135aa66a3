/*
 * Keeps the name tables of the built-in shader parameters and the one block of values behind them.
 * The row number ties them together: it indexes the name table, the value array and, for a
 * texture, its texel-size row among the vectors. A Find function turns a uniform's property id
 * into a row, which then reads or writes the block. SetupBuiltinShaderTextures fills the texture
 * rows, and has to be called again after a reset, which empties them.
 */
#include "platform/runtime/shaders/BuiltinShaderParams.h"

#include <cstring>
#include <unordered_map>

#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

namespace rt {
namespace {

// A name's position is its row and has to agree with the enum: "_Time" stands at 62,
// "white_TexelSize" at 84. A name put in the middle shifts all rows after it, so the enum's
// numbers must move with it. Rows 84 to 95 belong to the twelve texture rows; the two texel sizes
// after them have no texture row, so SetTexture does not write them.
const char* const kVectorNames[kShaderVecCount] = {
    "zorv_LightColor0", "zorv_LightColor1", "zorv_LightColor2", "zorv_LightColor3",
    "zorv_LightColor4", "zorv_LightColor5", "zorv_LightColor6", "zorv_LightColor7",
    "zorv_LightPosition0", "zorv_LightPosition1", "zorv_LightPosition2", "zorv_LightPosition3",
    "zorv_LightPosition4", "zorv_LightPosition5", "zorv_LightPosition6", "zorv_LightPosition7",
    "zorv_SpotDirection0", "zorv_SpotDirection1", "zorv_SpotDirection2", "zorv_SpotDirection3",
    "zorv_SpotDirection4", "zorv_SpotDirection5", "zorv_SpotDirection6", "zorv_SpotDirection7",
    "zorv_LightAtten0", "zorv_LightAtten1", "zorv_LightAtten2", "zorv_LightAtten3",
    "zorv_LightAtten4", "zorv_LightAtten5", "zorv_LightAtten6", "zorv_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange",
    "zorv_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "_LightShadowBias", "_LightSplitsNear",
    "_LightSplitsFar", "zorv_ShadowSplitSpheres0", "zorv_ShadowSplitSpheres1", "zorv_ShadowSplitSpheres2",
    "zorv_ShadowSplitSpheres3", "zorv_ShadowSplitSqRadii", "_ShadowFadeCenterAndType", "zorv_SHAr",
    "zorv_SHAg", "zorv_SHAb", "zorv_SHBr", "zorv_SHBg",
    "zorv_SHBb", "zorv_SHC", "_Time", "_SinTime",
    "_CosTime", "_PiTime", "zorv_DeltaTime", "AmbientColor",
    "SunColor", "SunDirection", "zorv_4LightAtten0", "zorv_LightmapST",
    "FogInfo", "HeightFogInfo", "zorv_FogParams", "zorv_FogColor",
    "_CameraInfo", "zorv_NPOTScale", "zorv_CameraWorldClipPlanes0", "zorv_CameraWorldClipPlanes1",
    "zorv_CameraWorldClipPlanes2", "zorv_CameraWorldClipPlanes3", "zorv_CameraWorldClipPlanes4",
    "zorv_CameraWorldClipPlanes5", "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize",
    "grey_TexelSize", "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize",
    "lightmap_TexelSize", "zorv_Lightmap_TexelSize", "zorv_LightmapInd_TexelSize",
    "zorv_LightmapThird_TexelSize", "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "LightMapScale",
    "LightMapAdd", "EnvInfo", "FogColor", "FogColor2",
    "FogColor3",
};

const char* const kMatrixNames[kShaderMatCount] = {"_World2Shadow", "_ShadowMatrix"};

// Row i pairs with vector row 84 + i by position, not by name, so a texture can't be moved here
// without moving its texel size too.
const char* const kTextureNames[kShaderTexCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "_ShadowMapTexture",
    "bump", "lightmap", "zorv_Lightmap", "zorv_LightmapInd", "zorv_LightmapThird",
};

// Property id -> row, for each table, made on first lookup.
struct Lookup {
    std::unordered_map<int, int> rows;
    Lookup(const char* const* names, int count) {
        for (int i = 0; i < count; ++i) rows.emplace(PropertyToID(names[i]), i);
    }
    int Find(int nameID) const {
        auto it = rows.find(nameID);
        return it == rows.end() ? -1 : it->second;
    }
};

// The empty string for a bad row spares callers a null check.
const char* nameOf(const char* const* names, int count, int index) {
    return index >= 0 && index < count ? names[index] : "";
}

// A built-in texture of w x h RGBA32 texels from a texel function; never freed.
template <class Fill>
Texture2D* makeTexture(const char* name, int w, int h, Fill fill) {
    auto* t = new Texture2D();
    t->SetName(name);
    t->SetHideFlags(13);
    t->SetPersistent(true);
    t->InitTexture(w, h, kTexFormatRGBA32);
    uint8_t* p = t->GetRawImageData();
    // The fill function gets the column only, so all rows of a texture are alike. The pointer
    // moves on by four bytes a texel, which takes the pixel data as tightly packed rows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) fill(x, p);
    t->Apply();
    return t;
}

Texture2D* solidTexture(const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return makeTexture(name, 4, 4, [=](int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    });
}

}  // namespace

static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kShaderVecCount, "104 vector rows");

const char* GetBuiltinVectorParamName(int index) { return nameOf(kVectorNames, kShaderVecCount, index); }
const char* GetBuiltinMatrixParamName(int index) { return nameOf(kMatrixNames, kShaderMatCount, index); }
const char* GetBuiltinTextureParamName(int index) { return nameOf(kTextureNames, kShaderTexCount, index); }

// The lookup is built on the first call and never freed, so it still works during static teardown.
// Each table has its own, so a row found here is good for the vector calls only: row 0 is a
// different parameter in each table.
int FindBuiltinVectorParam(int nameID) {
    static const Lookup* lookup = new Lookup(kVectorNames, kShaderVecCount);
    return lookup->Find(nameID);
}
int FindBuiltinMatrixParam(int nameID) {
    static const Lookup* lookup = new Lookup(kMatrixNames, kShaderMatCount);
    return lookup->Find(nameID);
}
int FindBuiltinTextureParam(int nameID) {
    static const Lookup* lookup = new Lookup(kTextureNames, kShaderTexCount);
    return lookup->Find(nameID);
}

BuiltinShaderParamValues::BuiltinShaderParamValues() = default;

// For a valid row the reference points into the block and shows later writes; copy the value to
// keep it.
const Vector4f& BuiltinShaderParamValues::GetVector(int index) const {
    static const Vector4f zero;
    return index >= 0 && index < kShaderVecCount ? m_Vectors[index] : zero;
}

const Matrix4x4f& BuiltinShaderParamValues::GetMatrix(int index) const {
    static const Matrix4x4f identity;
    return index >= 0 && index < kShaderMatCount ? m_Matrices[index] : identity;
}

TextureID BuiltinShaderParamValues::GetTexture(int index) const {
    return index >= 0 && index < kShaderTexCount ? m_Textures[index] : TextureID();
}

// Since bad rows are ignored, the -1 of a failed Find can be passed on unchecked.
void BuiltinShaderParamValues::SetVector(int index, const Vector4f& value) {
    if (index >= 0 && index < kShaderVecCount) m_Vectors[index] = value;
}

void BuiltinShaderParamValues::SetMatrix(int index, const Matrix4x4f& value) {
    if (index >= 0 && index < kShaderMatCount) m_Matrices[index] = value;
}

// The texel-size row keeps its old value here; use the overload with a size when the dimensions
// change.
void BuiltinShaderParamValues::SetTexture(int index, TextureID texture) {
    if (index >= 0 && index < kShaderTexCount) m_Textures[index] = texture;
}

// The 256 x 1 ramp in row 5, for example, writes (0.00390625, 1, 256, 1) to vector row 89. A width
// or height of zero gives 0 in place of a division by zero.
void BuiltinShaderParamValues::SetTexture(int index, TextureID texture, int width, int height) {
    if (index < 0 || index >= kShaderTexCount) return;
    m_Textures[index] = texture;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    m_Vectors[kShaderVecTexelSize0 + index] =
        Vector4f(width > 0 ? 1.0f / w : 0.0f, height > 0 ? 1.0f / h : 0.0f, w, h);
}

BuiltinShaderParamValues& GetBuiltinShaderParamValues() {
    static auto* values = new BuiltinShaderParamValues();  // outlives static teardown
    return *values;
}

// The textures are made once, but the binding below runs on every call, so a later call puts the
// defaults back over whatever the rows held, the shadow map's row excepted.
void SetupBuiltinShaderTextures() {
    static Texture2D* const* textures = [] {
        // The parentheses set all entries to null; the shadow map's entry stays so, which is why
        // the loop below must skip it.
        auto** t = new Texture2D*[kShaderTexCount]();
        t[kShaderTexWhite] = Texture2D::GetWhiteTexture();
        t[kShaderTexBlack] = Texture2D::GetBlackTexture();
        t[kShaderTexRed] = solidTexture("Red", 255, 0, 0, 255);
        // A byte of 128 reads as 128 / 255, about 0.502, so these grays are a little above one
        // half.
        t[kShaderTexGray] = solidTexture("Gray", 128, 128, 128, 128);
        t[kShaderTexGrey] = t[kShaderTexGray];
        // With 256 columns each byte value occurs once, from 0 at the left to 255 at the right, in
        // alpha as well.
        t[kShaderTexGrayscaleRamp] = makeTexture("GrayscaleRamp", 256, 1, [](int x, uint8_t* p) {
            p[0] = p[1] = p[2] = p[3] = static_cast<uint8_t>(x);
        });
        t[kShaderTexBump] = solidTexture("Bump", 128, 128, 255, 128);
        Texture2D* lightmap = solidTexture("Lightmap", 128, 128, 128, 128);
        t[kShaderTexLightmap] = t[kShaderTexZorvLightmap] = t[kShaderTexZorvLightmapInd] =
            t[kShaderTexZorvLightmapThird] = lightmap;
        return t;
    }();
    BuiltinShaderParamValues& values = GetBuiltinShaderParamValues();
    for (int i = 0; i < kShaderTexCount; ++i) {
        if (i == kShaderTexShadowMap) continue;  // the shadow map's slot: bound with a map only
        const Texture2D* t = textures[i];
        values.SetTexture(i, t->GetTextureID(), t->GetWidth(), t->GetHeight());
    }
}

// Assigning into the block keeps its address, so references from GetBuiltinShaderParamValues stay
// valid. The default textures themselves are not freed, and the next setup binds the same ones.
void ResetBuiltinShaderParams() {
    BuiltinShaderParamValues& values = GetBuiltinShaderParamValues();
    values = BuiltinShaderParamValues();
}

}  // namespace rt
