// "ui.Data" from scripts: a buffer owned by its Lua value, filled from a file, whose PCM is
// encoded in place to an AMR file image that ffmpeg decodes.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine2d/base/Data.h"
#include "support/HttpTestServers.h"
#include "support/TestFiles.h"
#include "support/UiBindingFixture.h"

namespace {

using zvtest::UiBindingTest;

class DataVoice : public UiBindingTest {
protected:
    testfiles::TempDir tmp{"zv_data_voice"};
};

// One second of a 440 Hz tone at 8 kHz, 16-bit little-endian.
std::string tonePcm() {
    std::string pcm;
    for (int i = 0; i < 8000; ++i) {
        const int16_t s = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 8000.0));
        pcm.push_back(static_cast<char>(s & 0xFF));
        pcm.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return pcm;
}

TEST_F(DataVoice, EncodesPcmInPlaceToAmrThatFfmpegDecodes) {
    const std::string pcmPath = tmp.write("voice.pcm", tonePcm());
    ASSERT_EQ("", run("d = ui.Data:new(); before = {d:isNull(), d:getSize()}\n"
                      "ok = ui.FileUtils:getInstance():setDataFromFile(d, '" + pcmPath + "')\n"
                      "pcmSize = d:getSize(); d:pcmToAmrEndode(); amrSize = d:getSize(); d:AmrToWav()"));
    EXPECT_EQ("true,0,true,16000", eval("before[1], before[2], ok, pcmSize"));
    // 50 frames of 32 bytes at 12.2 kbit/s after the 6-byte magic.
    EXPECT_EQ("1606", eval("amrSize"));
    EXPECT_EQ("1606", eval("d:getSize()"));  // AmrToWav leaves the buffer as it is

    lua_getglobal(L, "d");
    auto* data = static_cast<e2d::Data*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(data, nullptr);
    const std::string amr(reinterpret_cast<const char*>(data->getBytes()), data->getSize());
    EXPECT_EQ("#!AMR\n", amr.substr(0, 6));
    const std::string amrPath = tmp.write("voice.amr", amr);

    std::string decoded;
    ASSERT_EQ(0, zvtest::runProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", amrPath, "-f", "s16le", "-ac", "1", "-ar",
                                     "8000", "pipe:1"},
                                    &decoded));
    EXPECT_EQ(16000u, decoded.size());
    // The tone survives: the decoded second has most of the input's energy.
    double in = 0, out = 0;
    const std::string pcm = tonePcm();
    for (std::size_t i = 0; i + 1 < decoded.size(); i += 2) {
        const double a = static_cast<int16_t>(uint8_t(pcm[i]) | (uint8_t(pcm[i + 1]) << 8));
        const double b = static_cast<int16_t>(uint8_t(decoded[i]) | (uint8_t(decoded[i + 1]) << 8));
        in += a * a;
        out += b * b;
    }
    EXPECT_GT(out, in * 0.5);
    EXPECT_LT(out, in * 2.0);

    ASSERT_EQ("", run("d:clear()"));
    EXPECT_EQ("true,0", eval("d:isNull(), d:getSize()"));
}

TEST_F(DataVoice, ShortAndEmptyBuffersStayWhole) {
    // Fewer bytes than one frame: only the magic, written into a block grown to hold it.
    const std::string shortPath = tmp.write("short.pcm", std::string(3, '\x01'));
    ASSERT_EQ("", run("s = ui.Data:new(); ui.FileUtils:getInstance():setDataFromFile(s, '" + shortPath +
                      "'); s:pcmToAmrEndode()\n e = ui.Data:new(); e:pcmToAmrEndode()"));
    EXPECT_EQ("6,0", eval("s:getSize(), e:getSize()"));
    // Values Lua lets go of free their buffers (the sanitizer build sees a leak otherwise).
    ASSERT_EQ("", run("s = nil; e = nil; d = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ("ferror in function 'lua_uiLayer_Data_constructor'.", zvtest::withoutPosition(run("ui.Data:new(1)")));
}

}  // namespace
