/*
 * Builds an archive in memory from a description and can report where each part landed.
 * buildArchive encodes the entries one after another behind a blank 64-byte header, collecting
 * records and names as it goes. It then appends the entry table and the name block, and fills in
 * the header last, when all offsets and sizes are known. encodeFixture and kindFlags must agree
 * for each kind, since the flags tell a reader how to decode the bytes. The content generator
 * gives the same bytes for the same arguments.
 */
#include "PackageFixtureWriter.h"

#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <random>

namespace pkgfix {

// Grows the buffer when the four bytes do not fit, so writing at the current size appends. The low
// byte goes first: 0x5950414B is stored as 4B 41 50 59.
void putLE32(Bytes* bytes, size_t at, uint32_t value) {
    if (bytes->size() < at + 4) bytes->resize(at + 4);
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Does no bounds check; the caller must make sure that at + 4 does not pass the end.
uint32_t getLE32(const Bytes& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + i];
    return v;
}

static void appendLE32(Bytes* bytes, uint32_t value) { putLE32(bytes, bytes->size(), value); }

// Mixes each character with a table that is built on the first call. An empty name returns the
// starting value of a, 0x7FED7FED.
uint32_t fixtureHash(const std::string& name) {
    static uint32_t row0[256];
    static bool ready = false;
    if (!ready) {
        uint32_t seed = 0x00100001;
        for (int column = 0; column < 256; ++column) {
            for (int row = 0; row < 5; ++row) {
                seed = (seed * 125 + 3) % 0x2AAAAB;
                uint32_t high = (seed & 0xFFFF) << 16;
                seed = (seed * 125 + 3) % 0x2AAAAB;
                // Only the first of five rows is kept, but the other four must still be drawn,
                // because the seed carries on into the next column.
                if (row == 0) row0[column] = high | (seed & 0xFFFF);
            }
        }
        ready = true;
    }
    uint32_t a = 0x7FED7FED, b = 0xEEEEEEEE;
    for (unsigned char c : name) {
        // ASCII capitals are folded to lower case, so "Mesh" and "mesh" hash alike; other bytes
        // pass unchanged.
        uint32_t k = (c >= 'A' && c <= 'Z') ? c + 32u : c;
        a = row0[k] ^ (a + b);
        // Uses the a just computed, so these two lines cannot trade places.
        b = k + a + b + (b << 5) + 3;
    }
    return a;
}

uint32_t kindFlags(Kind kind) {
    switch (kind) {
        case Kind::Plain: return 0;
        case Kind::Zlib: return 0x2;
        // The data is plain zlib with the LZ4 bit set as well, giving 0xA; it tests that a reader
        // looks at the zlib bit first.
        case Kind::ZlibWithLz4Bit: return 0x2 | 0x8;
        case Kind::Lz4Block: return 0x8;
        case Kind::Chunked: return 0x10;
    }
    return 0;
}

static void appendBlock(Bytes* out, const unsigned char* data, size_t size, bool hc) {
    // The bound is the largest size LZ4 can need for this input, so the block fits; the unused
    // tail is trimmed afterwards.
    int bound = LZ4_compressBound(int(size));
    size_t at = out->size();
    out->resize(at + size_t(bound));
    const char* src = reinterpret_cast<const char*>(data);
    // Taken after the resize, which may move the buffer.
    char* dst = reinterpret_cast<char*>(out->data() + at);
    int n = hc ? LZ4_compress_HC(src, dst, int(size), bound, 9) : LZ4_compress_fast(src, dst, int(size), bound, 2);
    out->resize(at + size_t(n > 0 ? n : 0));
}

Bytes encodeFixture(const Bytes& data, Kind kind) {
    Bytes out;
    switch (kind) {
        case Kind::Plain: return data;
        case Kind::Zlib:
        case Kind::ZlibWithLz4Bit: {
            uLongf n = compressBound(uLong(data.size()));
            out.resize(n);
            compress2(out.data(), &n, data.data(), uLong(data.size()), 9);
            out.resize(n);
            return out;
        }
        case Kind::Lz4Block: appendBlock(&out, data.data(), data.size(), true); return out;
        case Kind::Chunked: {
            std::vector<uint32_t> offsets;
            size_t pos = 0;
            // The body runs at least once, so empty data still yields one chunk, two offsets and
            // the count 2.
            do {
                offsets.push_back(uint32_t(out.size()));
                size_t n = std::min<size_t>(0x20000, data.size() - pos);
                appendBlock(&out, data.data() + pos, n, false);
                pos += n;
            } while (pos < data.size());
            // The end of the last chunk, recorded before the table is appended. For 0x20001 bytes
            // the offsets are 0, the end of the first chunk and the end of the second, followed by
            // the count 3.
            offsets.push_back(uint32_t(out.size()));
            for (uint32_t o : offsets) appendLE32(&out, o);
            appendLE32(&out, uint32_t(offsets.size()));
            return out;
        }
    }
    return out;
}

static Bytes deflateAll(const Bytes& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), uLong(raw.size()), 6);
    out.resize(n);
    return out;
}

Bytes buildArchive(const FixtureArchive& a, FixtureLayout* layout) {
    uint32_t entrySize = 28 + a.userDataSize;
    Bytes file(64, 0);
    Bytes table, names;
    FixtureLayout l;
    for (const FixtureEntry& e : a.entries) {
        Bytes stored = encodeFixture(e.data, e.kind);
        uint32_t offset = uint32_t(file.size());
        file.insert(file.end(), stored.begin(), stored.end());
        size_t at = table.size();
        // The record starts zeroed, so the word at 20, which is not written below, stays 0, and
        // short user data is padded.
        table.resize(at + entrySize, 0);
        putLE32(&table, at + 0, offset);
        putLE32(&table, at + 4, e.lieHash ? e.hash : fixtureHash(e.name));
        putLE32(&table, at + 8, uint32_t(stored.size()));
        putLE32(&table, at + 12, e.lieUnpacked ? e.unpacked : uint32_t(e.data.size()));
        putLE32(&table, at + 16, kindFlags(e.kind) | e.extraFlags);
        putLE32(&table, at + 24, e.stamp);
        // User data longer than the archive's size is cut off, so it cannot run into the next
        // record.
        for (size_t i = 0; i < e.userData.size() && i < a.userDataSize; ++i) table[at + 28 + i] = e.userData[i];
        names.insert(names.end(), e.name.begin(), e.name.end());
        names.push_back('\n');
        l.dataOffset.push_back(offset);
        l.packedSize.push_back(uint32_t(stored.size()));
    }
    Bytes tableStored = a.compressEntryTable ? deflateAll(table) : table;
    Bytes namesStored = a.compressNames ? deflateAll(names) : names;
    l.entryTableOffset = a.entries.empty() ? 64 : file.size();
    l.entryTableStoredSize = tableStored.size();
    file.insert(file.end(), tableStored.begin(), tableStored.end());
    l.nameBlockOffset = a.entries.empty() ? 64 : file.size();
    l.nameBlockStoredSize = namesStored.size();
    file.insert(file.end(), namesStored.begin(), namesStored.end());

    // The words at 40, 52, 56 and 60 are left at zero from the initial fill; parseArchive rejects
    // an archive where they are not.
    putLE32(&file, 0, a.sign);
    putLE32(&file, 4, a.version);
    putLE32(&file, 8, 64);
    putLE32(&file, 12, uint32_t(a.entries.size()));
    putLE32(&file, 16, uint32_t(l.entryTableOffset));
    putLE32(&file, 20, uint32_t(l.nameBlockOffset));
    putLE32(&file, 24, uint32_t(tableStored.size()));
    putLE32(&file, 28, uint32_t(namesStored.size()));
    putLE32(&file, 32, uint32_t(names.size()));
    putLE32(&file, 36, a.chunkSizeField);
    // The override wins over the zero, and the zero over the true size.
    putLE32(&file, 44, a.entrySizeOverride ? a.entrySizeOverride : a.writeEntrySizeZero ? 0 : entrySize);
    putLE32(&file, 48, a.writingMark);
    if (layout) *layout = l;
    return file;
}

Bytes fixtureContent(uint32_t seed, size_t size, bool noisy) {
    std::mt19937 rng(seed);
    Bytes out(size);
    static const char words[][8] = {"alpha ", "beta ", "gamma ", "delta\n", "sprite ", "mesh ", "0123 ", "zz "};
    size_t i = 0;
    while (i < size) {
        if (noisy) {
            out[i++] = static_cast<unsigned char>(rng());
            continue;
        }
        const char* w = words[rng() % 8];
        // Stops in the middle of a word once the requested size is reached.
        for (const char* p = w; *p && i < size; ++p) out[i++] = static_cast<unsigned char>(*p);
    }
    return out;
}

}  // namespace pkgfix
