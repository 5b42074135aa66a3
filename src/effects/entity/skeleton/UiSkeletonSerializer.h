#pragma once
// The reader of skeleton files into a UiSkeleton. The version line is read but not compared
// (a file without the header id is read from byte 2). Top-level chunks: bones 0x2000 and
// clips 0x4000 holding tracks 0x4100 of keyframes 0x4110; of any other top-level chunk only
// its header is consumed. At the end the bones' pose becomes the binding pose.
//
// Bodies are read field by field; nothing is allocated from a count in the file, and a body
// cut short keeps the values it could not read at a new object's. A bone handle past the
// number of bones the file could hold is not taken (the list would be mostly gaps).
#include "effects/entity/Serializer.h"

class NodeAnimationTrack;
class UiKAnimation;
class UiSkeleton;

class UiSkeletonSerializer : public Serializer {
public:
    static const uint16_t SKELETON_BONE = 0x2000;
    static const uint16_t SKELETON_ANIMATION = 0x4000;
    static const uint16_t SKELETON_ANIMATION_TRACK = 0x4100;
    static const uint16_t SKELETON_ANIMATION_TRACK_KEYFRAME = 0x4110;
    // A bone chunk: header, handle, position, orientation, scale.
    static const unsigned kBoneChunkSize = 6 + 2 + 10 * 4;

    UiSkeletonSerializer();
    ~UiSkeletonSerializer() override;

    void importSkeleton(ByteBuffer* stream, UiSkeleton* skeleton);

private:
    void readBone(ByteBuffer* stream, UiSkeleton* skeleton);
    void readAnimation(ByteBuffer* stream, UiSkeleton* skeleton);
    void readAnimationTrack(ByteBuffer* stream, UiKAnimation* animation, UiSkeleton* skeleton);
    void readKeyFrame(ByteBuffer* stream, NodeAnimationTrack* track);
};
