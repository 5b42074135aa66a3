#pragma once
// Image files made by outside tools for the image and texture tests: ImageMagick (PNG, JPEG,
// TGA, DDS), astcenc (ASTC, and its own decoding of them) and etc1tool (PKM). The pixels the
// tests start from are computed here; what a lossy tool made is read back through the same
// tool, so a test compares a decoder with an answer it did not produce.
#include <string>
#include <vector>

namespace imagetools {

struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB, 4 RGBA
    std::vector<unsigned char> bytes;

    const unsigned char* at(int x, int y) const { return &bytes[(static_cast<std::size_t>(y) * width + x) * channels]; }
};

// A deterministic picture with gradients, hard edges and an alpha ramp (for 4 channels).
Pixels pattern(int width, int height, int channels);

// Writes `pixels` with ImageMagick's convert to `outPath`; `target` is the output spec
// ("PNG32:", "PNG24:", "" ...) placed before the path and `options` go before it. False when
// the tool failed.
bool writeWithConvert(const Pixels& pixels, const std::string& outPath, const std::string& options = "",
                      const std::string& target = "");
// Reads any file ImageMagick knows into `channels`-channel pixels (1, 3 or 4).
bool readWithConvert(const std::string& path, int channels, Pixels* out);

// astcenc: compress an image file (LDR, fast preset) with a block size like "6x6", and
// decompress an ASTC file to PNG.
bool astcencCompress(const std::string& imagePath, const std::string& astcPath, const std::string& block);
bool astcencDecompress(const std::string& astcPath, const std::string& pngPath);
// etc1tool: PNG (RGB) to PKM, and PKM back to PNG.
bool etc1Encode(const std::string& pngPath, const std::string& pkmPath);
bool etc1Decode(const std::string& pkmPath, const std::string& pngPath);

// ImageMagick writes no DXT3; this makes one from a DXT5 file of `pixels`: the same header
// (code "DXT3") and colour blocks, with each block's alpha stored explicitly in 4 bits.
// Levels past the first are dropped.
bool writeDxt3FromDxt5(const std::string& dxt5Path, const Pixels& pixels, const std::string& dxt3Path);

std::vector<unsigned char> readBytes(const std::string& path);
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// Largest difference of any channel between two pictures of the same shape; -1 when their
// shapes differ.
int maxDifference(const Pixels& a, const Pixels& b);

}  // namespace imagetools
