// Seeds of the image parsers: one small file of each kind the 2D image reads (PNG and JPEG
// written here with libpng and libjpeg, the containers by hand), each behind a few of the
// mode bytes the target reads first.
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "FuzzSeeds.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// libpng delivers its output in pieces; each is appended to the vector that png_set_write_fn
// registered as the io pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Bytes in memory need no flushing, but the function must exist: given a null one, libpng falls
// back to its own, which treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// A w x h picture with `channels` 1 (grey), 3 or 4, as PNG.
Bytes png(int w, int h, int channels) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    int type = channels == 1 ? PNG_COLOR_TYPE_GRAY : channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes row(static_cast<std::size_t>(w) * channels);
    for (int y = 0; y < h; ++y) {
        // Values wrap at 256, so neighbouring pixels and rows differ: row 2 of the 5-wide grey
        // picture is 62, 79, 96, 113, 130.
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 17 + y * 31);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes jpeg(int w, int h, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes libjpeg allocate the output and grow it as needed. Both
    // variables are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; quality and progression adjust
    // what this call fills in and must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<std::size_t>(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and varies the row
    // pattern.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 5 + cinfo.next_scanline * 9);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_destroy_compress leaves the output buffer to the caller, so it is copied and then freed
    // here.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Overwrites four bytes in place, lowest first, and never grows the vector: at + 4 must not pass
// its size. 0x8019 becomes 19 80 00 00.
void le32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 4x2 picture of 32-bit pixels behind an 18-byte header; only the type byte and the body depend
// on `rle`.
Bytes tga(bool rle) {
    Bytes b = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 32, 0x28};
    if (rle) {
        // 0x83 repeats the next pixel four times (low seven bits plus one) and 0x03 announces four
        // literal pixels: together the eight that 4x2 needs.
        Bytes body = {0x83, 1, 2, 3, 255, 0x03, 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};
        b.insert(b.end(), body.begin(), body.end());
    } else {
        for (int i = 0; i < 8 * 4; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    }
    return b;
}

// The 6x5 picture is padded to 8x8, which is four 4x4 blocks, hence 4 * blockBytes after the
// 16-byte header: 48 bytes in all for 8-byte blocks, 80 for 16-byte ones.
Bytes pkm(int format, int blockBytes) {
    Bytes b = {'P', 'K', 'M', ' ', '2', '0', 0, static_cast<uint8_t>(format), 0, 8, 0, 8, 0, 6, 0, 5};
    b.resize(16 + 4 * blockBytes, 0x5A);
    return b;
}

// Only the low byte of each dimension is written, so w and h must stay below 256.
Bytes astc(uint8_t bx, uint8_t by, int w, int h) {
    Bytes b = {0x13, 0xAB, 0xA1, 0x5C, bx, by, 1, static_cast<uint8_t>(w), 0, 0, static_cast<uint8_t>(h), 0, 0, 1, 0, 0};
    // Partly covered blocks count as whole ones: 13x7 in 6x6 blocks is 3 * 2 = 6 blocks, so 96
    // bytes follow the header.
    int blocks = ((w + bx - 1) / bx) * ((h + by - 1) / by);
    // Void-extent blocks of one colour: valid for every block size.
    const uint8_t solid[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x80, 0x80, 0x40, 0x40, 0xFF, 0xFF};
    for (int i = 0; i < blocks; ++i) b.insert(b.end(), solid, solid + 16);
    return b;
}

// `code` must have at least four characters, as exactly four are copied. The height goes before
// the width, the reverse of the parameters.
Bytes dds(const char* code, int w, int h, int levels, int blockBytes) {
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    le32(b, 4, 124);
    le32(b, 12, h);
    le32(b, 16, w);
    le32(b, 28, levels);
    std::memcpy(&b[84], code, 4);
    // Each level halves both sides, down to 1, and still takes at least one block. 8x8 with four
    // levels of 8-byte blocks adds 32 + 8 + 8 + 8 = 56 bytes.
    for (int i = 0, lw = w, lh = h; i < levels; ++i, lw = lw > 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1)
        b.resize(b.size() + static_cast<std::size_t>((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes, 0x33);
    return b;
}

Bytes pvr3(int w, int h, int levels) {
    // The 8 extra bytes are the metadata whose size is written at offset 48; the pixels start
    // after them.
    Bytes b(52 + 8, 0);
    le32(b, 0, 0x03525650);
    b[8] = 'r', b[9] = 'g', b[10] = 'b', b[11] = 'a', b[12] = b[13] = b[14] = b[15] = 8;
    le32(b, 24, h);
    le32(b, 28, w);
    le32(b, 32, 1), le32(b, 36, 1), le32(b, 40, 1), le32(b, 44, levels), le32(b, 48, 8);
    // Levels are stored largest first at four bytes a pixel: 4x4 with three levels adds 64 + 16 +
    // 4 = 84 bytes.
    for (int i = 0, lw = w, lh = h; i < levels; ++i, lw = lw > 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1)
        b.resize(b.size() + static_cast<std::size_t>(lw) * lh * 4, 0x44);
    return b;
}

Bytes pvr2(int w, int h) {
    Bytes b(52, 0);
    le32(b, 0, 52), le32(b, 4, h), le32(b, 8, w), le32(b, 16, 0x8019);
    std::memcpy(&b[44], "PVR!", 4);
    // Each side counts at least two blocks, however small the picture. 16x8 gives 4 * 2 blocks of
    // 8 bytes, 64 after the header.
    b.resize(52 + static_cast<std::size_t>(w / 4 < 2 ? 2 : w / 4) * (h / 4 < 2 ? 2 : h / 4) * 8, 0x22);
    return b;
}

// Appends, unlike le32, and puts the highest byte first, the order PNG uses for its integers.
void be32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The signature, a 1x1 RGBA header and a text chunk that claims 754,974,757 bytes and holds
// 20 (with its CRC as if the chunk were whole): 68 bytes that once made libpng allocate what
// the chunk claims.
Bytes pngClaimingText() {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1F, 0x15, 0xC4, 0x89};
    b.insert(b.end(), ihdr, ihdr + sizeof ihdr);
    be32(b, 754974757u);
    const char text[] = "tEXtComment";
    // Four bytes of chunk type and seven of keyword; the literal's terminating zero is left out.
    b.insert(b.end(), text, text + 11);
    b.resize(b.size() + 16, 'a');
    be32(b, 0x12345678u);
    return b;
}

}  // namespace

ZV_FUZZ_SEEDS(image) {
    const std::pair<const char*, Bytes> files[] = {
        {"grey.png", png(5, 3, 1)},         {"rgb.png", png(6, 4, 3)},
        {"rgba.png", png(3, 7, 4)},         {"baseline.jpg", jpeg(16, 9, false)},
        {"progressive.jpg", jpeg(12, 12, true)}, {"raw.tga", tga(false)},
        {"rle.tga", tga(true)},             {"etc1.pkm", pkm(0, 8)},
        {"etc2rgba.pkm", pkm(3, 16)},       {"6x6.astc", astc(6, 6, 13, 7)},
        {"8x5.astc", astc(8, 5, 17, 11)},   {"dxt1.dds", dds("DXT1", 8, 8, 4, 8)},
        {"dxt5.dds", dds("DXT5", 12, 4, 1, 16)}, {"rgba.pvr", pvr3(4, 4, 3)},
        {"pvrtc.pvr", pvr2(16, 8)},        {"text-claim.png", pngClaimingText()},
    };
    // Mode bytes: 0 plain, 1 ASTC on the device, 8 DDS path, 16 alpha merge of the halves,
    // 32 16-bit forms with 4 dither, 2 four-channel JPEG.
    const uint8_t modes[] = {0x00, 0x01, 0x08, 0x12, 0x24, 0x36};
    // Every file meets every mode, so the DDS path also gets files that are no DDS: 16 files by 6
    // modes make 96 seeds. The name ends in the mode in decimal, so 0x24 on the first file is
    // "grey.png-36".
    for (const auto& f : files) {
        for (uint8_t mode : modes) {
            Bytes input(1, mode);
            input.insert(input.end(), f.second.begin(), f.second.end());
            seeds.add(std::string(f.first) + "-" + std::to_string(mode), input);
        }
    }
}
