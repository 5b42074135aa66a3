// test-labels: tsan
// The decoder under load from the main thread: single and grouped requests, aborts at every
// stage, deliveries at random, a stop in the middle. Every request must be answered exactly
// once, or (aborted, or stopped) never; nothing may be answered twice.
#include "ui2d/texture/TexDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"
#include "ui2d/texture/UiDecodeProtocol.h"

namespace {

// Returns 18 header bytes followed by w * h * 3 bytes of the value, so a 2x3 image takes 36 bytes.
// Width and height are stored in one byte each and must not pass 255.
std::vector<unsigned char> tga(int w, int h, unsigned char value) {
    std::vector<unsigned char> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(w), 0,
                                    static_cast<unsigned char>(h), 0, 24, 0x20};
    b.resize(18 + static_cast<std::size_t>(w) * h * 3, value);
    return b;
}

// One per request: counts its answers and checks their shape.
class CountingReceiver : public UiDecodeProtocol {
public:
    // The second argument says whether all results succeeded, also for a single request. Each
    // image belongs to the receiver and is released here. A failed result carries an image too, so
    // there is no null check.
    void setDecodeData(std::vector<TexDecoder::TextureDecoderResult>& results, bool multi) override {
        ++answers;
        resultCount = results.size();
        allGood = multi;
        for (auto& r : results) {
            if (r.success && (r.width != r.image->getWidth() || r.image->getData()[0] != value)) wrongPixels = true;
            r.image->release();
        }
    }
    int answers = 0;
    std::size_t resultCount = 0;
    bool allGood = false;
    bool wrongPixels = false;
    unsigned char value = 0;
    std::size_t expectedCount = 0;
    // Set when the test aborts a request that has had no answer yet; from then on any answer is an
    // error.
    bool aborted = false;
};

// A linear congruential generator that wraps at 32 bits. The low bits of such a generator repeat
// quickly, so the lowest 8 are dropped and results stay below 2^24. A seed fixes the choices made,
// but not the timing of the worker.
struct Rng {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

void runRound(uint32_t seed, bool stopEarly) {
    TexDecoder* decoder = new TexDecoder();
    ASSERT_TRUE(decoder->Start());
    Rng rng{seed};
    const int requests = 1500;
    // Sized once and never grown, because the decoder holds pointers to these elements.
    std::vector<CountingReceiver> receivers(requests);
    std::vector<uint32_t> ids(requests, 0);
    std::vector<std::vector<unsigned char>> files;
    // Widths run from 1 to 8, heights from 1 to 3, and values from 0 to 210 in steps of 30; the
    // last file is 8x2 filled with 210.
    for (int v = 0; v < 8; ++v) files.push_back(tga(1 + v, 1 + v % 3, static_cast<unsigned char>(v * 30)));
    int queued = 0;
    while (queued < requests) {
        int burst = 1 + static_cast<int>(rng.next() % 40);
        for (int b = 0; b < burst && queued < requests; ++b, ++queued) {
            CountingReceiver& r = receivers[queued];
            int pick = static_cast<int>(rng.next() % files.size());
            r.value = files[pick][18];
            const std::vector<unsigned char>& file = files[pick];
            // About a third of the requests are groups of one to four images. All parts come from
            // the same file, so one expected value serves the whole group.
            if (rng.next() % 3 == 0) {
                int n = 1 + static_cast<int>(rng.next() % 4);
                decoder->BeginMultiDecode(n);
                for (int i = 0; i < n; ++i)
                    decoder->AppendMultiDecode(i, "part", file.data(), static_cast<ssize_t>(file.size()), nullptr, 0);
                ids[queued] = decoder->EndMultiDecode(&r, rng.next());
                r.expectedCount = static_cast<std::size_t>(n);
            } else {
                ids[queued] = decoder->DecodeOneTextureAsync("one", file.data(), static_cast<ssize_t>(file.size()),
                                                             nullptr, 0, &r, 0);
                r.expectedCount = 1;
            }
            ASSERT_NE(0u, ids[queued]);
        }
        // Abort some recent and some older requests, whatever stage they are in.
        for (int a = 0; a < 3; ++a) {
            // The target may be any request so far, even one aborted before. Only those without an
            // answer are aborted, so "aborted" and "answered" exclude each other.
            int target = static_cast<int>(rng.next() % static_cast<uint32_t>(queued));
            if (receivers[target].answers == 0 && rng.next() % 4 == 0) {
                decoder->AbortDecode(ids[target]);
                receivers[target].aborted = true;
            }
        }
        // Zero to two updates per burst of up to 40 requests let finished results pile up, so
        // later aborts also meet decoded ones.
        int frames = static_cast<int>(rng.next() % 3);
        for (int f = 0; f < frames; ++f) decoder->update(0.016f);
        if (rng.next() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng.next() % 300));
        if (stopEarly && queued > requests / 2) break;
    }
    if (!stopEarly) {
        // The guard turns a lost request into a failed check below instead of an endless loop.
        for (int guard = 0; decoder->pendingCount() > 0 && guard < 2000000; ++guard) {
            decoder->update(0.016f);
            if (decoder->decodedCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        EXPECT_EQ(0u, decoder->pendingCount());
    }
    decoder->Stop();
    EXPECT_EQ(0u, decoder->pendingCount());
    decoder->release();

    // Stops at the number queued, since an early stop leaves the remaining receivers unused. After
    // such a stop a request that was not aborted may have zero answers or one; otherwise it must
    // have exactly one.
    for (int i = 0; i < queued; ++i) {
        const CountingReceiver& r = receivers[i];
        SCOPED_TRACE(::testing::Message() << "request " << ids[i]);
        ASSERT_LE(r.answers, 1);
        if (r.aborted) {
            EXPECT_EQ(0, r.answers);
        } else if (!stopEarly) {
            EXPECT_EQ(1, r.answers);
        }
        if (r.answers == 1) {
            EXPECT_EQ(r.expectedCount, r.resultCount);
            EXPECT_TRUE(r.allGood);
            EXPECT_FALSE(r.wrongPixels);
        }
    }
}

TEST(TexDecoderStress, EveryRequestIsAnsweredOnceOrReleased) {
    android::setLogEcho(false);
    for (uint32_t seed : {1u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        runRound(seed, false);
    }
}

TEST(TexDecoderStress, StoppingMidwayFreesEverythingPending) {
    android::setLogEcho(false);
    for (uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        runRound(seed, true);
    }
}

}  // namespace
