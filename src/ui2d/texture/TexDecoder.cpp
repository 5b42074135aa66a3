/*
 * Decodes images on one worker thread and hands the results back on the main thread. A request
 * goes through the request ring to the worker, then through the result ring to update, which calls
 * the receiver and returns the request to a pool. The pending map holds every request from its
 * start to its delivery, so an abort or Stop can find it wherever it is. One mutex and one
 * condition serve both of the worker's waits: for a request and for room in the result ring. Start
 * works only before Stop, which is final.
 */
#include "ui2d/texture/TexDecoder.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"
#include "ui2d/texture/UiDecodeProtocol.h"

namespace {

TexDecoder* s_sharedTexDecoder = nullptr;

// A buffer the request owns: the caller's own block when it hands it over, else a copy.
unsigned char* takeOrCopy(unsigned char* data, ssize_t length, bool owned) {
    if (!data || length <= 0) {
        // A block handed over is freed even when its length makes it unusable, so the caller never
        // has to. Such blocks must come from malloc, since they end in std::free.
        if (owned) std::free(data);
        return nullptr;
    }
    if (owned) return data;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length)));
    if (copy) std::memcpy(copy, data, static_cast<std::size_t>(length));
    else e2d::log("TexDecoder: no memory to copy %ld bytes", static_cast<long>(length));
    return copy;
}

}  // namespace

// Only a count, raised by the worker; relaxed order is enough as no other data depends on it.
std::atomic<unsigned long long> TexDecoder::s_decodeAttempts{0};

TexDecoder* TexDecoder::sharedTexDecoder() {
    if (!s_sharedTexDecoder) s_sharedTexDecoder = new TexDecoder();
    return s_sharedTexDecoder;
}

TexDecoder* TexDecoder::peekTexDecoder() { return s_sharedTexDecoder; }

void TexDecoder::purgeTexDecoder() {
    if (!s_sharedTexDecoder) return;
    TexDecoder* decoder = s_sharedTexDecoder;
    // Cleared before Stop, so peekTexDecoder no longer returns a decoder that is shutting down,
    // and the next sharedTexDecoder call makes a new one.
    s_sharedTexDecoder = nullptr;
    decoder->Stop();
    decoder->release();
}

TexDecoder::TexDecoder() { m_thread.SetName("TexDecoder"); }

TexDecoder::~TexDecoder() {
    if (!m_stopped) Stop();
    for (TextureDecoderRequestInfo* request : m_free) delete request;
    m_free.clear();
    // Covers a shared decoder released directly and not through purgeTexDecoder.
    if (s_sharedTexDecoder == this) s_sharedTexDecoder = nullptr;
}

bool TexDecoder::Start() {
    // m_stopped is never set back, so a stopped decoder cannot run again. Requests made before
    // Start are accepted and wait in the ring.
    if (m_stopped || m_thread.IsRunning()) return false;
    // The worker asks which compressed formats the device takes; it may not ask the device.
    e2d::Image::takeDeviceFormats();
    return m_thread.Run(SThreadFun, this, rt::kBelowNormalPriority);
}

// Blocks until the worker has left. The worker looks at the stop flag only between requests, so a
// group being decoded is finished first unless it was aborted. Receivers of undelivered requests
// are not called.
void TexDecoder::Stop() {
    {
        rt::Mutex::AutoLock lock(m_mutex);
        // Set under the mutex because the worker tests the flag under it before waiting; otherwise
        // the broadcast could fall between its test and its wait, and WaitForExit would hang.
        m_stopping.store(true);
        m_condition.Broadcast();
    }
    m_thread.WaitForExit();
    m_stopped = true;
    // Every live request is in the pending map, wherever it waits (request ring, worker,
    // result ring); the rings only hold pointers to them.
    TextureDecoderRequestInfo* request = nullptr;
    while (m_requests.pop(request)) {
    }
    while (m_results.pop(request)) {
    }
    for (auto& entry : m_pending) {
        // These results reached no receiver, so their images are released here.
        clearRequest(entry.second, true);
        delete entry.second;
    }
    m_pending.clear();
    for (TextureDecoderRequestInfo* pooled : m_free) delete pooled;
    m_free.clear();
    for (TextureDecoderSource& source : m_multi) freeSourceBuffers(source);
    m_multi.clear();
}

TexDecoder::TextureDecoderRequestInfo* TexDecoder::takeRequest() {
    // A pooled request still has its old id, flags and counters; DecodeMultiTextureAsync sets them
    // all again before use.
    if (m_free.empty()) return new TextureDecoderRequestInfo();
    TextureDecoderRequestInfo* request = m_free.back();
    m_free.pop_back();
    return request;
}

void TexDecoder::freeSourceBuffers(const TextureDecoderSource& source) {
    if (source.dataOwned) std::free(source.data);
    if (source.alphaOwned) std::free(source.alphaData);
}

// Empties a request for reuse or deletion. Pass false for releaseImages only when the receiver has
// been given the results, as the images are then its own. Blocks an image has adopted are skipped,
// because their owned flag is off.
void TexDecoder::clearRequest(TextureDecoderRequestInfo* request, bool releaseImages) {
    for (const TextureDecoderSource& source : request->sources) freeSourceBuffers(source);
    if (releaseImages) {
        for (TextureDecoderResult& result : request->results)
            if (result.image) result.image->release();
    }
    request->sources.clear();
    request->results.clear();
    request->receiver = nullptr;
}

uint32_t TexDecoder::DecodeOneTextureAsync(const char* name, const unsigned char* data, ssize_t length,
                                           const unsigned char* alphaData, ssize_t alphaLength,
                                           UiDecodeProtocol* receiver, uint32_t priority) {
    // A single image is a group of one, so its receiver gets a list with one result.
    std::vector<TextureDecoderSource> sources(1);
    sources[0].name = name;
    sources[0].data = const_cast<unsigned char*>(data);
    sources[0].length = length;
    sources[0].alphaData = const_cast<unsigned char*>(alphaData);
    sources[0].alphaLength = alphaLength;
    return DecodeMultiTextureAsync(sources, receiver, priority);
}

void TexDecoder::BeginMultiDecode(int count) {
    // A group begun but never ended is dropped here. A count of 0 or less leaves an empty group,
    // which EndMultiDecode has refused with id 0.
    for (TextureDecoderSource& source : m_multi) freeSourceBuffers(source);
    m_multi.assign(count > 0 ? static_cast<std::size_t>(count) : 0, TextureDecoderSource());
}

void TexDecoder::AppendMultiDecode(int index, const char* name, const unsigned char* data, ssize_t length,
                                   const unsigned char* alphaData, ssize_t alphaLength) {
    // A group of 3 takes indexes 0 to 2, in any order; index 3 is logged and ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= m_multi.size()) {
        e2d::log("TexDecoder: image %d is outside the group of %zu", index, m_multi.size());
        return;
    }
    TextureDecoderSource& source = m_multi[static_cast<std::size_t>(index)];
    source.name = name;
    // Only the pointers are stored, so the caller's bytes must stay valid until EndMultiDecode.
    source.data = const_cast<unsigned char*>(data);
    source.length = length;
    source.alphaData = const_cast<unsigned char*>(alphaData);
    source.alphaLength = alphaLength;
}

uint32_t TexDecoder::EndMultiDecode(UiDecodeProtocol* receiver, uint32_t priority) {
    uint32_t id = DecodeMultiTextureAsync(m_multi, receiver, priority);
    // Nothing is freed here: the call above has already copied, taken over or, on refusal, freed
    // the buffers.
    m_multi.clear();
    return id;
}

uint32_t TexDecoder::DecodeMultiTextureAsync(const std::vector<TextureDecoderSource>& sources,
                                             UiDecodeProtocol* receiver, uint32_t priority) {
    if (!receiver || m_stopped || sources.empty()) {
        e2d::log("TexDecoder: request of %zu images refused (%s)", sources.size(),
                 m_stopped ? "stopped" : !receiver ? "no receiver" : "no images");
        // Blocks handed over are freed on refusal too, so the caller treats them as gone whatever
        // id comes back.
        for (const TextureDecoderSource& source : sources) freeSourceBuffers(source);
        return 0;
    }
    TextureDecoderRequestInfo* request = takeRequest();
    request->sources.resize(sources.size());
    request->results.assign(sources.size(), TextureDecoderResult());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const TextureDecoderSource& in = sources[i];
        TextureDecoderSource& out = request->sources[i];
        // The name is a bare pointer and is not copied; the worker may log it, so it must outlive
        // the decode.
        out.name = in.name;
        out.data = takeOrCopy(in.data, in.length, in.dataOwned);
        // If a copy of 100 bytes finds no memory, data is null, the length becomes 0 and the owned
        // flag false, so the three always agree.
        out.length = out.data ? in.length : 0;
        out.dataOwned = out.data != nullptr;
        out.alphaData = takeOrCopy(in.alphaData, in.alphaLength, in.alphaOwned);
        out.alphaLength = out.alphaData ? in.alphaLength : 0;
        out.alphaOwned = out.alphaData != nullptr;
    }
    request->id = m_nextId++;
    // Id 0 means refused, so the counter skips it when it wraps.
    if (m_nextId == 0) m_nextId = 1;
    // Relaxed is enough: the worker first sees the request through the mutex taken for the push
    // below.
    request->aborted.store(false, std::memory_order_relaxed);
    request->status = 0;
    request->nextIndex = 0;
    request->allSucceeded = true;
    request->priority = priority;
    request->receiver = receiver;
    // Entered before the push, so a request in a ring is always in the map, from which Stop frees
    // it.
    m_pending[request->id] = request;
    {
        // The worker checks the ring and starts waiting under this mutex, so the signal cannot
        // slip in between and be lost.
        rt::Mutex::AutoLock lock(m_mutex);
        m_requests.push(request);
        m_condition.Signal();
    }
    return request->id;
}

// Only marks the request: the worker skips its remaining images, and it still travels through the
// result ring to update, which releases its images without calling the receiver. An unknown or
// already delivered id is ignored.
void TexDecoder::AbortDecode(uint32_t id) {
    auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    it->second->aborted.store(true, std::memory_order_release);
}

void TexDecoder::update(float) {
    int delivered = 0;
    // The limit spreads a burst of finished requests over several calls; the rest stay in the
    // ring.
    for (; delivered < kMaxDeliveriesPerFrame; ++delivered) {
        TextureDecoderRequestInfo* request = nullptr;
        if (!m_results.pop(request)) break;
        // Removed before the receiver runs, so an abort of this id from inside setDecodeData does
        // nothing.
        m_pending.erase(request->id);
        bool aborted = request->aborted.load(std::memory_order_acquire);
        if (!aborted && request->receiver) request->receiver->setDecodeData(request->results, request->allSucceeded);
        // The receiver owns the images it was given; an aborted request's are nobody's.
        clearRequest(request, aborted);
        // Pooled only after the callback, so a decode started from inside it cannot be given this
        // same request.
        m_free.push_back(request);
    }
    // A worker waiting for room is woken; it re-checks the ring itself. The flag is read under
    // the mutex the worker raised it under, so a worker that found the ring full before these
    // pops is either already waiting (and is signalled) or retries after them.
    if (delivered > 0) {
        rt::Mutex::AutoLock lock(m_mutex);
        if (m_resultWait.load(std::memory_order_relaxed)) m_condition.Signal();
    }
}

void* TexDecoder::SThreadFun(void* self) {
    static_cast<TexDecoder*>(self)->threadLoop();
    return nullptr;
}

// The worker's loop. The stop flag is tested before the pop, so once stopping is seen, queued
// requests are left for Stop to free.
void TexDecoder::threadLoop() {
    for (;;) {
        TextureDecoderRequestInfo* request = nullptr;
        {
            rt::Mutex::AutoLock lock(m_mutex);
            while (!m_stopping.load() && !m_requests.pop(request)) m_condition.WaitForSignal(m_mutex);
            // The wait loop ends with no request only when the stop flag is set.
            if (!request) return;  // stopping
        }
        // Decoding runs without the lock.
        decodeRequest(request);
        if (!pushResult(request)) return;
        if (m_stopping.load()) return;
    }
}

// Decodes the images in order. A failed one does not end the group: with success, failure, success
// all three are delivered and allSucceeded is false. After an abort the images not reached keep
// null results, which clearRequest skips.
void TexDecoder::decodeRequest(TextureDecoderRequestInfo* request) {
    while (request->nextIndex < request->sources.size()) {
        if (request->aborted.load(std::memory_order_acquire)) break;
        std::size_t i = request->nextIndex++;
        DecodeImageImpl(request->sources[i], request->results[i]);
        request->allSucceeded = request->allSucceeded && request->results[i].success;
    }
    request->status = 1;
}

bool TexDecoder::pushResult(TextureDecoderRequestInfo* request) {
    if (m_results.push(request)) return true;
    // The ring is full: wait for the main thread to take results. The flag is raised under the
    // mutex before the push is tried again, so a delivery either makes the retry succeed or
    // sees the flag when it takes the mutex afterwards.
    rt::Mutex::AutoLock lock(m_mutex);
    m_resultWait.store(true, std::memory_order_relaxed);
    // The condition is also signalled for new requests, so a wake-up does not prove there is room;
    // the loop tries the push again each time.
    bool pushed = false;
    while (!(pushed = m_results.push(request)) && !m_stopping.load()) m_condition.WaitForSignal(m_mutex);
    m_resultWait.store(false, std::memory_order_relaxed);
    // Not pushed means the decoder is stopping; Stop frees the request from the pending map.
    return pushed;
}

void TexDecoder::DecodeImageImpl(TextureDecoderSource& source, TextureDecoderResult& result) {
    s_decodeAttempts.fetch_add(1, std::memory_order_relaxed);
    e2d::Image* image = new e2d::Image();
    // Stored before decoding, so a failed result carries an image too, and whoever ends up with
    // the results must release it.
    result.image = image;
    result.success = false;
    bool decoded = false;
    if (source.data && source.alphaData) {
        image->setFourChannel(true);
        decoded = image->initWithImageData(source.data, source.length, true);
        if (decoded) {
            e2d::Image* alpha = new e2d::Image();
            // Success is judged on the colour image alone; an alpha that fails to decode is just
            // not merged.
            if (alpha->initWithImageData(source.alphaData, source.alphaLength, true)) image->mergeAlpha(alpha);
            image->setAlphaImage(alpha);
            if (alpha->keepsSourceBytes()) {
                alpha->adoptSourceBytes(source.alphaData);
                // The image now owns the block; with the flag left on, clearRequest would free it
                // a second time.
                source.alphaOwned = false;
            }
            alpha->release();
        }
    } else {
        decoded = image->initWithImageData(source.data, source.length, true);
    }
    // Compressed images point into the bytes they came from: those go with the image, so its
    // data outlives the request.
    if (image->keepsSourceBytes()) {
        image->adoptSourceBytes(source.data);
        source.dataOwned = false;
    }
    // An image that decodes to zero width or height counts as failed, and its result keeps the
    // default size.
    if (decoded && image->getWidth() > 0 && image->getHeight() > 0) {
        result.width = image->getWidth();
        result.height = image->getHeight();
        result.success = true;
    } else if (source.name) {
        e2d::log("TexDecoder: cannot decode \"%s\"", source.name);
    }
}
