#pragma once
// Voice recordings: 8 kHz, 16-bit little-endian, mono PCM to the AMR-NB single-channel
// file storage format ("#!AMR\n" then frames) at 12.2 kbit/s, and back to PCM or WAV.
// A PCM frame is 160 samples (320 bytes, 20 ms); every AMR frame decodes to one.

// Encodes `size` bytes of PCM into `out` and returns the AMR byte count (the 6-byte magic
// included). A trailing partial frame is dropped. `out` may be `pcm` itself; it must hold
// at least max(size, 6) bytes (the output never overtakes the input). Quiet recordings
// whose peak has no bit of 0x8FFF are amplified by doubling, saturated to 16 bits.
int pcmToAmrEndode(char* pcm, int size, char* out);

// Reads the whole PCM file, encodes it and writes the AMR file (created or truncated).
// 0 on success; 1 when the PCM file cannot be opened or is empty, or the AMR file cannot
// be written completely (a partial file is removed).
int changePcmToAmrAndSave(const char* pcmPath, const char* amrPath);

// PCM bytes that decoding the AMR file image gives (320 per frame); 0 without the magic.
int AmrDecodedSize(const char* amr, int length);

// Decodes an AMR file image into `pcm`, which must hold AmrDecodedSize(amr, length)
// bytes; returns the PCM byte count, 0 when it does not begin with "#!AMR\n". A last
// frame cut short is decoded as if padded with zeros.
int AmrToPcmDecode(const char* amr, int length, char* pcm);
// The same, writing at most `capacity` bytes: decoding stops before a frame that would
// not fit.
int AmrToPcmDecode(const char* amr, int length, char* pcm, int capacity);

// Decodes into `out` from offset 44 and writes the 44-byte WAV header in front; returns
// 44 + the PCM byte count. `out` must hold 44 + AmrDecodedSize(amr, length) bytes.
int AmrToWav(const char* amr, int length, char* out);

constexpr int kWavHeaderSize = 44;
constexpr int kPcmFrameBytes = 320;
