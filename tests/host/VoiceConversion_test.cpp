// Voice conversion: PCM to AMR checked frame by frame and decoded by ffmpeg's own AMR
// decoder, WAV output read by Python's wave module, speech from espeak-ng, the gain step,
// the decoder's bounds and the file round trip; and the script module "media".
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/MediaLua.h"
#include "host/VoiceConversion.h"
#include "platform/android/AndroidLog.h"
#include "script/libs/NativeLibs.h"
#include "support/LuaTestState.h"
#include "support/ShellCommand.h"
#include "support/TestFiles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Stores the low 16 bits, low byte first. A value out of range wraps: 0x8000 goes in as 00 80 and
// sampleAt reads it back as -32768, which the gain test relies on for its unsaturated recording.
void putSample(std::string* pcm, int v) {
    pcm->push_back(static_cast<char>(v & 0xFF));
    pcm->push_back(static_cast<char>((v >> 8) & 0xFF));
}

// `i` counts samples, not bytes. Each byte passes through unsigned char, since a signed char above
// 0x7F would extend its sign over the high byte; the cast to int16_t then restores the sample's
// own sign.
int sampleAt(const std::string& pcm, size_t i) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(pcm[2 * i]) |
                                                      (static_cast<unsigned char>(pcm[2 * i + 1]) << 8)));
}

// `samples` of a sine at `hz`, 8 kHz, with the given amplitude.
std::string tone(size_t samples, double amplitude, double hz = 440) {
    std::string pcm;
    // The amplitude must stay within 32767, or putSample wraps the peaks. 160 samples, 20 ms at
    // this rate, make one AMR frame.
    for (size_t i = 0; i < samples; ++i) putSample(&pcm, static_cast<int>(std::lround(amplitude * std::sin(2 * kPi * hz * i / 8000.0))));
    return pcm;
}

std::string encode(std::string pcm) {
    // The AMR is smaller than the PCM once there is a whole frame (320 bytes in, 6 + 32 out), so
    // the input's size is enough; the minimum of 6 leaves room for the magic when the recording is
    // empty.
    std::string out(std::max<size_t>(pcm.size(), 6), '\0');
    int n = pcmToAmrEndode(&pcm[0], static_cast<int>(pcm.size()), &out[0]);
    out.resize(n);
    return out;
}

// The frame types of an AMR file image, walked by each header's type; false when the
// image is not a well-formed single-channel file (magic, padding bits, whole frames).
bool amrFrameTypes(const std::string& amr, std::vector<int>* types) {
    // Bytes that follow the header, by frame type: type 7 has 31, hence the 32-byte frames counted
    // in the tests, and type 15 has none.
    static const int payload[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0};
    types->clear();
    if (amr.compare(0, 6, "#!AMR\n") != 0) return false;
    size_t pos = 6;
    while (pos < amr.size()) {
        unsigned char h = static_cast<unsigned char>(amr[pos]);
        if ((h & 0x83) != 0) return false;  // F bit and padding must be 0
        // The type sits in bits 3 to 6: a header of 0x3C gives 7, and 0x7C gives 15.
        int type = (h >> 3) & 15;
        types->push_back(type);
        pos += 1 + payload[type];
    }
    // A last frame cut short carries `pos` past the end, so only an image of whole frames gets
    // true. On false, `types` still holds the frames walked so far.
    return pos == amr.size();
}

using testfiles::fileExists;
using testfiles::readFileText;
using testfiles::writeFileText;

// Gives the raw status of std::system, where 0 means success. A tool that is not installed gives
// another value, so the tests that need it fail rather than skip.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Standard output of a command.
std::string output(const std::string& command) {
    // The command's status is dropped; a failure shows only as text other than the expected one.
    std::string out;
    zvtest::runShell(command, &out);
    return out;
}

class VoiceConversion : public ::testing::Test {
protected:
    void SetUp() override { android::setLogEcho(false); }
    std::string path(const std::string& name) const { return dir / name; }

    // Googletest builds the fixture anew for each test, so this object lives for one test only.
    testfiles::TempDir dir{"zv_voice"};
};

TEST_F(VoiceConversion, WholeFramesAreEncodedAfterTheMagic) {
    struct Case {
        size_t bytes;
        int frames;
    };
    // A frame is 320 bytes of PCM and a remainder is dropped: 700 bytes give 2 frames and lose 60,
    // while 100 bytes give no frame and leave just the magic.
    const Case cases[] = {{640, 2}, {700, 2}, {100, 0}, {3200, 10}, {0, 0}};
    for (const Case& c : cases) {
        std::string pcm = tone(c.bytes / 2, 9000);
        if (c.bytes % 2) pcm.push_back('\0');
        // The encoder reports on stderr; it is captured both to keep the test output quiet and to
        // compare the report below.
        testing::internal::CaptureStderr();
        std::string amr = encode(pcm);
        std::string err = testing::internal::GetCapturedStderr();
        std::vector<int> types;
        ASSERT_TRUE(amrFrameTypes(amr, &types)) << c.bytes;
        EXPECT_EQ(static_cast<int>(types.size()), c.frames) << c.bytes;
        // A steady loud tone is speech throughout: 12.2 kbit/s frames of 32 bytes.
        EXPECT_EQ(amr.size(), 6u + 32u * c.frames) << c.bytes;
        for (int t : types) EXPECT_EQ(t, 7);
        EXPECT_EQ(err, "\nFrame structure AMR MIME file storage format: " + std::to_string(c.frames) + " frames, " +
                           std::to_string(amr.size()) + " bytes.\n");
    }
}

// With one buffer for both sides, the 6 bytes of magic land on the first three samples, so the
// first frame must have been read by then. From there on the writing stays behind: 38 bytes
// written after 320 read, 70 after 640.
TEST_F(VoiceConversion, EncodingInPlaceGivesTheSameFile) {
    // Pitch and loudness change after 40 frames, so samples read from the wrong place would show
    // in the result.
    std::string pcm = tone(160 * 40, 12000, 300) + tone(160 * 10, 3000, 900);
    std::string separate = encode(pcm);
    std::string buffer = pcm;
    int n = pcmToAmrEndode(&buffer[0], static_cast<int>(buffer.size()), &buffer[0]);
    EXPECT_EQ(buffer.substr(0, n), separate);
}

TEST_F(VoiceConversion, SilenceIsEncodedAsItIs) {
    // 25 frames with a peak of zero. Doubling never gives zero a bit, so the gain step has to let
    // such a recording pass instead of waiting for one.
    std::string silence(320 * 25, '\0');
    std::string amr = encode(silence);
    std::vector<int> types;
    ASSERT_TRUE(amrFrameTypes(amr, &types));
    EXPECT_EQ(types.size(), 25u);
    // Discontinuous transmission: after its hangover the encoder only sends silence
    // descriptors and no-data frames.
    EXPECT_TRUE(types.back() == 8 || types.back() == 15);
    // Less than 25 frames of 32 bytes, so some frames did shrink.
    EXPECT_LT(amr.size(), 6u + 32u * 25);
}

// The peak is doubled until it has a bit of 0x8FFF; every sample is shifted by that many
// doublings and saturated, so encoding the recording equals encoding it pre-shifted.
TEST_F(VoiceConversion, GainStepDoublesQuietPeaksAndSaturates) {
    struct Case {
        int peak;
        int shift;
    };
    // Only peaks whose low 12 bits are zero are doubled. 0x1000 goes through 0x2000 and 0x4000 to
    // 0x8000 in three steps, 0x3000 through 0x6000 to 0xC000 in two. 0x1001 and 0x0800 already
    // have a bit of the mask and stay as they are.
    const Case cases[] = {{0x1000, 3}, {0x3000, 2}, {0x7000, 1}, {0x1001, 0}, {0x0800, 0}, {0x6FFF, 0}};
    // Multiplies rather than shifts, as a left shift of a negative sample was undefined before
    // C++20. Without `saturate`, putSample wraps what does not fit.
    auto shifted = [](const std::string& pcm, int shift, bool saturate) {
        std::string out;
        for (size_t i = 0; i < pcm.size() / 2; ++i) {
            int v = sampleAt(pcm, i) * (1 << shift);
            if (saturate) v = std::min(32767, std::max(-32768, v));
            putSample(&out, v);
        }
        return out;
    };
    for (const Case& c : cases) {
        // The tone reaches 0.9 of the peak, so sample 100, set by hand below, is the single
        // largest and alone decides the gain.
        std::string pcm = tone(160 * 8, c.peak * 0.9, 500);
        pcm[2 * 100] = static_cast<char>(c.peak & 0xFF);
        pcm[2 * 100 + 1] = static_cast<char>(c.peak >> 8);
        std::string amr = encode(pcm);
        // The recording shifted beforehand gets no second gain: a peak that was doubled saturates
        // to 0x7FFF, which has bits of the mask.
        EXPECT_EQ(amr, encode(shifted(pcm, c.shift, true))) << std::hex << c.peak;
        // One doubling more must give other bytes, which pins the exact count.
        EXPECT_NE(amr, encode(shifted(pcm, c.shift + 1, true))) << std::hex << c.peak;
    }
    // 0x1000 << 3 is 0x8000: wrapped it would turn the peak into the most negative sample.
    std::string pcm = tone(160 * 8, 0x1000 * 0.9, 500);
    pcm[200] = 0x00;
    pcm[201] = 0x10;
    EXPECT_NE(encode(pcm), encode(shifted(pcm, 3, false)));
}

TEST_F(VoiceConversion, FfmpegDecodesTheEncodedTone) {
    // 50 frames of 160 samples: one second.
    std::string amr = encode(tone(160 * 50, 10000, 440));
    writeFileText(path("tone.amr"), amr);
    // Raw 16-bit little-endian mono at 8 kHz, the layout sampleAt reads. -nostdin keeps ffmpeg
    // from taking the test's own input.
    ASSERT_EQ(run("ffmpeg -nostdin -v error -y -i '" + path("tone.amr") + "' -f s16le -ar 8000 -ac 1 '" +
                  path("tone.raw") + "'"),
              0);
    std::string decoded = readFileText(path("tone.raw"));
    ASSERT_EQ(decoded.size(), 320u * 50);
    // Still a 440 Hz tone: about 880 sign changes in one second, and loud.
    int crossings = 0;
    double energy = 0;
    for (size_t i = 1; i < decoded.size() / 2; ++i) {
        // Zero counts as positive, so a wave passing exactly through it is one change, not two.
        if ((sampleAt(decoded, i) >= 0) != (sampleAt(decoded, i - 1) >= 0)) ++crossings;
        energy += double(sampleAt(decoded, i)) * sampleAt(decoded, i);
    }
    EXPECT_NEAR(crossings, 880, 40);
    // A pure sine of amplitude 10000 has a root mean square of about 7071, so this leaves room for
    // the codec's losses.
    EXPECT_GT(std::sqrt(energy / (decoded.size() / 2)), 3000);
}

TEST_F(VoiceConversion, SpeechFileRoundTrip) {
    ASSERT_EQ(run("espeak-ng -w '" + path("speech.wav") + "' 'the path to the north gate is open'"), 0);
    // Brings the speech to what the encoder takes: 8 kHz, mono, 16 bits, no header.
    ASSERT_EQ(run("sox '" + path("speech.wav") + "' -r 8000 -c 1 -b 16 -e signed-integer -t raw '" + path("speech.pcm") +
                  "'"),
              0);
    std::string pcm = readFileText(path("speech.pcm"));
    ASSERT_GT(pcm.size(), 320u * 50);
    writeFileText(path("speech.amr"), "a longer file that the conversion must truncate: " + std::string(100000, 'x'));
    testing::internal::CaptureStderr();
    ASSERT_EQ(changePcmToAmrAndSave(path("speech.pcm").c_str(), path("speech.amr").c_str()), 0);
    testing::internal::GetCapturedStderr();
    std::string amr = readFileText(path("speech.amr"));
    // Compares the whole file, so a tail left from the longer old content would show.
    EXPECT_EQ(amr, encode(pcm));
    std::vector<int> types;
    ASSERT_TRUE(amrFrameTypes(amr, &types));
    EXPECT_EQ(types.size(), pcm.size() / 320);
    // Pauses become smaller frames, so only a good third has to be full speech.
    EXPECT_GT(std::count(types.begin(), types.end(), 7), static_cast<long>(types.size() / 3));

    ASSERT_EQ(run("ffmpeg -nostdin -v error -y -i '" + path("speech.amr") + "' -f s16le -ar 8000 -ac 1 '" +
                  path("speech.raw") + "'"),
              0);
    // ffmpeg's decoder skips the silence descriptors and no-data frames of the pause at the
    // end (it has no comfort noise); every speech frame gives one PCM frame.
    size_t speechFrames = std::count_if(types.begin(), types.end(), [](int t) { return t <= 7; });
    EXPECT_EQ(readFileText(path("speech.raw")).size(), 320 * speechFrames);
    // Our own decoder gives one PCM frame per AMR frame as well.
    std::vector<char> back(AmrDecodedSize(amr.data(), static_cast<int>(amr.size())));
    EXPECT_EQ(back.size(), 320 * types.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(AmrToPcmDecode(amr.data(), static_cast<int>(amr.size()), back.data()), static_cast<int>(back.size()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nDecoded " + std::to_string(types.size()) + " frames.\n");
}

TEST_F(VoiceConversion, WavOfTenFramesIsReadByPythonWave) {
    std::string amr = encode(tone(1600, 8000));
    // 10 frames of 320 bytes after a 44-byte header make 3244.
    std::vector<char> wav(44 + AmrDecodedSize(amr.data(), static_cast<int>(amr.size())));
    ASSERT_EQ(wav.size(), 3244u);
    testing::internal::CaptureStderr();
    ASSERT_EQ(AmrToWav(amr.data(), static_cast<int>(amr.size()), wav.data()), 3244);
    testing::internal::GetCapturedStderr();
    std::string bytes(wav.begin(), wav.end());
    std::string header;
    char digits[4];
    for (int i = 0; i < 44; ++i) {
        // Space, two digits and the terminator fill `digits` exactly.
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        header += digits;
    }
    // The sizes are little-endian: A4 0C is 3236, the file less its first 8 bytes, and 80 0C is
    // 3200 bytes of samples. 40 1F is the rate of 8000, and 80 3E the 16000 bytes a second.
    EXPECT_EQ(header,
              "52 49 46 46 A4 0C 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 40 1F 00 00 80 3E 00 00 "
              "02 00 10 00 64 61 74 61 80 0C 00 00");
    writeFileText(path("ten.wav"), bytes);
    // Asking for a million frames shows how much data there really is: 1600 frames of 2 bytes.
    EXPECT_EQ(output("/usr/bin/python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                     "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), "
                     "len(w.readframes(10**6)))\" '" +
                     path("ten.wav") + "'"),
              "1 2 8000 1600 3200\n");
}

TEST_F(VoiceConversion, DecodingStaysWithinItsInputAndOutput) {
    std::string speech = encode(tone(160 * 4, 9000));  // 4 frames of 32 bytes
    // 0x7C is a whole frame without payload, so 100 bytes decode to 32000. The output's size
    // cannot be judged from the input's length; callers ask AmrDecodedSize first.
    std::string noData = "#!AMR\n" + std::string(100, '\x7C');
    struct Case {
        const char* what;
        std::string amr;
        int pcmBytes;
    };
    // A frame counts from its header on: with 12 of its 32 bytes, or the header alone, the last
    // one still gives a full 320 bytes of PCM. A wrong or incomplete magic gives none.
    const Case cases[] = {
        {"wrong magic", "#!AMR-WB\n" + speech.substr(6), 0},
        {"too short for the magic", "#!AM", 0},
        {"magic only", "#!AMR\n", 0},
        {"no-data frames, one byte each", noData, 320 * 100},
        {"last frame cut short", speech.substr(0, speech.size() - 20), 320 * 4},
        {"last frame only a header", speech.substr(0, 6 + 32 * 3 + 1), 320 * 4},
    };
    for (const Case& c : cases) {
        int length = static_cast<int>(c.amr.size());
        EXPECT_EQ(AmrDecodedSize(c.amr.data(), length), c.pcmBytes) << c.what;
        // Exactly sized heap buffers: the address sanitizer catches any write past them.
        std::vector<char> pcm(c.pcmBytes);
        std::vector<char> wav(44 + c.pcmBytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(AmrToPcmDecode(c.amr.data(), length, pcm.data()), c.pcmBytes) << c.what;
        // Without any PCM the WAV header is still written, so the buffer needs its 44 bytes in
        // each case.
        EXPECT_EQ(AmrToWav(c.amr.data(), length, wav.data()), 44 + c.pcmBytes) << c.what;
        testing::internal::GetCapturedStderr();
    }
    // An explicit capacity stops before the frame that would not fit.
    std::vector<char> small(1000);
    testing::internal::CaptureStderr();
    // Three frames take 960 of the 1000 bytes; a fourth would need 1280.
    EXPECT_EQ(AmrToPcmDecode(noData.data(), static_cast<int>(noData.size()), small.data(), 1000), 960);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nDecoded 3 frames.\n");
}

TEST_F(VoiceConversion, SaveReportsEveryFailure) {
    writeFileText(path("empty.pcm"), "");
    writeFileText(path("short.pcm"), std::string(100, '\x11'));
    struct Case {
        const char* what;
        std::string pcm, amr;
        int result;
        bool amrExists;
    };
    // An empty recording is a failure, but one too short for a frame is not: its 100 bytes give
    // result 0 and a file with the magic alone.
    const Case cases[] = {
        {"missing PCM file", path("none.pcm"), path("a.amr"), 1, false},
        {"empty PCM file", path("empty.pcm"), path("b.amr"), 1, false},
        {"AMR folder missing", path("short.pcm"), path("no/such/c.amr"), 1, false},
        {"under one frame", path("short.pcm"), path("d.amr"), 0, true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(changePcmToAmrAndSave(c.pcm.c_str(), c.amr.c_str()), c.result) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fileExists(c.amr), c.amrExists) << c.what;
    }
    EXPECT_EQ(readFileText(path("d.amr")), "#!AMR\n");
}

TEST_F(VoiceConversion, ShortWriteFailsAndRemovesThePartialFile) {
    writeFileText(path("ten.pcm"), tone(1600, 8000));  // 326 bytes of AMR
    const std::string amr = path("ten.amr");
    // The size limit holds for a whole process, and an ordinary user cannot raise a lowered hard
    // limit again, so a child takes it on.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past the size limit writes fail (EFBIG) instead of killing the process.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        int result = changePcmToAmrAndSave(path("ten.pcm").c_str(), amr.c_str());
        // _exit leaves out destructors, exit handlers and the output buffers copied from the
        // parent, which still needs its own. Status 0 is a pass, 10 a conversion that reported
        // success, and 11 a reported failure that left the file behind.
        _exit(result == 1 && !fileExists(amr) ? 0 : 10 + result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fileExists(amr));
}

TEST(MediaModule, EncodesACopyAndPassesAmrThrough) {
    zvtest::LuaTestState lua;
    android::setLogEcho(false);
    host::InstallLuaModules();
    luaopen_lua_extensions(lua.L());
    std::string pcm = tone(160 * 5, 7000);
    // Passes the length along, since PCM holds zero bytes and lua_pushstring would stop at the
    // first.
    lua_pushlstring(lua.L(), pcm.data(), pcm.size());
    lua_setglobal(lua.L(), "pcm");
    ASSERT_TRUE(lua.run("media = require 'media'; original = pcm .. ''")) << lua.lastError();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lua.run("amr = media.pcmToAmrEndode(pcm)")) << lua.lastError();
    testing::internal::GetCapturedStderr();
    lua_getglobal(lua.L(), "amr");
    size_t length = 0;
    // `bytes` points into the Lua string, so it is copied into a std::string before the pop gives
    // that string up.
    const char* bytes = lua_tolstring(lua.L(), -1, &length);
    EXPECT_EQ(std::string(bytes, length), encode(pcm));
    lua_pop(lua.L(), 1);
    EXPECT_EQ(lua.eval("pcm == original, #pcm"), "true,1600");
    // From a script, an empty recording gives an empty string, whereas the C++ function writes the
    // magic for it.
    EXPECT_EQ(lua.eval("media.pcmToAmrEndode('') == ''"), "true");
    // The script's amrToWav hands back its argument as the single result; the conversion to WAV is
    // in the C++ AmrToWav.
    EXPECT_EQ(lua.eval("media.amrToWav(amr) == amr, select('#', media.amrToWav('x'))"), "true,1");
    EXPECT_NE(lua.errorOf("media.pcmToAmrEndode({})"), "");
}

}  // namespace
