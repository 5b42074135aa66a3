#pragma once
// The runtime's layer and tag tables.
//   Layers: 32 by number, each with a name or none. The game's data names the layers it
//   uses; the stand-in starts with "Default" on 0 and "UIElement" on 8, the layer the 2D
//   layer draws on.
//   Tags: names by index. The built-in ones are "Untagged" 0, "Respawn" 1, "Finish" 2,
//   "EditorOnly" 3, "MainCamera" 5, "Player" 6 and "GameController" 7; the game's own tags
//   get indices from 20000 on. An index no tag has names nothing ("").
// Main thread only.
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

enum : int { kUntaggedTag = 0, kMainCameraTag = 5, kFirstUserTag = 20000 };

// -1 for a name no tag has (the empty name included).
int StringToTag(const std::string& name);
// "" for an index no tag has.
const std::string& TagToString(int tag);
// The index of a game tag of that name, added when it is new; -1 for the empty name.
int AddTag(const std::string& name);
// Back to the built-in tags (tests).
void ResetTagTable();

}  // namespace rt
