#pragma once
// The 2D engine's image: encoded bytes (PNG, JPEG, TGA, and the compressed containers PKM,
// PVR, ASTC and DDS) turned into pixels or compressed blocks that a texture uploads.
//
// Images come from downloaded packages, so every decoder checks what a header claims (width,
// height, block sizes, levels, payload) against the bytes present before it reads or
// allocates anything, and fails with a log line when the file does not hold it.
//
// An image may be decoded on any thread (the texture decoder's and the texture cache's
// loaders make them); it is then handed to the main thread, which makes the texture. One
// image is used by one thread at a time.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/textures/PixelFormat.h"

namespace e2d {

class Image : public Ref {
public:
    enum class Format { JPG, PNG, TIFF, WEBP, PVR, ETC, S3TC, ATITC, TGA, ASTC, RAW_DATA, UNKNOWN };

    struct MipmapInfo {
        unsigned char* address = nullptr;
        int len = 0;
    };
    static const int MIPMAP_MAX = 16;

    Image();
    ~Image() override;

    // Reads the whole file through the 2D file utilities and decodes it without copying.
    bool initWithImageFile(const std::string& path);
    // The same, for the loader threads: the read goes through the file utilities' route
    // that needs no main-thread state.
    bool initWithImageFileThreadSafe(const std::string& path);
    // Decodes `data`. With noCopy the image may keep pointing into `data` for compressed
    // formats (see keepsSourceBytes); the caller keeps it alive as long as the image, or
    // hands it over with adoptSourceBytes. Without noCopy the image works on its own copy.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen, bool noCopy = false);

    // The decoders, each on the whole file's bytes. The compressed ones keep pointing into
    // `data` (not copied).
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithTGAData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithASTCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    // Not supported: both answer false.
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);

    Format detectFormat(const unsigned char* data, ssize_t dataLen) const;
    static bool isPng(const unsigned char* data, ssize_t dataLen);
    static bool isJpg(const unsigned char* data, ssize_t dataLen);
    static bool isEtc(const unsigned char* data, ssize_t dataLen);
    static bool isPvr(const unsigned char* data, ssize_t dataLen);
    static bool isAstc(const unsigned char* data, ssize_t dataLen);
    static bool isS3TC(const unsigned char* data, ssize_t dataLen);
    // The runtime graphics device's ASTC support.
    static bool isAstcGraphics();
    // Whether the runtime graphics device takes textures of a runtime format.
    static bool isRuntimeFormatSupported(int runtimeFormat);
    // The device is main-thread only, but images are decoded on loader threads: its answers
    // are copied here once (bit f set: format f is taken). takeDeviceFormats copies them from
    // the installed device and must run on the main thread; until then nothing compressed is
    // taken as supported, so ASTC is decoded on the processor.
    static void takeDeviceFormats();
    static void setDeviceFormats(uint64_t formatBits);
    static uint64_t getDeviceFormats();

    // The big-endian 16-bit format field at bytes 6-7 of a 16-byte PKM header.
    static int etc1_pkm_get_format(const unsigned char* header);

    unsigned char* getData() const { return m_data; }
    ssize_t getDataLen() const { return m_dataLen; }
    Format getFileType() const { return m_fileType; }
    PixelFormat getRenderFormat() const { return m_renderFormat; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getDepth() const { return m_depth; }
    int getNumberOfMipmaps() const { return m_numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return m_mipmaps; }
    bool hasPremultipliedAlpha() const { return m_hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return m_filePath; }
    // The runtime format compressed data is uploaded as; 0 when the pixel format decides.
    int getRuntimeFormat() const { return m_runtimeFormat; }
    int getBitPerPixel() const { return bitsPerPixelOf(m_renderFormat); }
    bool isCompressed() const { return isCompressedPixelFormat(m_renderFormat) || m_runtimeFormat != 0; }

    // The image's data points into the bytes it was decoded from (compressed formats decoded
    // with noCopy).
    bool keepsSourceBytes() const { return m_dataInSource && !m_source; }
    // Takes over the malloc'd block the image was decoded from with noCopy (it is freed with
    // the image), so the image's data outlives its decoder's buffers.
    void adoptSourceBytes(unsigned char* bytes);

    // Decode JPEG to RGBA8888 (alpha 255) instead of RGB888.
    void setFourChannel(bool fourChannel) { m_fourChannel = fourChannel; }
    bool isFourChannel() const { return m_fourChannel; }
    void set16Bit(bool on) { m_16bit = on; }
    bool is16Bit() const { return m_16bit; }
    void setDither(bool on) { m_dither = on; }
    bool isDither() const { return m_dither; }

    // The separate alpha image (retained; the previous one is released).
    void setAlphaImage(Image* alphaImage);
    Image* getAlphaImage() const { return m_alphaImage; }
    // Puts the alpha image's values into this image's alpha. Skipped with a log line (and
    // false) unless the alpha image has this image's width and height and both hold the
    // bytes their formats need.
    bool mergeAlpha(Image* alphaImage);
    // RGB888 to RGB565 and RGBA8888 to RGBA4444 (with error diffusion when the dither flag
    // is set), then the same for an RGB888 alpha image. Other formats are left alone.
    void convert16bit();

private:
    void resetPixels();
    // Sets the image's own decoded pixels (a malloc'd block it then owns).
    void setOwnedPixels(unsigned char* pixels, std::size_t length, PixelFormat format, int width, int height);
    // Points the image at `count` compressed levels inside the bytes it decodes.
    void setSourceLevels(const MipmapInfo* levels, int count, PixelFormat format, int width, int height);
    // Points the image at `levels` (at most MIPMAP_MAX) levels of `format` laid end to end from
    // `offset` of the file's `size` bytes, from width x height, each level halving both. False
    // with a log line naming the file `kind` when a level is empty, over 2 GiB or needs more
    // bytes than are left.
    bool setSourceChain(const unsigned char* data, std::size_t size, std::size_t offset, uint32_t levels,
                        PixelFormat format, uint32_t width, uint32_t height, const char* kind);
    // Copies pixels the image only points at into a block of its own (first level only).
    bool ensureOwnedPixels();
    std::size_t firstLevelLength() const {
        return static_cast<std::size_t>(m_numberOfMipmaps > 0 ? m_mipmaps[0].len : m_dataLen);
    }
    void convertPixels16(bool dither);
    bool loadFile(const std::string& path, bool threadSafe);

    unsigned char* m_data = nullptr;
    ssize_t m_dataLen = 0;
    bool m_ownsData = false;      // m_data is a block of its own
    bool m_dataInSource = false;  // m_data points into the decoded bytes
    unsigned char* m_source = nullptr;  // the bytes decoded from, when the image owns them
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    Format m_fileType = Format::UNKNOWN;
    PixelFormat m_renderFormat = PixelFormat::NONE;
    MipmapInfo m_mipmaps[MIPMAP_MAX];
    int m_numberOfMipmaps = 0;
    bool m_hasPremultipliedAlpha = false;
    std::string m_filePath;

    Image* m_alphaImage = nullptr;
    bool m_fourChannel = false;
    bool m_16bit = false;
    bool m_dither = false;
    int m_runtimeFormat = 0;
};

}  // namespace e2d
