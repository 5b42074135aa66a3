/*
 * Converts 16-bit mono PCM at 8000 samples per second to AMR and back, in memory or from file to
 * file, and wraps decoded speech as WAV. Encoding scans the whole recording for its gain first,
 * then compresses it frame by frame and puts the magic in front last. Decoding walks the frames by
 * their header bytes; AmrDecodedSize takes the same walk without decoding, which is how a caller
 * learns the buffer size beforehand. Each call creates and releases its own codec instance, so no
 * state carries over between calls.
 */
#include "host/VoiceConversion.h"

#include <interf_dec.h>
#include <interf_enc.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"

namespace {

const char kAmrMagic[] = "#!AMR\n";
constexpr int kAmrMagicSize = 6;
constexpr int kFrameSamples = 160;
// Payload bytes after the header byte, by frame type (bits 3 to 6 of the header).
constexpr int kPayloadSize[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0};
// Most PCM frames one call can report: the byte counts are ints.
constexpr int kMaxFrames = (INT_MAX - kWavHeaderSize) / kPcmFrameBytes;

// Builds the value from bytes, low byte first, so the buffer needs no alignment and the host's
// byte order does not matter. Bytes FF FF give 0xFFFF, which is -1.
int16_t readSample(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

void writeSample(char* p, int16_t s) {
    uint16_t u = static_cast<uint16_t>(s);
    p[0] = static_cast<char>(u & 0xFF);
    p[1] = static_cast<char>(u >> 8);
}

void write32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void write16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

bool hasMagic(const char* amr, int length) {
    return amr != nullptr && length >= kAmrMagicSize && std::memcmp(amr, kAmrMagic, kAmrMagicSize) == 0;
}

// Doublings that bring the peak to one of the bits of 0x8FFF; silence gets none.
int gainShift(const char* pcm, int samples) {
    int peak = 0;
    for (int i = 0; i < samples; ++i) peak = std::max<int>(peak, readSample(pcm + 2 * i));
    if (peak <= 0) return 0;
    int shift = 0;
    uint16_t p = static_cast<uint16_t>(peak);
    while ((p & 0x8FFF) == 0) {
        p = static_cast<uint16_t>(p << 1);
        ++shift;
    }
    return shift;
}

}  // namespace

// Returns the bytes written to out, or 0 when out is null or no encoder can be made. Null or empty
// input still yields the 6-byte magic, so out needs at least that much room. Samples after the
// last whole frame are dropped.
int pcmToAmrEndode(char* pcm, int size, char* out) {
    if (out == nullptr) return 0;
    if (pcm == nullptr || size < 0) size = 0;
    // The argument turns on discontinuous transmission, so quiet passages may give shorter frames;
    // that is why the output advances by the returned length and not by a fixed step.
    void* encoder = Encoder_Interface_init(1);
    if (encoder == nullptr) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "pcmToAmrEndode: no AMR encoder");
        return 0;
    }
    const int shift = gainShift(pcm, size / 2);
    const int frames = size / kPcmFrameBytes;
    int written = kAmrMagicSize;
    for (int f = 0; f < frames; ++f) {
        // The frame is copied before encoding: with out == pcm the first frame's output
        // lands on its own input.
        short speech[kFrameSamples];
        const char* in = pcm + f * kPcmFrameBytes;
        for (int i = 0; i < kFrameSamples; ++i) {
            // Multiplied rather than shifted left, because the sample may be negative. The int
            // result has room beyond 16 bits for the clamp below to work on.
            int v = readSample(in + 2 * i) * (1 << shift);
            // Saturated, so an amplified peak never wraps to the opposite sign.
            speech[i] = static_cast<short>(std::min(32767, std::max(-32768, v)));
        }
        unsigned char encoded[64];
        int n = Encoder_Interface_Encode(encoder, MR122, speech, encoded, 0);
        if (n > 0) {
            std::memcpy(out + written, encoded, n);
            written += n;
        }
    }
    Encoder_Interface_exit(encoder);
    std::fprintf(stderr, "\n%s%i%s%i%s\n", "Frame structure AMR MIME file storage format: ", frames, " frames, ",
                 written, " bytes.");
    // Written last: when out is the same buffer as pcm, these six bytes are input that the gain
    // scan and the first frame must read before they are replaced.
    std::memcpy(out, kAmrMagic, kAmrMagicSize);
    return written;
}

// Returns 0 on success and 1 on any failure. The input is read completely and closed before the
// output is opened, and the encoding is done in place in one buffer.
int changePcmToAmrAndSave(const char* pcmPath, const char* amrPath) {
    if (pcmPath == nullptr || amrPath == nullptr) return 1;
    std::FILE* in = std::fopen(pcmPath, "rb");
    if (in == nullptr) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "changePcmToAmrAndSave: cannot open %s", pcmPath);
        return 1;
    }
    long size = -1;
    if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
    std::rewind(in);
    if (size <= 0 || size > INT_MAX) {
        std::fclose(in);
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "changePcmToAmrAndSave: %s is empty or unreadable", pcmPath);
        return 1;
    }
    // At least six bytes, since even a recording of 2 bytes is encoded to the bare magic.
    std::vector<char> buffer(std::max<long>(size, kAmrMagicSize));
    size_t got = std::fread(buffer.data(), 1, size, in);
    std::fclose(in);
    if (got != static_cast<size_t>(size)) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "changePcmToAmrAndSave: short read of %s", pcmPath);
        return 1;
    }
    int amrSize = pcmToAmrEndode(buffer.data(), static_cast<int>(size), buffer.data());
    // Checked before the output is opened, because opening with "wb" would already empty an
    // existing file.
    if (amrSize < kAmrMagicSize) return 1;

    std::FILE* out = std::fopen(amrPath, "wb");
    if (out == nullptr) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "changePcmToAmrAndSave: cannot create %s", amrPath);
        return 1;
    }
    struct stat info;
    // Must be asked while the stream is open; its descriptor is gone after fclose.
    bool regular = fstat(fileno(out), &info) == 0 && S_ISREG(info.st_mode);
    bool complete = std::fwrite(buffer.data(), 1, amrSize, out) == static_cast<size_t>(amrSize);
    // Buffered data may reach the disk as late as fclose, so its result counts as part of the
    // write. It stands first in the condition so that the stream is closed even after a short
    // fwrite.
    complete = (std::fclose(out) == 0) && complete;
    if (!complete) {
        // A cut-off recording must not pass for a whole one. Only a plain file is
        // removed: a device or pipe given as the path is not ours to delete.
        if (regular) std::remove(amrPath);
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "changePcmToAmrAndSave: short write of %s", amrPath);
        return 1;
    }
    return 0;
}

// Counts frames from their headers. A header byte 0x3C gives type 7 with 31 payload bytes, so the
// walk moves on by 32. A last frame that is cut short counts in full, as the decoder also produces
// a full frame for it. Returns 0 without the magic.
int AmrDecodedSize(const char* amr, int length) {
    if (!hasMagic(amr, length)) return 0;
    int frames = 0;
    for (int64_t pos = kAmrMagicSize; pos < length && frames < kMaxFrames; ++frames) {
        int type = (static_cast<unsigned char>(amr[pos]) >> 3) & 0x0F;
        pos += 1 + kPayloadSize[type];
    }
    return frames * kPcmFrameBytes;
}

// Here pcm must hold AmrDecodedSize(amr, length) bytes.
int AmrToPcmDecode(const char* amr, int length, char* pcm) {
    return AmrToPcmDecode(amr, length, pcm, AmrDecodedSize(amr, length));
}

int AmrToPcmDecode(const char* amr, int length, char* pcm, int capacity) {
    void* decoder = Decoder_Interface_init();
    if (decoder == nullptr) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "AmrToPcmDecode: no AMR decoder");
        return 0;
    }
    if (!hasMagic(amr, length) || pcm == nullptr) {
        Decoder_Interface_exit(decoder);
        return 0;
    }
    int frames = 0;
    int written = 0;
    int64_t pos = kAmrMagicSize;
    // Stops before a frame that would not fit completely, so capacity is never exceeded and the
    // result is a whole number of frames. The sum is taken in 64 bits because it could pass
    // INT_MAX near the limit.
    while (pos < length && frames < kMaxFrames && int64_t(written) + kPcmFrameBytes <= capacity) {
        const unsigned char header = static_cast<unsigned char>(amr[pos]);
        const int payload = kPayloadSize[(header >> 3) & 0x0F];
        // The decoder reads a whole frame of its type: a frame cut short by the end of the
        // file is decoded from a zero-padded copy.
        unsigned char frame[64] = {};
        frame[0] = header;
        // Zero when the header is the last byte of the input; the payload then stays all zeros.
        int64_t available = std::min<int64_t>(payload, length - pos - 1);
        if (available > 0) std::memcpy(frame + 1, amr + pos + 1, static_cast<size_t>(available));
        short samples[kFrameSamples];
        Decoder_Interface_Decode(decoder, frame, samples, 0);
        for (int i = 0; i < kFrameSamples; ++i) writeSample(pcm + written + 2 * i, samples[i]);
        written += kPcmFrameBytes;
        ++frames;
        pos += 1 + payload;
    }
    Decoder_Interface_exit(decoder);
    std::fprintf(stderr, "\n%s%i%s\n", "Decoded ", frames, " frames.");
    return written;
}

// The buffer needs kWavHeaderSize plus AmrDecodedSize bytes. Samples are decoded straight to their
// final place behind the header, which is filled in afterwards because it holds their size. Input
// without the magic gives a valid header with no samples.
int AmrToWav(const char* amr, int length, char* out) {
    if (out == nullptr) return 0;
    int data = AmrToPcmDecode(amr, length, out + kWavHeaderSize, AmrDecodedSize(amr, length));
    std::memcpy(out, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 bytes of header follow them, then the
    // samples. For 320 bytes of samples it is 356.
    write32(out + 4, 36 + static_cast<uint32_t>(data));
    std::memcpy(out + 8, "WAVE", 4);
    std::memcpy(out + 12, "fmt ", 4);
    write32(out + 16, 16);
    write16(out + 20, 1);      // PCM
    write16(out + 22, 1);      // mono
    write32(out + 24, 8000);   // samples per second
    write32(out + 28, 16000);  // bytes per second
    write16(out + 32, 2);      // block align
    write16(out + 34, 16);     // bits per sample
    std::memcpy(out + 36, "data", 4);
    write32(out + 40, static_cast<uint32_t>(data));
    return kWavHeaderSize + data;
}
