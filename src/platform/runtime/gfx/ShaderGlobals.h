#pragma once
// Global shader properties: the values a program gets for a uniform that neither the draw's
// property block nor the material sets (floats, vectors and colours, matrices, textures by
// device number), and the texture generation mode and texture matrix name kept per texture
// property. Main thread only.
#include <string>

#include "platform/runtime/gfx/MaterialPropertyBlock.h"

namespace rt {

MaterialPropertyBlock& GetGlobalShaderProperties();

// Mode 0 (none) and "" for a property never set.
void SetGlobalTexGenMode(int nameID, int mode);
int GetGlobalTexGenMode(int nameID);
void SetGlobalTextureMatrixName(int nameID, const std::string& matrixName);
const std::string& GetGlobalTextureMatrixName(int nameID);

// Everything back to empty (tests).
void ResetGlobalShaderProperties();

}  // namespace rt
