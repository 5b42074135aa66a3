/*
 * Reads a skeleton as nested chunks: each reader consumes the child chunks it knows and, on
 * meeting another, steps back over that header so that the level above reads it again. Tracks look
 * up their bone while they are read, so a bone's chunk has to come before the clips that move it.
 */
#include "effects/entity/skeleton/UiSkeletonSerializer.h"

#include <string>

#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeleton.h"
#include "platform/engine2d/base/DebugLog.h"

UiSkeletonSerializer::UiSkeletonSerializer() { mVersion = "[Serializer_v1.10]"; }

UiSkeletonSerializer::~UiSkeletonSerializer() = default;

void UiSkeletonSerializer::importSkeleton(ByteBuffer* stream, UiSkeleton* skeleton) {
    readFileHeader(stream);  // any version is read the same way
    while (!eof(stream)) {
        const uint16_t id = readChunk(stream);
        if (id == SKELETON_BONE)
            readBone(stream, skeleton);
        else if (id == SKELETON_ANIMATION)
            readAnimation(stream, skeleton);
        // Any other chunk: its body is read as chunks of this level.
    }
    // Waits for the last chunk, since a repeated bone chunk may still replace a pose.
    skeleton->SetBindingPose();
}

void UiSkeletonSerializer::readBone(ByteBuffer* stream, UiSkeleton* skeleton) {
    uint16_t handle = 0;
    readShorts(stream, &handle, 1);
    // The handle sizes the bone list (and every entity's matrices): it cannot pass the number of
    // bone chunks the whole file could hold.
    const bool fits = handle < stream->size / kBoneChunkSize;
    // A bone chunk takes 48 bytes, so a stream of 480 bytes accepts handles 0 to 9 and refuses 10.
    UiBone* bone = fits ? skeleton->createBone(handle) : nullptr;
    UiBone dropped(handle);
    if (!bone) {
        e2d::log("UiSkeletonSerializer: %s: bone handle %u is not taken", skeleton->GetName(),
                 static_cast<unsigned>(handle));
        // The body is still read, into a throwaway bone, so the stream ends up at the next chunk.
        bone = &dropped;
    }
    readObject(stream, bone->mPosition);
    readObject(stream, bone->mOrientation);
    readObject(stream, bone->mScale);
}

void UiSkeletonSerializer::readAnimation(ByteBuffer* stream, UiSkeleton* skeleton) {
    const std::string name = readString(stream);
    float length = 0.0f;
    readFloats(stream, &length, 1);
    // A clip name that occurs twice keeps the later clip only.
    UiKAnimation* animation = skeleton->createAnimation(name, length);
    while (!eof(stream)) {
        if (readChunk(stream) != SKELETON_ANIMATION_TRACK) {
            // The negative skip gives the header back to the caller's loop; at the end of the
            // stream that loop has nothing more to read.
            if (!eof(stream)) skip(stream, -STREAM_OVERHEAD_SIZE);
            return;
        }
        readAnimationTrack(stream, animation, skeleton);
    }
}

void UiSkeletonSerializer::readAnimationTrack(ByteBuffer* stream, UiKAnimation* animation, UiSkeleton* skeleton) {
    uint16_t handle = 0;
    readShorts(stream, &handle, 1);
    // A handle naming no bone makes a track that drives nothing.
    NodeAnimationTrack* track = animation->createNodeTrack(handle, skeleton->getBone(handle));
    while (!eof(stream)) {
        if (readChunk(stream) != SKELETON_ANIMATION_TRACK_KEYFRAME) {
            if (!eof(stream)) skip(stream, -STREAM_OVERHEAD_SIZE);
            return;
        }
        readKeyFrame(stream, track);
    }
}

void UiSkeletonSerializer::readKeyFrame(ByteBuffer* stream, NodeAnimationTrack* track) {
    float time = 0.0f;
    readFloats(stream, &time, 1);
    UiTransformKeyFrame* kf = track->createNodeKeyFrame(time);
    // Rotation comes before translation here, unlike in a bone chunk, where the position is first.
    readObject(stream, kf->mRotate);
    readObject(stream, kf->mTranslate);
    readObject(stream, kf->mScale);
}
