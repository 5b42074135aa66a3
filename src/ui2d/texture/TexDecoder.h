#pragma once
// The texture decoder: encoded images (PNG, JPEG, PVR, PKM, ASTC ...) become 2D images on one
// background thread, each optionally with a separate alpha image merged in, and go back to
// their receiver on the main thread, at most 6 a frame so that making their textures does not
// stall a frame. Requests hold one image or a group; they can be aborted by id.
//
// Threads: the main thread queues, aborts and delivers (`update`); the worker decodes. Queued
// requests go to the worker through the request ring under the decoder's mutex (a full ring
// spills to an overflow list, so no request is ever dropped); decoded ones come back through
// the result ring, one writer and one reader without a lock (a worker that finds it full waits
// until the main thread has taken some). The pending map, the request pool and the grouping
// list are main-thread only.
//
// The director makes the decoder at init (`sharedTexDecoder`), starts it with its GL view,
// schedules `update` at system priority and stops it when purged (`purgeTexDecoder`).
#include <sys/types.h>

#include <atomic>
#include <unordered_map>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "platform/runtime/core/ConditionVariable.h"
#include "platform/runtime/core/Mutex.h"
#include "platform/runtime/core/Thread.h"
#include "storage/res/OverflowRingQueue.h"
#include "storage/res/RingQueue.h"

namespace e2d {
class Image;
}

class UiDecodeProtocol;

class TexDecoder : public e2d::Ref {
public:
    static constexpr int kMaxDeliveriesPerFrame = 6;
    static constexpr uint32_t kRingCapacity = 1024;

    // One image of a request: its name (not owned: it must live until the request is
    // delivered), its bytes and its alpha bytes. An owned buffer (malloc'd) is handed to the
    // decoder; one not owned is copied.
    struct TextureDecoderSource {
        const char* name = nullptr;
        unsigned char* data = nullptr;
        ssize_t length = 0;
        bool dataOwned = false;
        unsigned char* alphaData = nullptr;
        ssize_t alphaLength = 0;
        bool alphaOwned = false;
    };

    // One decoded image. The receiver owns `image` (one reference) once it is delivered.
    struct TextureDecoderResult {
        int width = 0;
        int height = 0;
        e2d::Image* image = nullptr;
        bool success = false;
    };

    struct TextureDecoderRequestInfo {
        std::vector<TextureDecoderSource> sources;  // the buffers here belong to the request
        std::vector<TextureDecoderResult> results;  // one per source
        uint32_t id = 0;
        uint32_t priority = 0;  // kept for the caller; requests are decoded in queueing order
        std::atomic<bool> aborted{false};
        int status = 0;  // 0 waiting, 1 decoded
        std::size_t nextIndex = 0;
        bool allSucceeded = true;
        UiDecodeProtocol* receiver = nullptr;
    };

    // The one decoder, made on first use.
    static TexDecoder* sharedTexDecoder();
    // The shared decoder when there is one; never makes one (for aborts on the way out).
    static TexDecoder* peekTexDecoder();
    // Stops the shared decoder (freeing what is pending) and releases it.
    static void purgeTexDecoder();

    // Starts the worker thread at below-normal priority; false when it already runs or has
    // been stopped.
    bool Start();
    // Stops and joins the worker, then frees every pending request (their receivers are not
    // told: this is for shutdown) and every pooled one. Later requests are refused.
    void Stop();

    // Each returns the request's id, or 0 when the request is refused (no receiver, or the
    // decoder is stopped); a refused request's owned buffers are freed.
    uint32_t DecodeOneTextureAsync(const char* name, const unsigned char* data, ssize_t length,
                                   const unsigned char* alphaData, ssize_t alphaLength, UiDecodeProtocol* receiver,
                                   uint32_t priority);
    void BeginMultiDecode(int count);
    void AppendMultiDecode(int index, const char* name, const unsigned char* data, ssize_t length,
                           const unsigned char* alphaData, ssize_t alphaLength);
    uint32_t EndMultiDecode(UiDecodeProtocol* receiver, uint32_t priority);
    uint32_t DecodeMultiTextureAsync(const std::vector<TextureDecoderSource>& sources, UiDecodeProtocol* receiver,
                                     uint32_t priority);

    // A pending request is not decoded (or no further) and its receiver is not called; its
    // images, if any were made, are released. Ids not pending are ignored.
    void AbortDecode(uint32_t id);

    // Delivers at most kMaxDeliveriesPerFrame decoded requests.
    void update(float dt);

    static uint32_t GetCombinePriorityValue(uint32_t low, uint32_t high) {
        return (~high << 24) | (low & 0xFFFFFFu);
    }

    // For tests and the benchmark.
    std::size_t pendingCount() const { return m_pending.size(); }
    // Decoded requests waiting for delivery (safe from the main thread while the worker runs).
    std::size_t decodedCount() const { return m_results.size(); }
    // Images the decoders of every instance have attempted since the start.
    static unsigned long long decodeAttempts() { return s_decodeAttempts.load(); }
    std::size_t pooledCount() const { return m_free.size(); }
    bool isRunning() const { return m_thread.IsRunning(); }
    bool isStopped() const { return m_stopped; }

    TexDecoder();
    ~TexDecoder() override;

private:
    static void* SThreadFun(void* self);
    void threadLoop();
    // Decodes one source into its result (on the worker).
    static void DecodeImageImpl(TextureDecoderSource& source, TextureDecoderResult& result);
    void decodeRequest(TextureDecoderRequestInfo* request);
    bool pushResult(TextureDecoderRequestInfo* request);

    TextureDecoderRequestInfo* takeRequest();
    // Frees the request's buffers, and its images when `releaseImages`; empties it.
    static void clearRequest(TextureDecoderRequestInfo* request, bool releaseImages);
    static void freeSourceBuffers(const TextureDecoderSource& source);

    rt::Thread m_thread;
    rt::Mutex m_mutex;
    rt::ConditionVariable m_condition;
    std::atomic<bool> m_stopping{false};  // written under m_mutex
    std::atomic<bool> m_resultWait{false};
    bool m_stopped = false;  // main thread

    OverflowRingQueue<TextureDecoderRequestInfo*> m_requests{kRingCapacity};  // under m_mutex
    RingQueue<TextureDecoderRequestInfo*> m_results{kRingCapacity};          // worker -> main, no lock

    std::unordered_map<uint32_t, TextureDecoderRequestInfo*> m_pending;
    std::vector<TextureDecoderRequestInfo*> m_free;
    std::vector<TextureDecoderSource> m_multi;
    uint32_t m_nextId = 1;
    static std::atomic<unsigned long long> s_decodeAttempts;
};
