#pragma once
// The game the desktop player plays and the application package it makes of it. A game is a
// folder laid out as the application package's "assets/" folder ("engine.ini",
// "DataMini/mainData", "scripts/main.lua" ...), or a package archive holding the same files
// (recognised by its header, "KAPY" or "ZPAK", whatever its name). Either becomes a zip on
// disk with each file as "assets/<name>", which the library reads as the Java side's
// application package.
#include <string>

enum class GameKind { Missing, Folder, Package, Unknown };

// What is at `path`; a file that does not begin with a package header is Unknown.
GameKind examineGame(const std::string& path);

// The absolute form of `path` (as given when it cannot be resolved), for messages.
std::string absolutePath(const std::string& path);

// Writes the zip at `zipPath` from the game; false with the reason in `error`. `fileCount`
// gets the number of the game's files written. Every file below `standIns` (a folder laid out
// as the names the engine asks for, e.g. "assets/fonts/DroidSansFallback.ttf") is added as a
// game file of that name ("assets/" + the name in the zip): the desktop's stand-ins of files
// the device's package has. The game's own file wins: one of the engine's name, or of that
// name without its "assets/" ("fonts/DroidSansFallback.ttf" in the game's folder, the
// package's "assets/fonts/..."), whose bytes then stand under the engine's name too.
bool writeApplicationPackage(const std::string& game, GameKind kind, const std::string& zipPath, int* fileCount,
                             std::string* error, const std::string& standIns = std::string());
