#pragma once
// Fixture writers for virtual-file-system tests and benchmarks: keyed-directory files written
// independently of the VFS code (hashed names and the XOR scramble done here), zip files
// standing for the application package, and packages. The temporary folder and plain files
// come from TestFiles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/TestFiles.h"

struct VfsSearchPathTable;

namespace vfstest {

using testfiles::Bytes;
using testfiles::bytesOf;
using testfiles::makeDirs;
using testfiles::readFileText;
using testfiles::TempDir;
using testfiles::writeFileBytes;

// n bytes of a pattern that differs at every offset of a chunk (so a misplaced read shows).
Bytes patternBytes(std::size_t n, uint32_t seed = 1);

// The on-disk name of `name` in a directory keyed by `keyText`, relative to the directory:
// hex of (hash(name) ^ hash(keyText)) without leading zeros, its first two characters, "/",
// the whole text.
std::string keyedRelativePath(const std::string& name, const std::string& keyText);
// The bytes as a keyed directory stores them: byte i XOR key byte (i mod 4), LSB first.
Bytes scrambleBytes(const Bytes& plain, const std::string& keyText);
// Writes `name` into the keyed directory `dir` (ending with '/'); returns the file's path.
std::string writeKeyedFile(const std::string& dir, const std::string& name, const std::string& keyText,
                           const Bytes& plain);

struct ZipFixtureEntry {
    std::string name;  // a trailing '/' makes a directory entry
    Bytes bytes;
    bool deflate;
};
// Writes a zip (the application package stand-in) with the entries in order.
bool writeZipFile(const std::string& path, const std::vector<ZipFixtureEntry>& entries);

// One file of a package written for a test: encoded with the package code's own encoder
// (codec 0 plain, 1 zlib, 2 one LZ4 block, 3 chunked with bit 0x10), or, with `raw`, the
// bytes stored exactly as given under `rawFlags` (to make damaged entries).
struct VfsPackageFile {
    std::string name;
    Bytes bytes;
    int codec;
    bool raw = false;
    uint32_t rawFlags = 0;
    uint32_t rawUnpackedSize = 0;
};
constexpr int kCodecPlain = 0, kCodecZlib = 1, kCodecLz4Block = 2, kCodecLz4Chunked = 3;
// Creates the archive at `path` with the files, flushes and closes it.
bool writeVfsPackage(const std::string& path, const std::vector<VfsPackageFile>& files);

// Closes every package mounted in the table; the slots keep their (now dangling) pointers, so
// the table is re-initialised or dropped next.
void closeMountedPackages(VfsSearchPathTable* table);

// A search table of the test's own, empty at the start; the packages mounted in it are closed
// when it goes (the process-wide tables never close theirs).
class VfsTestTable {
public:
    VfsTestTable();
    ~VfsTestTable();
    VfsTestTable(const VfsTestTable&) = delete;
    VfsTestTable& operator=(const VfsTestTable&) = delete;
    VfsSearchPathTable* get() const { return table_.get(); }
    operator VfsSearchPathTable*() const { return table_.get(); }

private:
    std::unique_ptr<VfsSearchPathTable> table_;
};

// Reads the whole file through the table; "<none>" when no slot has it.
std::string vfsReadText(VfsSearchPathTable* table, const std::string& name);
// Opens the file as a stream and reads all of it the way its kind allows (one-block entries
// in one read, chunked entries chunk by chunk, the rest from offset 0); "<none>" when no slot
// has it, "<short>" when a read comes up short.
std::string vfsStreamText(VfsSearchPathTable* table, const std::string& name);

}  // namespace vfstest
