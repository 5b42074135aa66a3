#pragma once
// The folder where the desktop player keeps a game's writable data across runs: the Java
// side's files folder (the writable and persistent data path, where the user defaults live),
// its external storage and its cache, as the subfolders "files", "external" and "cache". By
// default each game has one under the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share) in "zorv_player/<game name>"; --data names another and --fresh empties it
// first.
#include <string>

#include "player/GameFiles.h"

// The file that marks a folder the player made for a game's data; --fresh empties only a
// folder that has it (or an empty one), so a mistyped --data never wipes someone's files.
extern const char kDataFolderMarker[];

// The name of a game's default data folder: the last part of its path (a package archive's
// without its extension), with anything but letters, digits, '-', '_' and '.' made '_' and
// no leading '.'; "game" when nothing is left.
std::string gameDataName(const std::string& gamePath, GameKind kind);

// "<data home>/zorv_player/<name>": the data home is $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share. False with the reason when neither can be had.
bool defaultDataFolder(const std::string& name, std::string* folder, std::string* error);

// Makes `folder` (with its parents) and its "files", "external" and "cache" folders. With
// `fresh` those three are removed first; a folder that is not empty and has no marker is
// refused then. False with the reason in `error`.
bool prepareDataFolder(const std::string& folder, bool fresh, std::string* error);

// Removes a file, or a folder with everything below it; symbolic links are removed, never
// followed.
void removeTree(const std::string& path);
