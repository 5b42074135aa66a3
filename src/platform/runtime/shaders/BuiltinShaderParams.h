#pragma once
// The runtime's built-in shader parameters: fixed, ordered tables of vector, matrix and
// texture names, each row owning one value in the process's block of built-in values. Any
// program uniform of a row's name receives that row's current value (a vector or matrix row
// wins over a material's value of the same name; a texture row is used when neither the
// draw's block, the material nor the global properties give the sampler a texture).
//
// The vector table holds the system's twelve rows among the runtime's (AmbientColor,
// SunColor, SunDirection, FogInfo, HeightFogInfo, _CameraInfo, LightMapScale, LightMapAdd,
// EnvInfo, FogColor, FogColor2, FogColor3): this table is written as the system has it.
// Texture row 6 is the shadow map's slot and gets no default texture; the other rows get the
// runtime's default textures when the built-in textures are set up at start
// (SetupBuiltinShaderTextures). A texture row set with its size writes the texel size
// (1 / width, 1 / height, width, height) into the texel-size vector row of the same position
// (row 6's is "greyscaleRamp_TexelSize").
//
// Values are written through the graphics device (GfxDevice::SetBuiltinVectorParam ...),
// which keeps them here, so they outlive a change of device. Main thread only.
#include <string>

#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

// Rows of the vector table that the render code writes by number; the others are reached
// through their names.
enum BuiltinShaderVectorParam : int {
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Main = 34,  // "_LightColor0"
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecTime = 62,
    kShaderVecAmbientColor = 67,
    kShaderVecSunColor = 68,
    kShaderVecSunDirection = 69,
    kShaderVecFogInfo = 72,
    kShaderVecHeightFogInfo = 73,
    kShaderVecFogParams = 74,       // "zorv_FogParams"
    kShaderVecFogColorLegacy = 75,  // "zorv_FogColor"
    kShaderVecCameraInfo = 76,
    kShaderVecTexelSize0 = 84,  // "white_TexelSize", then one per texture row
    kShaderVecLightMapScale = 98,
    kShaderVecLightMapAdd = 99,
    kShaderVecEnvInfo = 100,
    kShaderVecFogColor = 101,
    kShaderVecFogColor2 = 102,
    kShaderVecFogColor3 = 103,
    kShaderVecCount = 104,
};

enum BuiltinShaderMatrixParam : int {
    kShaderMatWorld2Shadow = 0,
    kShaderMatShadowMatrix = 1,
    kShaderMatCount = 2,
};

enum BuiltinShaderTexParam : int {
    kShaderTexWhite = 0,
    kShaderTexBlack,
    kShaderTexRed,
    kShaderTexGray,
    kShaderTexGrey,
    kShaderTexGrayscaleRamp,
    kShaderTexShadowMap,  // "_ShadowMapTexture": no default
    kShaderTexBump,
    kShaderTexLightmap,
    kShaderTexZorvLightmap,
    kShaderTexZorvLightmapInd,
    kShaderTexZorvLightmapThird,
    kShaderTexCount,
};

// Row names ("" outside the table).
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTextureParamName(int index);
// The row of a property id (PropertyToID of the name); -1 for a name outside the table.
int FindBuiltinVectorParam(int nameID);
int FindBuiltinMatrixParam(int nameID);
int FindBuiltinTextureParam(int nameID);

class BuiltinShaderParamValues {
public:
    const Vector4f& GetVector(int index) const;
    const Matrix4x4f& GetMatrix(int index) const;
    // No texture (an invalid id) for a row that has none.
    TextureID GetTexture(int index) const;

    // Rows outside the tables are ignored.
    void SetVector(int index, const Vector4f& value);
    void SetMatrix(int index, const Matrix4x4f& value);
    void SetTexture(int index, TextureID texture);
    // The texture and its texel-size row.
    void SetTexture(int index, TextureID texture, int width, int height);

private:
    friend BuiltinShaderParamValues& GetBuiltinShaderParamValues();
    friend void ResetBuiltinShaderParams();
    BuiltinShaderParamValues();
    Vector4f m_Vectors[kShaderVecCount];
    Matrix4x4f m_Matrices[kShaderMatCount];
    TextureID m_Textures[kShaderTexCount];
};

// The process's block: every vector zero, every matrix the identity, no textures until
// SetupBuiltinShaderTextures.
BuiltinShaderParamValues& GetBuiltinShaderParamValues();
// The default textures of every texture row but row 6 (made on the first call, never freed:
// white, black (0, 0, 0, 0), red, gray and grey (0.5), a grayscale ramp, a flat normal map
// (0.5, 0.5, 1, 0.5) and gray for the four lightmap rows), with their texel sizes. The
// player's engine-graphics start calls it.
void SetupBuiltinShaderTextures();
// Every vector zero, every matrix the identity, no textures (tests).
void ResetBuiltinShaderParams();

}  // namespace rt
