/*
 * Checks an archive in memory from the outside in and hands back its entries decoded. parseArchive
 * reads the 64-byte header, places the entry table and the name block, unpacks either if needed,
 * and then walks the entries. Each live entry has its hash and its range in the file checked
 * before decode picks a decoder from its flags. The ranges in use are gathered on the way and
 * compared for overlap at the end. The result is assigned only after the last check, so a failed
 * parse leaves the caller's archive as it was.
 */
#include "PackageFixtureReader.h"

#include <lz4.h>
#include <zlib.h>

#include <algorithm>

namespace pkgfix {

namespace {

// Inflates in a single call and succeeds only if the stream ends and gives exactly the expected
// size. For an expected size of 10 the buffer has 11 bytes, so a stream of 11 is produced in full
// and fails the count.
bool inflateTo(const unsigned char* src, size_t n, size_t expected, Bytes* out) {
    out->assign(expected + 1, 0);  // one spare byte shows a stream that runs long
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<unsigned char*>(src);
    z.avail_in = uInt(n);
    z.next_out = out->data();
    z.avail_out = uInt(out->size());
    int rc = inflate(&z, Z_FINISH);
    size_t produced = out->size() - z.avail_out;
    inflateEnd(&z);
    out->resize(produced);
    return rc == Z_STREAM_END && produced == expected;
}

bool lz4Chunk(LZ4_streamDecode_t* state, const unsigned char* src, size_t n, unsigned char* dst, size_t expected) {
    LZ4_setStreamDecode(state, nullptr, 0);  // chunks are independent
    int got = LZ4_decompress_safe_continue(state, reinterpret_cast<const char*>(src), reinterpret_cast<char*>(dst),
                                           int(n), int(expected));
    // The decoder returns a negative number for malformed input, so this one comparison covers
    // both errors and short output.
    return got == int(expected);
}

bool decode(const Bytes& file, const ParsedEntry& e, Bytes* out, std::string* why) {
    const unsigned char* p = file.data() + e.dataOffset;
    uint32_t n = e.packedSize;
    LZ4_streamDecode_t state;
    // The zlib bit is tested first, so an entry that carries both 0x2 and 0x8 is inflated and the
    // LZ4 bit has no effect.
    if (e.flags & 0x2) {
        if (!inflateTo(p, n, e.unpackedSize, out)) return *why = "zlib entry does not inflate", false;
        return true;
    }
    out->assign(e.unpackedSize, 0);
    if ((e.flags & 0x10) && e.unpackedSize > 0x20000) {
        // Rounds up: 0x20001 bytes make two chunks. Their table has three offsets and a count, so
        // the last 16 bytes of the entry are not chunk data.
        uint32_t chunks = (e.unpackedSize + 0x1FFFF) / 0x20000;
        // This may wrap when the entry is too small for its table; the next check rejects that
        // case before tableAt is used.
        size_t tableAt = size_t(n) - (chunks + 2) * 4;
        if (n < (chunks + 2) * 4 || getLE32(file, e.dataOffset + n - 4) != chunks + 1)
            return *why = "chunk table count", false;
        for (uint32_t i = 0; i < chunks; ++i) {
            uint32_t a = getLE32(file, e.dataOffset + tableAt + 4 * i), b = getLE32(file, e.dataOffset + tableAt + 4 * i + 4);
            // Offsets that do not run backwards and stop at the table keep every chunk inside the
            // packed bytes.
            if (b < a || b > tableAt) return *why = "chunk table offsets", false;
            // The last chunk holds the remainder, 1 byte in the case of 0x20001.
            size_t want = std::min<size_t>(0x20000, e.unpackedSize - size_t(i) * 0x20000);
            if (!lz4Chunk(&state, p + a, b - a, out->data() + size_t(i) * 0x20000, want))
                return *why = "chunk does not decode", false;
        }
        return true;
    }
    if (e.flags & (0x8 | 0x10)) {
        uint32_t blockLength = n;
        if (e.flags & 0x10) {
            // Data of at most 0x20000 bytes is a single block followed by 12 bytes: two offsets
            // and the count 2. Only the count is checked here.
            if (n < 12 || getLE32(file, e.dataOffset + n - 4) != 2) return *why = "one-block trailer", false;
            blockLength = n - 12;
        }
        if (!lz4Chunk(&state, p, blockLength, out->data(), e.unpackedSize)) return *why = "LZ4 block", false;
        return true;
    }
    if (n != e.unpackedSize) return *why = "plain entry sizes differ", false;
    std::copy(p, p + n, out->begin());
    return true;
}

}  // namespace

bool parseArchive(const Bytes& f, ParsedArchive* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // With 64 bytes present, the header reads below need no bounds checks of their own, which
    // getLE32 does not make.
    if (f.size() < 64) return fail("shorter than the header");
    ParsedArchive a;
    a.sign = getLE32(f, 0);
    a.version = getLE32(f, 4);
    if (a.sign != 0x5950414B && a.sign != 0x4B41505A) return fail("sign");
    if (getLE32(f, 8) != 64) return fail("header size");
    uint32_t count = getLE32(f, 12);
    // Held in 64 bits so that an offset plus a size cannot wrap and slip past the range check.
    uint64_t et = getLE32(f, 16), nb = getLE32(f, 20), etStored = getLE32(f, 24), nbStored = getLE32(f, 28),
             nbRaw = getLE32(f, 32);
    a.entryTableOffset = uint32_t(et);
    a.nameBlockOffset = uint32_t(nb);
    a.chunkSizeField = getLE32(f, 36);
    // A zero in the field stands for the basic record of 28 bytes.
    a.entrySize = getLE32(f, 44) ? getLE32(f, 44) : 28;
    a.writingMark = getLE32(f, 48);
    if (a.entrySize < 28) return fail("entry size");
    // Fixes the order as header, entry table, name block, with both tables inside the file.
    if (et < 64 || et + etStored > f.size() || nb < et + etStored || nb + nbStored > f.size()) return fail("tables");
    for (int at : {40, 52, 56, 60})
        if (getLE32(f, size_t(at)) != 0) return fail("reserved word not 0");

    Bytes table, names;
    uint64_t tableRaw = uint64_t(count) * a.entrySize;
    // No flag tells whether a table is compressed: equal stored and raw sizes mean plain bytes,
    // different sizes mean zlib.
    if (etStored == tableRaw) {
        table.assign(f.begin() + et, f.begin() + et + etStored);
    } else {
        a.entryTableCompressed = true;
        if (!inflateTo(f.data() + et, etStored, tableRaw, &table)) return fail("entry table inflate");
    }
    if (nbStored == nbRaw) {
        names.assign(f.begin() + nb, f.begin() + nb + nbStored);
    } else {
        a.namesCompressed = true;
        if (!inflateTo(f.data() + nb, nbStored, nbRaw, &names)) return fail("name block inflate");
    }
    std::vector<std::string> lines;
    std::string line;
    for (unsigned char c : names) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(char(c));
        }
    }
    // Each name must end in a newline. Text left over after the last one, or a number of lines
    // other than the entry count, breaks the pairing of names with records.
    if (!line.empty() || lines.size() != count) return fail("name lines");

    uint64_t previousOffset = 0;
    std::vector<std::pair<uint64_t, uint64_t>> used = {{et, et + etStored}, {nb, nb + nbStored}};
    for (uint32_t i = 0; i < count; ++i) {
        ParsedEntry e;
        size_t at = size_t(i) * a.entrySize;
        e.name = lines[i];
        e.dataOffset = getLE32(table, at);
        e.hash = getLE32(table, at + 4);
        e.packedSize = getLE32(table, at + 8);
        e.unpackedSize = getLE32(table, at + 12);
        e.flags = getLE32(table, at + 16);
        e.stamp = getLE32(table, at + 24);
        e.userData.assign(table.begin() + at + 28, table.begin() + at + a.entrySize);
        // Equal offsets are allowed, as entries without data share one. Deleted entries must keep
        // the order too.
        if (e.dataOffset < previousOffset) return fail("entry table not sorted by data offset");
        previousOffset = e.dataOffset;
        // A deleted entry keeps its record fields, but its hash, range and data are not checked.
        if (!(e.flags & 0x1)) {
            if (e.hash != fixtureHash(e.name)) return fail("hash of " + e.name);
            if (uint64_t(e.dataOffset) + e.packedSize > f.size()) return fail("data of " + e.name + " outside the file");
            if (e.packedSize) used.push_back({e.dataOffset, uint64_t(e.dataOffset) + e.packedSize});
            std::string why;
            // Must follow the range check, because decode reads from the data offset without
            // testing it against the file.
            if (!decode(f, e, &e.data, &why)) return fail(e.name + ": " + why);
        }
        a.entries.push_back(std::move(e));
    }
    std::sort(used.begin(), used.end());
    // After sorting by start, an overlap shows up between neighbours. Ranges that merely touch are
    // fine, and empty ones are skipped.
    for (size_t i = 1; i < used.size(); ++i)
        if (used[i].first < used[i - 1].second && used[i].first != used[i].second &&
            used[i - 1].first != used[i - 1].second)
            return fail("live data or tables overlap");
    *out = std::move(a);
    return true;
}

bool parseArchiveFile(const std::string& path, ParsedArchive* out, std::string* error) {
    Bytes bytes;
    if (!readFileBytes(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    return parseArchive(bytes, out, error);
}

}  // namespace pkgfix
