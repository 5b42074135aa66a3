/*
 * Turns a resource's bytes into textures, frames and animations in two stages, with the texture
 * decoder between them. PresentImplAsync parses a sheet, or wraps a whole image as a one-entry
 * list, and hands the images to StartDecode, which either builds Image objects on the spot or
 * queues a request. Both routes end in setDecodeData, where one of the three builders runs or the
 * load fails. m_sheet carries the parsed records from the first stage to the second, and m_data
 * must stay until the builders are done. m_decodeRequestId is nonzero only while a queued request
 * is open; its start and end are each reported once to the manager.
 */
#include "ui2d/zsprite/UiResZsprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "base/FileNameHash.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "ui2d/texture/TexDecoder.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace {

int s_liveCount = 0;

// The magics as the format error line prints them.
const int kMagic1 = static_cast<int>(zsprite::kMagicFormat1);
const int kMagic2 = static_cast<int>(zsprite::kMagicFormat2);

// A float from a file as an int: toward zero, nothing outside the int range, NaN as 0.
int truncToInt(double v) {
    // NaN is the one value unequal to itself. It must be caught first, because every comparison
    // below is false for it and the cast of a NaN is undefined.
    if (!(v == v)) return 0;
    // The limits are tested before the cast since converting an out-of-range double to int is
    // undefined. In between, the cast drops the fraction: 3.7 gives 3 and -3.7 gives -3.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Drops the one reference each result carries and nulls the pointer, so a second pass over the
// same results releases nothing.
void releaseImages(std::vector<TexDecoder::TextureDecoderResult>& results) {
    for (TexDecoder::TextureDecoderResult& r : results) {
        if (r.image) r.image->release();
        r.image = nullptr;
    }
}

// Null when the object has no manager or one of another class, so callers test the answer before
// reporting to it.
UiResZspriteManager* managerOf(ResObjManager* manager) { return dynamic_cast<UiResZspriteManager*>(manager); }

}  // namespace

int UiResZsprite::GetLiveCount() { return s_liveCount; }

int UiResZsprite::KindOfName(const char* name) {
    if (!name) return kKindNone;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    // The dot is looked for only after the last slash, so a dot in a folder name does not count:
    // "a.b/icon" has no extension and gives kKindNone, while "a.b/icon.png" gives a single image.
    const char* dot = std::strrchr(base, '.');
    if (!dot) return kKindNone;
    // Names are hashed case-folded: two spellings of one name must be one kind.
    return strcasecmp(dot, ".zsprite") == 0 ? kKindSheet : kKindSingleImage;
}

UiResZsprite::UiResZsprite(const char* name, ResObjManager* manager) : ResObj(name, manager) {
    SetAsyncPresent(true);
    m_fileKind = KindOfName(name);
    if (m_fileKind == kKindSingleImage) SetReleaseMode(0);
    ++s_liveCount;
}

UiResZsprite::~UiResZsprite() {
    --s_liveCount;
    // Destroyed while its images are on the decoder: the decoder must not deliver into it.
    if (m_decodeRequestId) AbortPresentImpl();
    for (UiTexture2D* t : m_textures)
        if (t) t->release();
}

// A presentation that finished on the spot has switched the asynchronous flag off; it is switched
// on again here because PresentImpl is empty and the work is in PresentImplAsync.
void UiResZsprite::Unload() {
    ResObj::Unload();
    SetAsyncPresent(true);
}

// Ends a presentation before any decoding result exists. The state is set before NotifyLoadFinish,
// so whoever is told already finds the object failed and its getters answering null.
void UiResZsprite::Fail(const char* why) {
    e2d::log("UiResZsprite: %s failed: %s", m_name.c_str(), why);
    SetAsyncPresent(false);  // finished now, not later
    m_sheet = zsprite::Sheet();
    m_loadState = kResStateFailed;
    NotifyLoadFinish();
}

void UiResZsprite::PresentImplAsync() {
    const unsigned char* bytes = m_data.data;
    const std::size_t size = static_cast<std::size_t>(m_data.size);
    bool ok = false;
    if (!bytes || size == 0) {
        Fail("no bytes");
        return;
    }
    if (m_fileKind == kKindSheet)
        ok = PresentAsyncAsZsprite(bytes, size);
    else if (m_fileKind == kKindSingleImage)
        ok = PresentAsyncAsSImage(bytes, size);
    // A false result covers a parse error, a decoder that refused and a name without an extension.
    // The state is tested too, so that a load that already reached its end is not failed and
    // announced a second time.
    if (!ok && m_loadState != kResStateReady && m_loadState != kResStateFailed) Fail("not presented");
}

bool UiResZsprite::IsCompressedImage(const unsigned char* bytes, std::size_t size) {
    // Only the head of the image is offered to the format tests, at most 128 bytes and never more
    // than the image has.
    const ssize_t n = static_cast<ssize_t>(std::min<std::size_t>(size, 128));
    if (e2d::Image::isAstcGraphics()) return e2d::Image::isAstc(bytes, n);
    return e2d::Image::isEtc(bytes, n);
}

// Fills m_sheet and leaves it filled on success: the builders read its records when the images
// come back, which may be several frames later. On a failed parse it is emptied, so no half-read
// records remain.
bool UiResZsprite::PresentAsyncAsZsprite(const unsigned char* bytes, std::size_t size) {
    std::string error;
    const zsprite::ParseStatus status = zsprite::parseSheet(bytes, size, &m_sheet, &error);
    if (status != zsprite::ParseStatus::Ok) {
        e2d::log("Zsprite Fmt Error![%s] %d %d", m_name.c_str(), kMagic1, kMagic2);
        if (status == zsprite::ParseStatus::Malformed) e2d::log("UiResZsprite: %s: %s", m_name.c_str(), error.c_str());
        m_sheet = zsprite::Sheet();
        return false;
    }
    // The second format's alpha image is only used when the image is decoded.
    return StartDecode(m_sheet.images, true);
}

bool UiResZsprite::PresentAsyncAsSImage(const unsigned char* bytes, std::size_t size) {
    (void)bytes;  // the object's own bytes, the whole image
    // Clears records of any earlier sheet; the image is then described as one entry covering bytes
    // 0 to size, which lets it share StartDecode with the sheets.
    m_sheet = zsprite::Sheet();
    zsprite::ImageEntry whole;
    whole.image = zsprite::ByteRange{0, size};
    return StartDecode(std::vector<zsprite::ImageEntry>(1, whole), false);
}

bool UiResZsprite::StartDecode(const std::vector<zsprite::ImageEntry>& images, bool withAlpha) {
    const unsigned char* bytes = m_data.data;
    UiResZspriteManager* manager = managerOf(m_manager);
    if (images.empty()) {
        // Nothing to decode: the sheet is built at once (without textures it has no frames).
        std::vector<TexDecoder::TextureDecoderResult> none;
        setDecodeData(none, true);
        SetAsyncPresent(false);
        return true;
    }
    // The first image decides for the whole sheet: either all entries are taken as they are or all
    // go to the decoder.
    m_compressed = IsCompressedImage(bytes + images[0].image.offset, static_cast<std::size_t>(images[0].image.size));
    if (m_compressed) {
        // The device takes these bytes as they are: images over the file's bytes, made into
        // textures before the bytes are freed.
        std::vector<TexDecoder::TextureDecoderResult> results(images.size());
        bool all = true;
        for (std::size_t i = 0; i < images.size(); ++i) {
            // The reference from new passes to results[i], also when the image fails to load, and
            // setDecodeData releases it on both its success and its failure path.
            e2d::Image* image = new e2d::Image();
            const zsprite::ImageEntry& e = images[i];
            bool ok = image->initWithImageData(bytes + e.image.offset, static_cast<ssize_t>(e.image.size), true);
            // The second format ignores its alpha image here; the first keeps it apart.
            if (ok && withAlpha && e.hasAlpha && m_sheet.format == 1) {
                e2d::Image* alpha = new e2d::Image();
                if (alpha->initWithImageData(bytes + e.alpha.offset, static_cast<ssize_t>(e.alpha.size), true))
                    image->setAlphaImage(alpha);
                else
                    ok = false;
                // Drops the reference from new, whether or not the alpha image was attached.
                alpha->release();
            }
            results[i].image = image;
            results[i].success = ok && image->getWidth() > 0 && image->getHeight() > 0;
            results[i].width = image->getWidth();
            results[i].height = image->getHeight();
            // One bad image makes the whole set fail, but the loop runs on so that each result is
            // filled.
            all = all && results[i].success;
        }
        // Called directly, with no request open: m_decodeRequestId is 0, so the manager is told of
        // neither a start nor an end.
        setDecodeData(results, all);
        // The presentation is already over when this returns, so the object must not count as one
        // still waiting for its images.
        SetAsyncPresent(false);
        return true;
    }
    TexDecoder* decoder = TexDecoder::sharedTexDecoder();
    uint32_t id = 0;
    const uint32_t priority = static_cast<uint32_t>(m_priority);
    // Names stay null: the decoder's thread may still look at a request after an abort, when
    // this object may be gone.
    if (images.size() == 1) {
        const zsprite::ImageEntry& e = images[0];
        const bool alpha = withAlpha && e.hasAlpha;
        id = decoder->DecodeOneTextureAsync(nullptr, bytes + e.image.offset, static_cast<ssize_t>(e.image.size),
                                            alpha ? bytes + e.alpha.offset : nullptr,
                                            alpha ? static_cast<ssize_t>(e.alpha.size) : 0, this, priority);
    } else {
        // The group is collected in the decoder between Begin and End, and the index passed with
        // each image ties its result to the same place in m_sheet.images, which frames refer to by
        // number.
        decoder->BeginMultiDecode(static_cast<int>(images.size()));
        for (std::size_t i = 0; i < images.size(); ++i) {
            const zsprite::ImageEntry& e = images[i];
            const bool alpha = withAlpha && e.hasAlpha;
            decoder->AppendMultiDecode(static_cast<int>(i), nullptr, bytes + e.image.offset,
                                       static_cast<ssize_t>(e.image.size), alpha ? bytes + e.alpha.offset : nullptr,
                                       alpha ? static_cast<ssize_t>(e.alpha.size) : 0);
        }
        id = decoder->EndMultiDecode(this, priority);
    }
    if (id == 0) return false;  // the decoder refused (it is stopped)
    // Storing the id after queueing is in time: results are delivered from the decoder's update on
    // the main thread, so setDecodeData cannot run before this function has returned.
    m_decodeRequestId = id;
    if (manager) manager->CompileStarted(m_handle);
    return true;
}

// Closes an open request and does nothing without one. The id is cleared here as in setDecodeData,
// so whichever comes first reports the end to the manager and the other finds 0.
void UiResZsprite::AbortPresentImpl() {
    if (!m_decodeRequestId) return;
    // Peeks rather than asks for the shared decoder, so an abort during shutdown does not create a
    // new one.
    if (TexDecoder* decoder = TexDecoder::peekTexDecoder()) decoder->AbortDecode(m_decodeRequestId);
    m_decodeRequestId = 0;
    if (UiResZspriteManager* manager = managerOf(m_manager)) manager->ComplieCompleted(m_handle);
}

void UiResZsprite::DepresentImpl() {
    // Frames hold plain texture pointers without a reference of their own. This release may be the
    // last one, which is why the pointers in all current frames are nulled below.
    for (UiTexture2D* t : m_textures)
        if (t) t->release();
    m_textures.clear();
    // The frames stay (users point at them) but show nothing any more.
    for (auto& a : m_animations)
        for (e2d::SpriteFramePod& f : a->frames) f.texture = nullptr;
    for (auto& f : m_frames) f->texture = nullptr;
    SetAsyncPresent(true);
}

void UiResZsprite::setDecodeData(std::vector<TexDecoder::TextureDecoderResult>& results, bool allSucceeded) {
    if (m_decodeRequestId) {
        // Cleared before anything else, so that an abort reached from the code below finds no open
        // request and does not report the end twice.
        m_decodeRequestId = 0;
        if (UiResZspriteManager* manager = managerOf(m_manager)) manager->ComplieCompleted(m_handle);
    }
    if (!allSucceeded) {
        e2d::log("Zsprite decode is not all suc! name is [%s]", m_name.c_str());
        releaseImages(results);
        // Unloading forgets the waiting users; they are still told of the failure.
        std::vector<ResLoadedListener> waiting;
        // The listeners are parked in a local list while Unload runs and swapped back before
        // NotifyLoadFinish, which needs them.
        waiting.swap(m_loadedListeners);
        Unload();
        m_loadedListeners.swap(waiting);
        m_sheet = zsprite::Sheet();
        m_loadState = kResStateFailed;
        NotifyLoadFinish();
        return;
    }
    // Must come before the builders: they append to these lists, and a frame's image number is an
    // index into m_textures counted from 0.
    RetireBuilt();
    if (m_fileKind == kKindSingleImage)
        BuildSingleImage(results);
    else if (m_sheet.format == 2)
        BuildFormat2(results);
    else
        BuildFormat1(results);
    // The order matters from here: textures are made from the images, compressed images lie over
    // the file's bytes, and the builders read m_sheet. So images go first, then the bytes, then
    // the records.
    releaseImages(results);
    m_data.release();
    m_sheet = zsprite::Sheet();
    m_loadState = kResStateReady;
    NotifyLoadFinish();
}

void UiResZsprite::RetireBuilt() {
    // Moving a unique_ptr leaves the object at its address, so pointers handed out earlier stay
    // valid. The maps are emptied as well, so lookups find only what the next build makes.
    for (auto& a : m_animations) m_retiredAnimations.push_back(std::move(a));
    for (auto& f : m_frames) m_retiredFrames.push_back(std::move(f));
    m_animations.clear();
    m_frames.clear();
    m_animationMap.clear();
    m_frameMap.clear();
    for (UiTexture2D* t : m_textures)
        if (t) t->release();
    m_textures.clear();
}

// Returns a texture with one reference that belongs to the caller, or null. A null does not fail
// the load: the builders store it and the resource still becomes ready, with frames that have no
// texture.
UiTexture2D* UiResZsprite::MakeTexture(e2d::Image* image) {
    if (!image) return nullptr;
    UiTexture2D* texture = new UiTexture2D();
    if (!texture->initWithImage(image)) {
        e2d::log("UiResZsprite: %s: an image of %dx%d made no texture", m_name.c_str(), image->getWidth(),
                 image->getHeight());
        texture->release();
        return nullptr;
    }
    return texture;
}

void UiResZsprite::BuildFormat1(std::vector<TexDecoder::TextureDecoderResult>& results) {
    const bool premultiplied = (m_sheet.flags & zsprite::kFlagPremultiplied) != 0;
    const bool combined = (m_sheet.flags & zsprite::kFlagCombinedAlpha) != 0;
    // Guards against a result list and a sheet of different lengths; only entries present in both
    // become textures.
    const std::size_t count = std::min(results.size(), m_sheet.images.size());
    for (std::size_t i = 0; i < count; ++i) {
        e2d::Image* image = results[i].image;
        UiTexture2D* texture = MakeTexture(image);
        if (texture) {
            texture->setPremultipliedAlpha(premultiplied);
            e2d::Image* alpha = image->getAlphaImage();
            // A compressed image's alpha could not be merged into it: it goes beside it.
            if (alpha && image->isCompressed()) {
                if (UiTexture2D* alphaTexture = MakeTexture(alpha)) texture->setAlphaTexture(alphaTexture);
            } else if (!alpha && image->getFileType() == e2d::Image::Format::ETC) {
                texture->setCombineAlpha(combined);
            }
        }
        // A failed texture is stored as null rather than skipped, so that later images keep their
        // numbers. With image 1 of 3 failing, frames naming image 2 still find their own texture.
        m_textures.push_back(texture);
    }
    for (const zsprite::AnimationRecord& record : m_sheet.animations) {
        CreateAnimationByData(record, 0);
        // A record with a mirror yields two animations with the same frames; the second has its
        // frames marked mirrored and is registered under the record's mirror name.
        if (record.hasMirror) CreateAnimationByData(record, 1);
    }
    // Runs last because it looks animations up by name and overwrites the kind that
    // CreateAnimationByData set to 0.
    ApplyHitRecords();
}

void UiResZsprite::CreateAnimationByData(const zsprite::AnimationRecord& record, int variant) {
    // Tests for a sheet without images. Null entries count as textures here, so a sheet whose
    // textures failed still gets its animations.
    if (m_textures.empty()) {
        e2d::log("zsprite error:%s", m_name.c_str());
        return;
    }
    m_animations.push_back(std::unique_ptr<AnimationPod>(new AnimationPod()));
    AnimationPod* animation = m_animations.back().get();
    animation->frames.resize(record.frames.size());
    for (std::size_t j = 0; j < record.frames.size(); ++j) {
        const zsprite::FrameRecord& r = record.frames[j];
        e2d::SpriteFramePod& f = animation->frames[j];
        UiTexture2D* texture = nullptr;
        // The image number comes from the file and is checked before use. A frame with a bad
        // number is kept without a texture, so the positions and times of the others do not shift.
        if (r.imageIndex < m_textures.size()) {
            texture = m_textures[r.imageIndex];
        } else {
            e2d::log("UiResZsprite: %s: frame %zu of %s names image %u of %zu", m_name.c_str(), j, record.name.c_str(),
                     static_cast<unsigned>(r.imageIndex), m_textures.size());
        }
        const double w = texture ? texture->getPixelsWide() : 0, h = texture ? texture->getPixelsHigh() : 0;
        f.texture = texture;
        // The origin is stored as a fraction of the texture, the size in pixels. With a texture
        // 512 wide, an fx of 0.25 gives x = 128; without a texture w and h are 0 and so is the
        // origin.
        f.rect = e2d::Rect(static_cast<float>(truncToInt(w * r.fx)), static_cast<float>(truncToInt(h * r.fy)), r.width,
                           r.height);
        f.rectInPixels = f.rect;
        f.offset = f.offsetInPixels = e2d::Vec2(r.offsetX, r.offsetY);
        // Bit 2 marks a trimmed frame that carries its size from before trimming; otherwise the
        // original size is the frame's own.
        f.originalSize = (r.flags & 2) ? e2d::Size(r.untrimmedWidth, r.untrimmedHeight) : e2d::Size(r.width, r.height);
        f.originalSizeInPixels = f.originalSize;
        f.rotated = (r.flags & 1) != 0;
        f.mirrored = variant != 0;
        f.kind = 0;
        f.weight = 1.0f;
    }
    // Frames whose times stray from the base frame time (above it, or more than 10 ms below)
    // carry weights of their own. A base of 0 leaves the animation unweighted, its cycle 0.
    const uint32_t base = record.baseTimeMs;
    // The subtraction is unsigned, so a time above the base wraps to a huge number and one test
    // covers both directions. With a base of 100, a time of 92 gives 8 and counts as the base
    // time, 85 gives 15, and 101 gives 4294967295; the last two make the animation weighted.
    bool weighted = false;
    if (base != 0)
        for (const zsprite::FrameRecord& r : record.frames) weighted = weighted || uint32_t(base - r.timeMs) > 10;
    float total = 0.0f;
    for (std::size_t j = 0; j < record.frames.size(); ++j) {
        // Example with a base of 100 and times of 100 and 150: the weights are 1.0 and 1.5, the
        // total is 2.5, and with a frameTime of 0.1 s the cycle lasts 0.25 s. Weighted implies a
        // nonzero base, so the division is defined.
        if (weighted) animation->frames[j].weight = static_cast<float>(record.frames[j].timeMs) / static_cast<float>(base);
        total += animation->frames[j].weight;
    }
    animation->weighted = weighted;
    animation->totalWeight = total;
    animation->frameTime = static_cast<float>(base) / 1000.0f;
    animation->mode = record.mode;
    m_animationMap[hashFileName(variant ? record.mirrorName.c_str() : record.name.c_str())] = animation;
    // Set anew by each animation, so the sheet ends up with the sort point of the last record
    // built.
    m_sortPoint = e2d::Vec2(record.sortX, record.sortY);
}

void UiResZsprite::ApplyHitRecords() {
    for (const zsprite::HitRecord& hit : m_sheet.hits) {
        auto it = m_animationMap.find(hashFileName(hit.animation.c_str()));
        if (it == m_animationMap.end()) {
            e2d::log("UiResZsprite TextureDecoderResultArray continue!");
            continue;
        }
        AnimationPod* animation = it->second;
        // Hit data goes only to animations of exactly one frame; for longer ones the record is
        // passed over without a message.
        if (animation->frames.size() != 1) continue;
        e2d::SpriteFramePod& f = animation->frames[0];
        // A later record for the same animation replaces the earlier rectangles instead of adding
        // to them.
        f.hitRects.clear();
        for (const zsprite::HitRect& r : hit.rects) f.hitRects.push_back(e2d::Rect(r.x, r.y, r.width, r.height));
        f.kind = static_cast<int32_t>(hit.value);
        f.hitFlag = hit.flag == 1;
    }
}

// Unlike the first format, this one makes a single texture, from the first image, shared by all
// frames. Frame rectangles are taken directly from the record without scaling by the texture size,
// and no animations are built.
void UiResZsprite::BuildFormat2(std::vector<TexDecoder::TextureDecoderResult>& results) {
    UiTexture2D* texture = results.empty() ? nullptr : MakeTexture(results[0].image);
    m_textures.push_back(texture);
    for (const zsprite::Format2Frame& r : m_sheet.frames) {
        m_frames.push_back(std::unique_ptr<e2d::SpriteFramePod>(new e2d::SpriteFramePod()));
        e2d::SpriteFramePod& f = *m_frames.back();
        f.texture = texture;
        f.rect = f.rectInPixels = e2d::Rect(r.x, r.y, r.width, r.height);
        f.originalSize = f.originalSizeInPixels = e2d::Size(r.width, r.height);
        f.rotated = (r.flags & 1) != 0;
        f.mirrored = false;
        // One nonzero inset is enough to copy all four and set kind to 4; with all four zero the
        // frame keeps its own insets and kind 0.
        const bool insets = r.insets[0] || r.insets[1] || r.insets[2] || r.insets[3];
        if (insets) std::copy(r.insets, r.insets + 4, f.insets);
        f.kind = insets ? 4 : 0;
        // The map can hold this address because each frame is allocated separately: growth of
        // m_frames moves only the owning pointers.
        m_frameMap[hashFileName(r.name.c_str())] = &f;
    }
}

// Makes one frame covering the whole texture. If no texture was made the frame still exists, with
// an empty rectangle, so getFrame answers with a frame and not with null.
void UiResZsprite::BuildSingleImage(std::vector<TexDecoder::TextureDecoderResult>& results) {
    UiTexture2D* texture = results.empty() ? nullptr : MakeTexture(results[0].image);
    m_textures.push_back(texture);
    m_frames.push_back(std::unique_ptr<e2d::SpriteFramePod>(new e2d::SpriteFramePod()));
    e2d::SpriteFramePod& f = *m_frames.back();
    const float w = texture ? static_cast<float>(texture->getPixelsWide()) : 0.0f;
    const float h = texture ? static_cast<float>(texture->getPixelsHigh()) : 0.0f;
    f.texture = texture;
    f.rect = f.rectInPixels = e2d::Rect(0, 0, w, h);
    f.originalSize = f.originalSizeInPixels = e2d::Size(w, h);
    m_frameMap.clear();
    m_frameMap[hashFileName("default")] = &f;
}

e2d::SpriteFramePod* UiResZsprite::getFrame(const char* name) {
    if (m_loadState != kResStateReady) return nullptr;
    const char* n = name ? name : "";
    // An empty m_frames marks a sheet of animations, since the first format fills only
    // m_animations. The first frame of the chosen animation is returned, or null when it is
    // unknown or has no frames.
    if (m_frames.empty()) {
        AnimationPod* animation = *n ? GetAnimationByName(n) : GetFirstAnimation();
        return animation && !animation->frames.empty() ? &animation->frames[0] : nullptr;
    }
    if (!*n || std::strcmp(n, "default") == 0) return m_frames[0].get();
    auto it = m_frameMap.find(hashFileName(n));
    return it == m_frameMap.end() ? nullptr : it->second;
}

AnimationPod* UiResZsprite::GetAnimationByName(const char* name) {
    if (m_loadState != kResStateReady) return nullptr;
    // A null name is looked up as the empty string; unlike getFrame, this does not fall back to
    // the first animation.
    auto it = m_animationMap.find(hashFileName(name ? name : ""));
    return it == m_animationMap.end() ? nullptr : it->second;
}

AnimationPod* UiResZsprite::GetFirstAnimation() {
    if (m_loadState != kResStateReady || m_animations.empty()) return nullptr;
    return m_animations.front().get();
}

// Even on a ready resource the answer can be null, when the first image made no texture. The
// caller gets no reference of its own: the pointer is good only until the textures are dropped.
UiTexture2D* UiResZsprite::GetFirstTexture2D() {
    if (m_loadState != kResStateReady || m_textures.empty()) return nullptr;
    return m_textures.front();
}
