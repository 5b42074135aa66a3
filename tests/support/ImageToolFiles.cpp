/*
 * Computes test pictures and runs convert, identify, astcenc and etc1tool through the shell to
 * turn them into image files and back. Pixels pass to and from ImageMagick as headerless 8-bit raw
 * files placed beside the image, so their size and channel order have to travel on the command
 * line or be asked for separately. The commands sent through run() succeed by exit code and print
 * the tool's output to stderr when they fail. The DXT3 writer runs no tool: it rebuilds the file
 * in memory from a DXT5 one.
 */
#include "support/ImageToolFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace imagetools {

namespace {

// The format prefix tells convert how to slice the raw bytes; a count other than 1 or 3 is taken
// as four channels.
const char* rawKind(int channels) { return channels == 1 ? "gray" : channels == 3 ? "rgb" : "rgba"; }

// The quotes also keep the shell from expanding the brackets of a "[0]" suffix.
std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

bool run(const std::string& command) {
    std::string output;
    int code = zvtest::runShell(command + " 2>&1", &output);
    if (code != 0) std::fprintf(stderr, "command failed (%d): %s\n%s\n", code, command.c_str(), output.c_str());
    return code == 0;
}

}  // namespace

Pixels pattern(int width, int height, int channels) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.bytes.resize(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* px = &p.bytes[(static_cast<std::size_t>(y) * width + x) * channels];
            // Dividing by width - 1 makes the last column reach 255: a width of 5 gives 0, 63,
            // 127, 191, 255. A side of one pixel would divide by zero, so it gets 0.
            int r = width > 1 ? x * 255 / (width - 1) : 0;
            int g = height > 1 ? y * 255 / (height - 1) : 0;
            int b = ((x / 4 + y / 4) % 2) ? 220 : 30;  // a checker with hard edges
            if (channels == 1) {
                px[0] = static_cast<unsigned char>((r + g + b) / 3);
                continue;
            }
            px[0] = static_cast<unsigned char>(r);
            px[1] = static_cast<unsigned char>(g);
            px[2] = static_cast<unsigned char>(b);
            // Alpha rises along the diagonal, from 0 at the first pixel to 255 at the last; in a
            // 4x4 picture (1, 2) gets 3 * 255 / 6 = 127. A 1x1 picture would divide by zero, hence
            // the fallback to 1.
            if (channels == 4) px[3] = static_cast<unsigned char>((x + y) * 255 / (width + height - 2 > 0 ? width + height - 2 : 1));
        }
    }
    return p;
}

std::vector<unsigned char> readBytes(const std::string& path) {
    testfiles::Bytes bytes;
    testfiles::readFileBytes(path, &bytes);
    return bytes;
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    return testfiles::writeFileBytes(path, bytes);
}

bool writeWithConvert(const Pixels& pixels, const std::string& outPath, const std::string& options,
                      const std::string& target) {
    std::string raw = outPath + ".in.raw";
    if (!writeBytes(raw, pixels.bytes)) return false;
    // For an 8x4 RGBA picture this gives: convert -size 8x4 -depth 8 rgba:'a.png.in.raw' OPTIONS
    // 'PNG32:a.png'. The options stay unquoted so that the shell splits them into separate
    // arguments.
    std::string command = "convert -size " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height) +
                          " -depth 8 " + rawKind(pixels.channels) + ":" + shellQuoted(raw) + " " + options + " " +
                          shellQuoted(target + outPath);
    bool ok = run(command);
    std::remove(raw.c_str());
    return ok;
}

bool readWithConvert(const std::string& path, int channels, Pixels* out) {
    std::string raw = path + ".out.raw";
    std::string size;
    // "[0]" picks the first image of a file that holds several, so one size is printed and one raw
    // file is written.
    if (zvtest::runShell("identify -format '%w %h' " + shellQuoted(path + "[0]"), &size) != 0) return false;
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%d %d", &w, &h) != 2) return false;
    if (!run("convert " + shellQuoted(path + "[0]") + " -depth 8 " + rawKind(channels) + ":" + shellQuoted(raw))) return false;
    out->width = w;
    out->height = h;
    out->channels = channels;
    out->bytes = readBytes(raw);
    std::remove(raw.c_str());
    // A raw file that is missing or short shows up here as a wrong byte count; *out has been
    // filled by then even when the result is false.
    return out->bytes.size() == static_cast<std::size_t>(w) * h * channels;
}

bool astcencCompress(const std::string& imagePath, const std::string& astcPath, const std::string& block) {
    return run("astcenc -cl " + shellQuoted(imagePath) + " " + shellQuoted(astcPath) + " " + block + " -fast -silent");
}

bool astcencDecompress(const std::string& astcPath, const std::string& pngPath) {
    return run("astcenc -dl " + shellQuoted(astcPath) + " " + shellQuoted(pngPath) + " -silent");
}

bool etc1Encode(const std::string& pngPath, const std::string& pkmPath) {
    return run("etc1tool " + shellQuoted(pngPath) + " --encode -o " + shellQuoted(pkmPath));
}

bool etc1Decode(const std::string& pkmPath, const std::string& pngPath) {
    return run("etc1tool " + shellQuoted(pkmPath) + " --decode -o " + shellQuoted(pngPath));
}

bool writeDxt3FromDxt5(const std::string& dxt5Path, const Pixels& pixels, const std::string& dxt3Path) {
    std::vector<unsigned char> in = readBytes(dxt5Path);
    // Partial blocks count as whole ones: a width of 5 needs (5 + 3) / 4 = 2 blocks.
    const int bw = (pixels.width + 3) / 4, bh = (pixels.height + 3) / 4;
    if (pixels.channels != 4 || in.size() < 128 + static_cast<std::size_t>(bw) * bh * 16) return false;
    // The DDS magic and header take 128 bytes together; the four-character format code sits at
    // offset 84 and the little-endian mipmap count at 28.
    std::vector<unsigned char> out(in.begin(), in.begin() + 128);
    std::memcpy(&out[84], "DXT3", 4);
    out[28] = 1, out[29] = out[30] = out[31] = 0;  // one level
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const unsigned char* block = &in[128 + (static_cast<std::size_t>(by) * bw + bx) * 16];
            unsigned char alpha[8] = {0};
            for (int i = 0; i < 16; ++i) {
                int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // The shift keeps the top four bits, so 255 becomes 15 and 127 becomes 7. Block
                // pixels beyond the picture's edge count as opaque.
                int a = (x < pixels.width && y < pixels.height) ? pixels.at(x, y)[3] >> 4 : 15;
                // Two pixels share a byte, the even one in the low half: pixel 5 goes to the high
                // half of alpha[2].
                alpha[i / 2] |= static_cast<unsigned char>(a << (4 * (i % 2)));
            }
            out.insert(out.end(), alpha, alpha + 8);
            out.insert(out.end(), block + 8, block + 16);  // the colour half of the DXT5 block
        }
    }
    return writeBytes(dxt3Path, out);
}

int maxDifference(const Pixels& a, const Pixels& b) {
    // The byte counts are compared too, because the loop indexes both buffers by the length of the
    // first.
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.bytes.size() != b.bytes.size())
        return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        int d = std::abs(static_cast<int>(a.bytes[i]) - static_cast<int>(b.bytes[i]));
        if (d > worst) worst = d;
    }
    return worst;
}

}  // namespace imagetools
