// Seeds of the skeleton target: the tests' sample skeleton (bones given out of order, two clips
// with gaps in their key times), one without a header, one with a gap among its handles and an
// unknown top-level chunk, and one cut short.
#include "FuzzSeeds.h"
#include "support/MeshFileWriter.h"

ZV_FUZZ_SEEDS(skeleton_read) {
    const meshfile::Skeleton sample = meshfile::sampleSkeleton();
    seeds.add("sample", meshfile::writeSkeleton(sample));

    meshfile::Skeleton bare = sample;
    bare.header = false;
    seeds.add("no-header", meshfile::writeSkeleton(bare));

    meshfile::Skeleton gaps = sample;
    gaps.bones[0].handle = 5;
    gaps.extra = meshfile::chunk(0x7777, meshfile::Bytes(4, 0));
    gaps.clips[1].length = 0;
    seeds.add("gaps", meshfile::writeSkeleton(gaps));

    meshfile::Bytes cut = meshfile::writeSkeleton(sample);
    cut.resize(cut.size() - 21);
    seeds.add("cut", cut);
}
