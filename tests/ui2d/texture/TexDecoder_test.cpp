// The texture decoder: delivery caps, aborts, groups, alpha merging through the worker, full
// rings and shutdown. Images are small TGA files written here, and a few files from
// ImageMagick and etc1tool where the kind matters.
#include "ui2d/texture/TexDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"
#include "support/ImageToolFiles.h"
#include "support/TestFiles.h"
#include "ui2d/texture/UiDecodeProtocol.h"

namespace {

using e2d::Image;
using e2d::PixelFormat;

// A top-down 24-bit TGA whose pixels all hold `value`.
std::vector<unsigned char> tga(int w, int h, unsigned char value) {
    // Width and height take one byte each, so neither may pass 255. tga(5, 3, 77) is 18 header
    // bytes plus 45 bytes of 77.
    std::vector<unsigned char> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(w), 0,
                                    static_cast<unsigned char>(h), 0, 24, 0x20};
    b.resize(18 + static_cast<std::size_t>(w) * h * 3, value);
    return b;
}

// One call of setDecodeData(), kept whole so that a test can check how results were grouped and in
// which order they came.
struct Delivery {
    std::vector<TexDecoder::TextureDecoderResult> results;
    // True when every result of the request succeeded, so a single good image has it set and a
    // group with one broken image does not.
    bool multi = false;
};

// Keeps what it is given; it owns the images and releases them at the end.
class Receiver : public UiDecodeProtocol {
public:
    ~Receiver() override {
        for (Delivery& d : deliveries)
            for (auto& r : d.results)
                if (r.image) r.image->release();
    }
    void setDecodeData(std::vector<TexDecoder::TextureDecoderResult>& results, bool multi) override {
        Delivery d;
        // Copying the results copies the image pointers, and with them the duty to release, which
        // the destructor carries out.
        d.results = results;
        d.multi = multi;
        deliveries.push_back(d);
        if (onDelivery) onDelivery();
    }
    std::vector<Delivery> deliveries;
    std::function<void()> onDelivery;
};

// Tries up to 20000 times with a millisecond between, so at least 20 seconds pass before it gives
// up. A worker that hangs then fails the test instead of blocking it.
bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class TexDecoderTest : public ::testing::Test {
protected:
    // The decoder is left unstarted, because some tests must queue requests before the worker can
    // take any.
    void SetUp() override {
        android::setLogEcho(false);
        decoder = new TexDecoder();
    }
    // Receivers are locals of the test body and already destroyed here, while requests naming them
    // may still be pending, such as the ninth in the first test. Stopping must therefore not call
    // them.
    void TearDown() override {
        decoder->release();  // stops it when still running
    }
    uint32_t queue(const std::vector<unsigned char>& bytes, Receiver* receiver, const char* name = "image") {
        return decoder->DecodeOneTextureAsync(name, bytes.data(), static_cast<ssize_t>(bytes.size()), nullptr, 0,
                                              receiver, 0);
    }
    TexDecoder* decoder = nullptr;
};

TEST_F(TexDecoderTest, EightFinishedRequestsAreDeliveredSixThenTwo) {
    Receiver receiver;
    ASSERT_TRUE(decoder->Start());
    // Starting a decoder that already runs is refused.
    EXPECT_FALSE(decoder->Start());
    std::vector<unsigned char> bytes = tga(5, 3, 77);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint32_t>(i + 1), queue(bytes, &receiver));
    // Waiting for all eight makes the cap, and not the speed of the worker, decide what the first
    // update delivers.
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == 8; }));
    decoder->update(0.016f);
    // One update delivers at most six requests: of eight, six go now, two with the next call and
    // none with the third.
    EXPECT_EQ(6u, receiver.deliveries.size());
    decoder->update(0.016f);
    EXPECT_EQ(8u, receiver.deliveries.size());
    decoder->update(0.016f);
    EXPECT_EQ(8u, receiver.deliveries.size());
    for (const Delivery& d : receiver.deliveries) {
        ASSERT_EQ(1u, d.results.size());
        EXPECT_TRUE(d.multi);
        EXPECT_TRUE(d.results[0].success);
        EXPECT_EQ(5, d.results[0].width);
        EXPECT_EQ(3, d.results[0].height);
        ASSERT_NE(nullptr, d.results[0].image);
        EXPECT_EQ(77, d.results[0].image->getData()[0]);
    }
    EXPECT_EQ(0u, decoder->pendingCount());
    // Delivered requests go to a pool. The next one queued takes its object from there, which
    // leaves seven.
    EXPECT_EQ(8u, decoder->pooledCount());
    // Pooled requests are used again.
    queue(bytes, &receiver);
    EXPECT_EQ(7u, decoder->pooledCount());
}

TEST_F(TexDecoderTest, AbortedBeforeTheWorkerReachesItIsNeitherDecodedNorDelivered) {
    Receiver aborted, kept;
    std::vector<unsigned char> bytes = tga(4, 4, 1);
    // Both requests are queued while no worker runs, so the abort is certain to come before
    // decoding.
    uint32_t first = queue(bytes, &aborted);
    uint32_t second = queue(bytes, &kept);
    decoder->AbortDecode(first);
    decoder->AbortDecode(9999);  // not pending: ignored
    // The counter is static and keeps counting across tests, so only the difference means
    // anything.
    unsigned long long before = TexDecoder::decodeAttempts();
    ASSERT_TRUE(decoder->Start());
    // The aborted request still passes through to the decoded side, so the count reaches 2
    // although only one image is decoded. The update then takes both off and returns both to the
    // pool.
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == 2; }));
    EXPECT_EQ(before + 1, TexDecoder::decodeAttempts());
    decoder->update(0);
    EXPECT_TRUE(aborted.deliveries.empty());
    ASSERT_EQ(1u, kept.deliveries.size());
    EXPECT_EQ(0u, decoder->pendingCount());
    EXPECT_EQ(2u, decoder->pooledCount());
    decoder->AbortDecode(second);  // delivered already: ignored
}

TEST_F(TexDecoderTest, AbortedAfterDecodingReleasesItsImages) {
    Receiver receiver;
    ASSERT_TRUE(decoder->Start());
    std::vector<unsigned char> bytes = tga(64, 64, 9);
    uint32_t id = queue(bytes, &receiver);
    // The abort must find the image already decoded. No receiver will take it over, so the update
    // has to release it.
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == 1; }));
    decoder->AbortDecode(id);
    decoder->update(0);
    EXPECT_TRUE(receiver.deliveries.empty());  // and the leak checker sees no image left
    EXPECT_EQ(0u, decoder->pendingCount());
}

TEST_F(TexDecoderTest, GroupsDeliverOneResultPerImageInOrder) {
    Receiver receiver;
    ASSERT_TRUE(decoder->Start());
    std::vector<unsigned char> a = tga(2, 2, 10), b = tga(3, 1, 20), broken(40, 'x');
    // The group has slots 0 to 2. The index of each append picks the slot, not the order of the
    // calls, so "broken" ends up in the middle although it was added last.
    decoder->BeginMultiDecode(3);
    decoder->AppendMultiDecode(0, "a", a.data(), static_cast<ssize_t>(a.size()), nullptr, 0);
    decoder->AppendMultiDecode(2, "b", b.data(), static_cast<ssize_t>(b.size()), nullptr, 0);
    decoder->AppendMultiDecode(1, "broken", broken.data(), static_cast<ssize_t>(broken.size()), nullptr, 0);
    decoder->AppendMultiDecode(3, "outside", a.data(), static_cast<ssize_t>(a.size()), nullptr, 0);  // ignored
    uint32_t failing = decoder->EndMultiDecode(&receiver, 5);
    EXPECT_NE(0u, failing);

    // Buffers handed over are the request's; the caller does not free them.
    std::vector<TexDecoder::TextureDecoderSource> sources(2);
    for (int i = 0; i < 2; ++i) {
        std::vector<unsigned char> bytes = tga(1 + i, 1, static_cast<unsigned char>(30 + i));
        sources[i].name = "owned";
        // The buffer comes from malloc because dataOwned hands it to the decoder, which frees it.
        sources[i].data = static_cast<unsigned char*>(std::malloc(bytes.size()));
        std::memcpy(sources[i].data, bytes.data(), bytes.size());
        sources[i].length = static_cast<ssize_t>(bytes.size());
        sources[i].dataOwned = true;
    }
    decoder->DecodeMultiTextureAsync(sources, &receiver, 0);
    // The count is of requests, not images: two groups with five images between them make 2.
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == 2; }));
    decoder->update(0);
    ASSERT_EQ(2u, receiver.deliveries.size());
    const Delivery& first = receiver.deliveries[0];
    // One failure among the three clears the flag for the whole group, while the other two results
    // stay usable.
    EXPECT_FALSE(first.multi);
    ASSERT_EQ(3u, first.results.size());
    EXPECT_TRUE(first.results[0].success);
    EXPECT_EQ(2, first.results[0].width);
    EXPECT_FALSE(first.results[1].success);
    EXPECT_NE(nullptr, first.results[1].image);  // an empty image, still the receiver's
    EXPECT_TRUE(first.results[2].success);
    EXPECT_EQ(3, first.results[2].width);
    EXPECT_EQ(20, first.results[2].image->getData()[0]);
    const Delivery& second = receiver.deliveries[1];
    EXPECT_TRUE(second.multi);
    ASSERT_EQ(2u, second.results.size());
    EXPECT_EQ(31, second.results[1].image->getData()[0]);
}

// An id of 0 means the request was not taken. That happens for a null receiver, for an empty list,
// and for any request after Stop().
TEST_F(TexDecoderTest, RefusedRequestsGetNoId) {
    Receiver receiver;
    std::vector<unsigned char> bytes = tga(1, 1, 0);
    EXPECT_EQ(0u, queue(bytes, nullptr));
    std::vector<TexDecoder::TextureDecoderSource> none;
    EXPECT_EQ(0u, decoder->DecodeMultiTextureAsync(none, &receiver, 0));
    // Stopping is final, even for a decoder that never ran: a later Start() is refused.
    decoder->Stop();
    EXPECT_FALSE(decoder->Start());
    std::vector<TexDecoder::TextureDecoderSource> owned(1);
    owned[0].data = static_cast<unsigned char*>(std::malloc(16));
    owned[0].length = 16;
    owned[0].dataOwned = true;
    EXPECT_EQ(0u, decoder->DecodeMultiTextureAsync(owned, &receiver, 0));  // freed, not leaked
    // The low 24 bits come from the first argument and the top byte is 0xFF minus the second. So
    // 0x01234567 with 2 loses its leading 0x01 and gets 0xFD, giving 0xFD234567.
    EXPECT_EQ(0xFF000005u, TexDecoder::GetCombinePriorityValue(5, 0));
    EXPECT_EQ(0xFD234567u, TexDecoder::GetCombinePriorityValue(0x01234567, 2));
}

TEST_F(TexDecoderTest, StopFreesWhatIsPendingWithoutTellingReceivers) {
    Receiver receiver;
    std::vector<unsigned char> bytes = tga(16, 16, 3);
    for (int i = 0; i < 5; ++i) queue(bytes, &receiver);
    ASSERT_TRUE(decoder->Start());
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() >= 2; }));
    decoder->update(0);  // some delivered, some decoded and waiting, some perhaps queued
    std::size_t delivered = receiver.deliveries.size();
    // No update runs between these three and Stop(), so at least three requests are still
    // undelivered at the stop, whatever the worker has managed.
    for (int i = 0; i < 3; ++i) queue(bytes, &receiver);
    decoder->Stop();
    EXPECT_FALSE(decoder->isRunning());
    EXPECT_EQ(0u, decoder->pendingCount());
    EXPECT_EQ(0u, decoder->pooledCount());
    // An update after the stop must find nothing to deliver, so the count taken before the stop
    // still holds.
    decoder->update(0);
    EXPECT_EQ(delivered, receiver.deliveries.size());
}

TEST_F(TexDecoderTest, FullRingsDropNothing) {
    // More requests than both rings hold: the request ring spills over while the worker is
    // not started, and the result ring fills while nothing is delivered.
    const int count = 3 * static_cast<int>(TexDecoder::kRingCapacity) + 5;
    std::vector<unsigned char> bytes = tga(1, 1, 0);
    // Created at full size, since the decoder keeps a pointer to each element until its request is
    // delivered.
    std::vector<Receiver> receivers(count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(static_cast<uint32_t>(i + 1), queue(bytes, &receivers[i]));
    ASSERT_TRUE(decoder->Start());
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == TexDecoder::kRingCapacity; }));
    // The pause gives the worker time to go past the limit if it did not wait. Without it the
    // check below could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TexDecoder::kRingCapacity, decoder->decodedCount());  // the worker waits for room
    int frames = 0;
    // Each update makes room in the result ring, which lets the worker go on. The bound on frames
    // ends the loop if a request got lost.
    while (decoder->pendingCount() > 0 && frames < 100000) {
        decoder->update(0);
        ++frames;
        if (decoder->decodedCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(0u, decoder->pendingCount());
    for (int i = 0; i < count; ++i) ASSERT_EQ(1u, receivers[i].deliveries.size()) << "request " << i + 1;
    // With at most six deliveries per update, the least number of frames is the count divided by
    // six, rounded up; adding 5 before dividing does the rounding, as 8 requests need (8 + 5) / 6
    // = 2.
    EXPECT_GE(frames, (count + 5) / 6);
}

// Files whose kind matters: alpha merging through the worker, and compressed images that
// outlive the request's buffers.
class TexDecoderFiles : public TexDecoderTest {
protected:
    // The files are made once for all tests of the suite. The chain stops at the first tool that
    // fails and leaves s_ready false, and c.pkm comes last because it is encoded from c.png.
    static void SetUpTestSuite() {
        s_dir = new testfiles::TempDir("zv_texdecoder");
        const std::string d = s_dir->path() + "/";
        s_ready = imagetools::writeWithConvert(imagetools::pattern(8, 6, 3), d + "c.jpg", "-quality 95") &&
                  imagetools::writeWithConvert(imagetools::pattern(8, 6, 1), d + "a.png") &&
                  imagetools::writeWithConvert(imagetools::pattern(8, 6, 3), d + "c.png", "", "PNG24:") &&
                  imagetools::etc1Encode(d + "c.png", d + "c.pkm");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::vector<unsigned char> bytes(const char* name) { return imagetools::readBytes(s_dir->path() + "/" + name); }
    static testfiles::TempDir* s_dir;
    // Each test asserts this first, so a missing tool shows as such and not as a decoding error.
    static bool s_ready;
};
testfiles::TempDir* TexDecoderFiles::s_dir = nullptr;
bool TexDecoderFiles::s_ready = false;

TEST_F(TexDecoderFiles, AlphaBytesAreMergedIntoAFourChannelJpeg) {
    ASSERT_TRUE(s_ready);
    Receiver receiver;
    ASSERT_TRUE(decoder->Start());
    // The 64 bytes of 'j' are no image, so the second request has a good picture with alpha bytes
    // that cannot be decoded.
    std::vector<unsigned char> jpg = bytes("c.jpg"), png = bytes("a.png"), junk(64, 'j');
    decoder->DecodeOneTextureAsync("merged", jpg.data(), static_cast<ssize_t>(jpg.size()), png.data(),
                                   static_cast<ssize_t>(png.size()), &receiver, 0);
    decoder->DecodeOneTextureAsync("bad alpha", jpg.data(), static_cast<ssize_t>(jpg.size()), junk.data(),
                                   static_cast<ssize_t>(junk.size()), &receiver, 0);
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == 2; }));
    decoder->update(0);
    ASSERT_EQ(2u, receiver.deliveries.size());

    imagetools::Pixels grey = imagetools::pattern(8, 6, 1);
    Image* merged = receiver.deliveries[0].results[0].image;
    ASSERT_TRUE(receiver.deliveries[0].results[0].success);
    ASSERT_EQ(PixelFormat::RGBA8888, merged->getRenderFormat());
    ASSERT_NE(nullptr, merged->getAlphaImage());
    // Pixel i has its alpha in byte i * 4 + 3. It can be compared exactly, because a.png was
    // written from this same one-channel pattern and PNG loses nothing; the JPEG's colours would
    // not match byte for byte.
    for (int i = 0; i < 8 * 6; ++i) ASSERT_EQ(grey.bytes[i], merged->getData()[i * 4 + 3]) << "pixel " << i;

    // The alpha bytes do not decode: the image keeps its own (opaque) alpha, and the empty
    // alpha image is attached all the same.
    Image* plain = receiver.deliveries[1].results[0].image;
    // Bad alpha bytes do not fail the request; success speaks for the main picture.
    ASSERT_TRUE(receiver.deliveries[1].results[0].success);
    ASSERT_EQ(PixelFormat::RGBA8888, plain->getRenderFormat());
    ASSERT_NE(nullptr, plain->getAlphaImage());
    EXPECT_EQ(0, plain->getAlphaImage()->getWidth());
    for (int i = 0; i < 8 * 6; ++i) ASSERT_EQ(255, plain->getData()[i * 4 + 3]);
}

TEST_F(TexDecoderFiles, CompressedImagesKeepTheirBytesPastDelivery) {
    ASSERT_TRUE(s_ready);
    Receiver receiver;
    ASSERT_TRUE(decoder->Start());
    std::vector<unsigned char> pkm = bytes("c.pkm");
    queue(pkm, &receiver, "etc");
    ASSERT_TRUE(waitFor([&] { return decoder->decodedCount() == 1; }));
    decoder->update(0);
    ASSERT_EQ(1u, receiver.deliveries.size());
    Image* image = receiver.deliveries[0].results[0].image;
    ASSERT_EQ(PixelFormat::ETC, image->getRenderFormat());
    // The request's copy of the file is gone; the image's blocks still read as the file's.
    ASSERT_EQ(static_cast<ssize_t>(pkm.size() - 16), image->getDataLen());
    EXPECT_EQ(0, std::memcmp(pkm.data() + 16, image->getData(), pkm.size() - 16));
}

TEST(TexDecoderShared, TheSharedDecoderIsMadeOnceAndPurged) {
    TexDecoder* shared = TexDecoder::sharedTexDecoder();
    EXPECT_EQ(shared, TexDecoder::sharedTexDecoder());
    EXPECT_TRUE(shared->Start());
    // Purging a running decoder has to end its worker too, since the test does not call Stop()
    // itself.
    TexDecoder::purgeTexDecoder();
    TexDecoder* again = TexDecoder::sharedTexDecoder();
    // The new decoder is checked by its state and not by its address, because a new object may be
    // placed where the old one was.
    EXPECT_FALSE(again->isStopped());
    TexDecoder::purgeTexDecoder();
}

}  // namespace
