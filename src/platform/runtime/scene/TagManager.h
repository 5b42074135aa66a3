#pragma once
// The runtime's layer table: 32 layers by number, each with a name or none. The game's data
// names the layers it uses; the stand-in starts with "Default" on 0 and "UIElement" on 8,
// the layer the 2D layer draws on. Main thread only.
#include <string>

namespace rt {

const int kUIElementLayerDefault = 8;

// -1 for a name no layer has (the empty name included).
int NameToLayer(const std::string& name);
// The empty string for an unnamed layer or a number outside 0-31.
const std::string& LayerToName(int layer);
// Names (or with "" unnames) a layer; numbers outside 0-31 are refused.
bool SetLayerName(int layer, const std::string& name);
// Back to the starting table (tests).
void ResetLayerTable();

}  // namespace rt
