#pragma once
// The one 32-bit name hash of the system. It is stored in package archives and in the
// user-defaults file and forms file names on disk, so its values must never change.
#include <cstdint>

// Builds the 1280-word crypt table. The table is made once, thread-safely, on the first
// call of this or of hashFileName; calling it again does nothing.
void initCryptTable();

// Hash of a NUL-terminated name; 'A'-'Z' fold to lower case, every other byte (including
// 0x80-0xFF and '\\') takes part as it is. A null name hashes like the empty one.
uint32_t hashFileName(const char* name);

// The crypt table word at row * 256 + column (for checks).
uint32_t cryptTableWord(unsigned index);
