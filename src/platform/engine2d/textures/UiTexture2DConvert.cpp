// The 2D texture's software pixel converters. Every pixel is read as red, green, blue and
// alpha (grey sources give grey RGB, sources without alpha give 255) and written in the
// target layout: 16-bit targets keep the top bits of each channel, packed from the high bits
// down; grey targets take the luminance (299 r + 587 g + 114 b + 500) / 1000, which for a
// grey source is its own value.
#include <cstdlib>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/PixelConvert.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

namespace {

// The form every conversion passes through: a reader fills it from the source bytes and a writer
// packs it into the target, so a new source or target needs one specialisation and not one per
// pair. Channels stay within 0 to 255 but are held as unsigned, which leaves room for the shifts
// and weighted sums below.
struct Rgba {
    unsigned r, g, b, a;
};

// Declared without a general body, so a source format that has no specialisation fails the build
// when it is instantiated and cannot be read with the wrong layout.
template <PixelFormat F>
inline Rgba readPixel(const unsigned char* p);
template <>
inline Rgba readPixel<PixelFormat::I8>(const unsigned char* p) { return {p[0], p[0], p[0], 255}; }
template <>
inline Rgba readPixel<PixelFormat::AI88>(const unsigned char* p) { return {p[0], p[0], p[0], p[1]}; }
template <>
inline Rgba readPixel<PixelFormat::RGB888>(const unsigned char* p) { return {p[0], p[1], p[2], 255}; }
template <>
inline Rgba readPixel<PixelFormat::RGBA8888>(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }

// The weights add up to 1000 and the 500 rounds to nearest, so the result fits a byte: white gives
// 255500 / 1000 = 255, pure red (76245 + 500) / 1000 = 76.
inline unsigned char luminance(const Rgba& c) {
    return static_cast<unsigned char>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
}

// Storing byte by byte means the output needs no 2-byte alignment.
inline void put16(unsigned char* p, unsigned v) {
    uint16_t word = static_cast<uint16_t>(v);
    p[0] = static_cast<unsigned char>(word & 0xFF);  // native (little-endian) 16-bit words
    p[1] = static_cast<unsigned char>(word >> 8);
}

template <PixelFormat F>
inline void writePixel(unsigned char* p, const Rgba& c);
template <>
inline void writePixel<PixelFormat::RGBA8888>(unsigned char* p, const Rgba& c) {
    p[0] = static_cast<unsigned char>(c.r);
    p[1] = static_cast<unsigned char>(c.g);
    p[2] = static_cast<unsigned char>(c.b);
    p[3] = static_cast<unsigned char>(c.a);
}
template <>
inline void writePixel<PixelFormat::RGB888>(unsigned char* p, const Rgba& c) {
    p[0] = static_cast<unsigned char>(c.r);
    p[1] = static_cast<unsigned char>(c.g);
    p[2] = static_cast<unsigned char>(c.b);
}
template <>
inline void writePixel<PixelFormat::RGB565>(unsigned char* p, const Rgba& c) {
    // Green keeps six bits, red and blue five. For example 255, 128, 0 becomes 31, 32, 0, the word
    // 0xFC00, stored as bytes 00 FC.
    put16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}
template <>
inline void writePixel<PixelFormat::RGBA4444>(unsigned char* p, const Rgba& c) {
    // Channels 0x12, 0x34, 0x56, 0x78 keep their high halves and give the word 0x1357.
    put16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
}
template <>
inline void writePixel<PixelFormat::RGB5A1>(unsigned char* p, const Rgba& c) {
    // Alpha shrinks to one bit with its threshold at 128: 127 is written as 0, 128 as 1.
    put16(p, ((c.r >> 3) << 11) | ((c.g >> 3) << 6) | ((c.b >> 3) << 1) | (c.a >> 7));
}
template <>
inline void writePixel<PixelFormat::A8>(unsigned char* p, const Rgba& c) { p[0] = static_cast<unsigned char>(c.a); }
template <>
inline void writePixel<PixelFormat::I8>(unsigned char* p, const Rgba& c) { p[0] = luminance(c); }
template <>
inline void writePixel<PixelFormat::AI88>(unsigned char* p, const Rgba& c) {
    p[0] = luminance(c);
    p[1] = static_cast<unsigned char>(c.a);
}

// Counts pixels, not bytes, because the two sides step by different strides. The output must have
// room for count times the target's pixel size and must not overlap the input, as a wider target
// would overwrite pixels not yet read.
template <PixelFormat From, PixelFormat To>
void convertPixels(const unsigned char* in, unsigned char* out, std::size_t count) {
    const int inBytes = bytesPerPixelOf(From), outBytes = bytesPerPixelOf(To);
    for (std::size_t i = 0; i < count; ++i) writePixel<To>(out + i * outBytes, readPixel<From>(in + i * inBytes));
}

typedef void (*Converter)(const unsigned char*, unsigned char*, std::size_t);

// Turns the run-time target into a compiled loop for this source, so the format is chosen once per
// image and not once per pixel. Targets without a writer give null.
template <PixelFormat From>
Converter converterTo(PixelFormat to) {
    switch (to) {
        case PixelFormat::RGBA8888: return convertPixels<From, PixelFormat::RGBA8888>;
        case PixelFormat::RGB888: return convertPixels<From, PixelFormat::RGB888>;
        case PixelFormat::RGB565: return convertPixels<From, PixelFormat::RGB565>;
        case PixelFormat::A8: return convertPixels<From, PixelFormat::A8>;
        case PixelFormat::I8: return convertPixels<From, PixelFormat::I8>;
        case PixelFormat::AI88: return convertPixels<From, PixelFormat::AI88>;
        case PixelFormat::RGBA4444: return convertPixels<From, PixelFormat::RGBA4444>;
        case PixelFormat::RGB5A1: return convertPixels<From, PixelFormat::RGB5A1>;
        default: return nullptr;
    }
}

// The pairs the texture converts; a source without alpha has no A8 form.
Converter findConverter(PixelFormat from, PixelFormat to) {
    if (to == from) return nullptr;
    switch (from) {
        // Reading I8 supplies alpha 255, so an A8 result would be 255 throughout and lose the
        // image; the pair is refused. The same holds for RGB888.
        case PixelFormat::I8: return to == PixelFormat::A8 ? nullptr : converterTo<PixelFormat::I8>(to);
        case PixelFormat::AI88: return converterTo<PixelFormat::AI88>(to);
        case PixelFormat::RGB888: return to == PixelFormat::A8 ? nullptr : converterTo<PixelFormat::RGB888>(to);
        case PixelFormat::RGBA8888: return converterTo<PixelFormat::RGBA8888>(to);
        default: return nullptr;
    }
}

// Doubles as the test for a convertible source, so its cases must match those of findConverter; a
// format added in one place alone would be rejected or logged wrongly.
const char* sourceName(PixelFormat from) {
    switch (from) {
        case PixelFormat::I8: return "I8";
        case PixelFormat::AI88: return "AI88";
        case PixelFormat::RGB888: return "RGB888";
        case PixelFormat::RGBA8888: return "RGBA8888";
        default: return nullptr;
    }
}

}  // namespace

// The outputs start as the caller's own buffer and length, and every early return leaves them so.
// A new block is handed out only after a conversion; the caller then owns it and must release it
// with free. Comparing *outData with data tells the two cases apart, and the returned format
// describes whatever *outData points to.
PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat from, PixelFormat to,
                                unsigned char** outData, ssize_t* outDataLen) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    if (to == PixelFormat::AUTO || to == from) return from;
    const char* name = sourceName(from);
    if (!name) {
        log("unsupport convert for format %d to format %d", static_cast<int>(from), static_cast<int>(to));
        return from;
    }
    Converter converter = findConverter(from, to);
    if (!converter) {
        log("Can not convert image format PixelFormat::%s to format ID:%d, we will use it's origin format "
            "PixelFormat::%s",
            name, static_cast<int>(to), name);
        return from;
    }
    // Comes after the format checks, so an unsupported pair is logged even when there are no
    // pixels.
    if (!data || dataLen <= 0) return from;
    // The division drops a trailing partial pixel: 10 bytes of RGB888 are 3 pixels, which become 6
    // bytes of RGB565.
    const std::size_t count = static_cast<std::size_t>(dataLen) / bytesPerPixelOf(from);
    const std::size_t length = count * bytesPerPixelOf(to);
    // Input shorter than one pixel gives length 0. Since malloc(0) may return null, one byte is
    // asked for, so that null here means a failed allocation.
    unsigned char* out = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!out) {
        log("UiTexture2D: no memory to convert %zu pixels", count);
        return from;
    }
    converter(data, out, count);
    *outData = out;
    *outDataLen = static_cast<ssize_t>(length);
    return to;
}

}  // namespace e2d

// The e2d qualifier is needed: the bare name would find this member first and call itself.
UiTexture2D::PixelFormat UiTexture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                          PixelFormat originFormat, PixelFormat format,
                                                          unsigned char** outData, ssize_t* outDataLen) {
    return e2d::convertDataToFormat(data, dataLen, originFormat, format, outData, outDataLen);
}
