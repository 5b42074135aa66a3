#pragma once
// The zsprite sheet resource: a resource object whose bytes are a sheet file (".zsprite", two
// formats) or, for any other extension, a single image. Presenting it decodes its images on
// the texture decoder's thread (GPU-compressed images are taken as they are, at once) and
// then builds, on the main thread, its textures, its frames or animations of frames (uniform
// or weighted timing, mirrored copies, hit rectangles) and its sort point. A sheet whose file
// fails a check, or whose images do not all decode, fails (state 5).
//
// Frames and animations stay until the sheet is destroyed: users may keep pointers to them.
// Dropping the textures (depresent) clears the frames' texture pointers; presenting again
// builds new frames and keeps the old ones, textureless, until the end.
//
// Main thread only; the decoder's thread only decodes the bytes it was given.
#include <memory>
#include <string>
#include <vector>

#include "base/VectorMap.h"
#include "platform/engine2d/base/Types.h"
#include "storage/res/ResObj.h"
#include "ui2d/texture/UiDecodeProtocol.h"
#include "ui2d/zsprite/AnimationPod.h"
#include "ui2d/zsprite/ZspriteFile.h"

class UiTexture2D;

class UiResZsprite : public ResObj, public UiDecodeProtocol {
public:
    enum FileKind { kKindNone = 0, kKindSheet = 1, kKindSingleImage = 2 };

    UiResZsprite(const char* name, ResObjManager* manager);
    ~UiResZsprite() override;

    void PresentImpl() override {}
    void PresentImplAsync() override;
    void DepresentImpl() override;
    void AbortPresentImpl() override;
    // Also makes the next presentation asynchronous again.
    void Unload() override;

    void setDecodeData(std::vector<TexDecoder::TextureDecoderResult>& results, bool allSucceeded) override;

    // Null unless ready. A sheet of animations answers with the first frame of the named
    // animation (the first animation for ""); others with the first frame for "" or
    // "default", else the frame of that name.
    e2d::SpriteFramePod* getFrame(const char* name);
    AnimationPod* GetAnimationByName(const char* name);
    AnimationPod* GetFirstAnimation();
    UiTexture2D* GetFirstTexture2D();
    const e2d::Vec2& GetSortPoint() const { return m_sortPoint; }

    int GetFileKind() const { return m_fileKind; }
    bool IsCompressed() const { return m_compressed; }
    uint32_t GetDecodeRequestId() const { return m_decodeRequestId; }
    const std::vector<UiTexture2D*>& GetTextures() const { return m_textures; }
    std::size_t GetAnimationCount() const { return m_animations.size(); }
    std::size_t GetFrameCount() const { return m_frames.size(); }

    // Live sheets (the resource service's script state reports it as "zspriteCount").
    static int GetLiveCount();
    // The kind a resource name gives: ".zsprite" (any case) a sheet, another extension a
    // single image, none nothing.
    static int KindOfName(const char* name);

private:
    bool PresentAsyncAsZsprite(const unsigned char* bytes, std::size_t size);
    bool PresentAsyncAsSImage(const unsigned char* bytes, std::size_t size);
    // The first bytes tell whether the device takes the image as it is.
    static bool IsCompressedImage(const unsigned char* bytes, std::size_t size);
    // Decodes the sheet's images at once (compressed) or queues them on the decoder.
    bool StartDecode(const std::vector<zsprite::ImageEntry>& images, bool withAlpha);
    void Fail(const char* why);

    void BuildFormat1(std::vector<TexDecoder::TextureDecoderResult>& results);
    void BuildFormat2(std::vector<TexDecoder::TextureDecoderResult>& results);
    void BuildSingleImage(std::vector<TexDecoder::TextureDecoderResult>& results);
    UiTexture2D* MakeTexture(e2d::Image* image);
    void CreateAnimationByData(const zsprite::AnimationRecord& record, int variant);
    void ApplyHitRecords();
    void RetireBuilt();

    uint32_t m_decodeRequestId = 0;
    int m_fileKind = kKindNone;
    bool m_compressed = false;
    zsprite::Sheet m_sheet;  // from the parse to the build
    std::vector<UiTexture2D*> m_textures;  // one reference each
    std::vector<std::unique_ptr<AnimationPod>> m_animations;
    VectorMap<uint32_t, AnimationPod*> m_animationMap;
    std::vector<std::unique_ptr<e2d::SpriteFramePod>> m_frames;
    VectorMap<uint32_t, e2d::SpriteFramePod*> m_frameMap;
    e2d::Vec2 m_sortPoint;
    // Built by an earlier presentation, kept for users that still point at them.
    std::vector<std::unique_ptr<AnimationPod>> m_retiredAnimations;
    std::vector<std::unique_ptr<e2d::SpriteFramePod>> m_retiredFrames;
};
