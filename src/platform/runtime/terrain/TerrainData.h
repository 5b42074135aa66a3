#pragma once
// A terrain's data asset (class id 156), as far as the terrain components refer to it: a named
// asset. The stand-in keeps no height map in it, so nothing builds a physics height field from
// it.
#include "platform/runtime/core/NamedObject.h"

namespace rt {

enum : int { kClassTerrainData = 156 };

class TerrainData : public NamedObject {
public:
    TerrainData() : NamedObject(kClassTerrainData) {}
};

}  // namespace rt
