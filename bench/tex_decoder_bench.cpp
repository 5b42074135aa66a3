// A batch of PNG and JPEG files decoded through the texture decoder (queued on the main
// thread, decoded on its worker, delivered by update) against the same files decoded
// directly with libpng and libjpeg on one thread, in the same run. Printed at the end: the
// decoder's throughput as a share of the direct one (target: at least 0.9x).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"
#include "support/TestFiles.h"
#include "ui2d/texture/TexDecoder.h"
#include "ui2d/texture/UiDecodeProtocol.h"

namespace {

const int kFilesPerKind = 16;
const int kSize = 256;

// Makes the pictures once, in memory, for all the benchmarks. The constructor returns at the first
// failure and leaves ok false, so the vectors may then be partly filled and must not be used.
struct Files {
    testfiles::TempDir folder{"zv_texdecoder_bench"};
    std::vector<std::vector<unsigned char>> png, jpg;
    bool ok = false;
    Files() {
        android::setLogEcho(false);
        for (int i = 0; i < kFilesPerKind; ++i) {
            // A picture with structure and some noise, so neither codec has an easy time.
            std::string raw = folder / ("p" + std::to_string(i) + ".rgba");
            std::vector<unsigned char> pixels(kSize * kSize * 4);
            // Each picture has its own fixed seed, so pictures differ from each other but are the
            // same on every run.
            uint32_t seed = 1234u + i;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    unsigned char* p = &pixels[(y * kSize + x) * 4];
                    // The casts keep the low eight bits, so the red ramp wraps past 255. Green
                    // carries 0 to 15 of noise, and alpha falls from 255 in the top row to 128 in
                    // the bottom one, so the PNG has real transparency to store.
                    p[0] = static_cast<unsigned char>(x + i * 13);
                    p[1] = static_cast<unsigned char>(y * 2 + ((seed >> 24) & 15));
                    p[2] = static_cast<unsigned char>((x ^ y) + i);
                    p[3] = static_cast<unsigned char>(255 - y / 2);
                }
            }
            if (!testfiles::writeFileBytes(raw, pixels)) return;
            std::string size = std::to_string(kSize) + "x" + std::to_string(kSize);
            std::string pngPath = raw + ".png", jpgPath = raw + ".jpg";
            // Raw RGBA has no header, so size and depth are given for each input. PNG32 forces
            // four 8-bit channels, even where a smaller format would do. With && the command fails
            // if either conversion does.
            std::string command = "convert -size " + size + " -depth 8 rgba:'" + raw + "' PNG32:'" + pngPath +
                                  "' && convert -size " + size + " -depth 8 rgba:'" + raw + "' -quality 85 '" +
                                  jpgPath + "'";
            if (std::system(command.c_str()) != 0) return;
            testfiles::Bytes b;
            if (!testfiles::readFileBytes(pngPath, &b)) return;
            png.push_back(b);
            if (!testfiles::readFileBytes(jpgPath, &b)) return;
            jpg.push_back(b);
        }
        ok = true;
    }
};

Files& files() {
    // Made on first use, which is before a benchmark's timed loop, so the conversions are not
    // measured.
    static Files f;
    return f;
}

// The files, or null with the benchmark skipped when they could not be made.
Files* filesOrSkip(benchmark::State& state) {
    Files& f = files();
    if (f.ok) return &f;
    state.SkipWithError("ImageMagick could not make the files");
    return nullptr;
}

// The baseline: plain libpng and libjpeg into RGBA and RGB buffers.
struct PngReader {
    const unsigned char* data;
    std::size_t size, offset;
};

// libpng expects exactly n bytes or no return at all. png_error jumps back to the setjmp in
// decodePngDirect. Comparing with what is left, as offset never exceeds size, avoids an
// overflowing sum.
void readPng(png_structp png, png_bytep out, png_size_t n) {
    PngReader* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (n > r->size - r->offset) png_error(png, "short");
    std::memcpy(out, r->data + r->offset, n);
    r->offset += n;
}

bool decodePngDirect(const std::vector<unsigned char>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Both pointers change after setjmp, and without volatile their values would be indeterminate
    // after the jump. Starting at null makes the frees harmless when an error comes before the
    // allocations.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngReader reader{file.data(), file.size(), 0};
    png_set_read_fn(png, &reader, readPng);
    png_read_info(png, info);
    // No conversions are requested, so rows come out in the file's own format: 256 * 4 = 1024
    // bytes each for these pictures.
    png_read_update_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    std::size_t stride = png_get_rowbytes(png, info);
    pixels = static_cast<unsigned char*>(std::malloc(stride * h));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + y * stride;
    png_read_image(png, rows);
    benchmark::DoNotOptimize(pixels[w]);
    std::free(rows);
    std::free(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// base must stay the first member, because jpegFail casts libjpeg's pointer to it back to the
// whole struct.
struct JpegErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// The standard error_exit ends the process. This one jumps back into decodeJpegDirect, which
// cleans up and returns false.
void jpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

bool decodeJpegDirect(const std::vector<unsigned char>& file) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.base);
    // Set after jpeg_std_error, which fills in the default handlers and would overwrite it.
    errors.base.error_exit = jpegFail;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // This has to come between jpeg_read_header, which sets the default output format, and
    // jpeg_start_decompress, which fixes it. The stride below relies on three bytes a pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
    // jpeg_read_scanlines advances output_scanline itself, which both moves the row pointer and
    // ends the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    benchmark::DoNotOptimize(pixels[0]);
    jpeg_destroy_decompress(&cinfo);
    std::free(pixels);
    return true;
}

void BM_DirectDecode(benchmark::State& state) {
    Files* made = filesOrSkip(state);
    if (!made) return;
    Files& f = *made;
    for (auto _ : state) {
        for (int i = 0; i < kFilesPerKind; ++i) {
            if (!decodePngDirect(f.png[i]) || !decodeJpegDirect(f.jpg[i])) state.SkipWithError("a decode failed");
        }
    }
    // Each iteration decodes 16 PNG and 16 JPEG files, 32 items, in all three benchmarks, so their
    // times compare directly.
    state.SetItemsProcessed(state.iterations() * kFilesPerKind * 2);
}
BENCHMARK(BM_DirectDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 2D image's own decoders on the calling thread: the decoder's work without its hand-offs.
void BM_ImageDecode(benchmark::State& state) {
    Files* made = filesOrSkip(state);
    if (!made) return;
    Files& f = *made;
    for (auto _ : state) {
        for (int i = 0; i < kFilesPerKind; ++i) {
            for (const std::vector<unsigned char>* file : {&f.png[i], &f.jpg[i]}) {
                e2d::Image* image = new e2d::Image();
                if (!image->initWithImageData(file->data(), static_cast<ssize_t>(file->size()), true))
                    state.SkipWithError("a decode failed");
                image->release();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFilesPerKind * 2);
}
BENCHMARK(BM_ImageDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

class Receiver : public UiDecodeProtocol {
public:
    // Counts a failed decode as delivered too, since the waiting loop would otherwise never reach
    // its total. The images are released here, so they do not pile up from batch to batch.
    void setDecodeData(std::vector<TexDecoder::TextureDecoderResult>& results, bool multi) override {
        ++delivered;
        if (!multi) ++failed;
        for (auto& r : results) r.image->release();
    }
    int delivered = 0;
    int failed = 0;
};

void BM_TexDecoderDecode(benchmark::State& state) {
    Files* made = filesOrSkip(state);
    if (!made) return;
    Files& f = *made;
    TexDecoder* decoder = new TexDecoder();
    // Started before the timed loop, so starting the worker is not part of the result.
    decoder->Start();
    Receiver receiver;
    for (auto _ : state) {
        // Only delivered starts again with each batch. failed adds up over the whole run and is
        // checked once after the loop.
        receiver.delivered = 0;
        for (int i = 0; i < kFilesPerKind; ++i) {
            decoder->DecodeOneTextureAsync("png", f.png[i].data(), static_cast<ssize_t>(f.png[i].size()), nullptr, 0,
                                           &receiver, 0);
            decoder->DecodeOneTextureAsync("jpg", f.jpg[i].data(), static_cast<ssize_t>(f.jpg[i].size()), nullptr, 0,
                                           &receiver, 0);
        }
        // Deliveries as fast as they come: what is measured is the decoding road itself.
        while (receiver.delivered < kFilesPerKind * 2) {
            if (decoder->decodedCount() == 0) std::this_thread::yield();
            decoder->update(0);
        }
    }
    if (receiver.failed) state.SkipWithError("a decode failed");
    decoder->release();
    state.SetItemsProcessed(state.iterations() * kFilesPerKind * 2);
}
// Wall time is needed because the decoding happens on another thread, which this thread's CPU time
// would miss. It also adds the "/real_time" ending that main looks up.
BENCHMARK(BM_TexDecoderDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    char what[160];
    std::snprintf(what, sizeof what, "batch of %d PNG + %d JPEG (%dx%d): decoder / direct time", kFilesPerKind,
                  kFilesPerKind, kSize, kSize);
    reporter.printRatio(what, "BM_TexDecoderDecode/real_time", "BM_DirectDecode/real_time");
    reporter.printRatio("the same through the 2D image on one thread / direct time", "BM_ImageDecode/real_time",
                        "BM_DirectDecode/real_time");
    double r = reporter.ratio("BM_TexDecoderDecode/real_time", "BM_DirectDecode/real_time");
    // The check skips the line when there is no usable ratio and prevents a division by zero. The
    // share is the inverse of the time ratio: a decoder taking 1.25 times as long prints 0.80x,
    // below the target.
    if (r > 0)
        std::printf("%-60s %6.2fx (target at least 0.90x)\n", "decoder throughput as a share of the direct one",
                    1.0 / r);
    benchmark::Shutdown();
    return 0;
}
