#pragma once
// The start-up key of the 3D start: the text after the first "vkey=" in the first 1024 bytes
// of "engine.ini", up to (not including) the first line feed, carriage return, space or NUL;
// empty when the file is missing, empty or has no "vkey=". It is configuration that unlocks
// the built-in data folder: it goes to the virtual file system's mount and nowhere else; it
// is never logged, and every buffer that held it is wiped after use.
#include <cstddef>

constexpr std::size_t kStartupKeyReadSize = 1024;
// A buffer for the key: the read bytes and their terminator.
constexpr std::size_t kStartupKeyCapacity = kStartupKeyReadSize + 1;

// The key in `bytes` (the first kStartupKeyReadSize of them are searched) into `key`, which
// holds `capacity` bytes and is always terminated; returns the key's length. A key longer
// than the buffer is cut to capacity - 1.
std::size_t findStartupKey(const char* bytes, std::size_t size, char* key, std::size_t capacity);

// Reads the first kStartupKeyReadSize bytes of the application-package file at `iniPath`
// and finds the key in them; the read buffer is wiped before returning.
std::size_t readStartupKey(const char* iniPath, char* key, std::size_t capacity);

// Overwrites a buffer in a way the compiler keeps even when the buffer is dead afterwards.
void wipeSecret(void* buffer, std::size_t size);
