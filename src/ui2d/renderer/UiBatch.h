#pragma once
// Batching of a frame's flattened 2D instructions into runtime meshes. Consecutive draws that
// agree on material, textures, draw flags and property-block content form one run and become
// one sub-mesh; each state instruction is a run of its own and gets an empty sub-mesh slot.
// Runs fill batch outputs of at most 65535 vertices, one mesh each. Vertices are transformed
// on the processor, so draws with different transforms still batch.
#include <cstdint>
#include <map>
#include <vector>

#include "ui2d/renderer/UIInstruction.h"
#include "ui2d/renderer/UiRecord.h"

namespace rt {
class Mesh;
class MaterialPropertyBlock;
}  // namespace rt

// Most vertices one output (one mesh of 16-bit indices) holds.
enum : int { kMaxBatchVertices = 65535 };

// One run: `count` instructions of the frame from position `begin` on (a state instruction
// alone, or draws next to each other that draw the same).
struct BatchInstructions {
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    const UIInstruction* first = nullptr;  // the run's first instruction, whole (see CreateBatchOutput)
    int32_t count = 0;
    uint8_t isDraw = 0;
    int32_t begin = 0;
};

struct BatchOutput {
    std::vector<rt::MaterialPropertyBlock*> blocks;  // per run; null where a run needs none
    rt::Mesh* mesh = nullptr;                        // "BatchedMesh", made on first use
    std::vector<const UIInstruction*> runFirst;      // first instruction of each run
    int runCount = 0;
};

typedef std::map<unsigned, BatchOutput> BatchOutputMap;

// The run starting at segment `segment` of the frame (run.first is left null); returns the
// segment after it.
int PrepareBatchData(const UiFrame& frame, int segment, BatchInstructions& run);
// Every run of the frame, in order.
void PrepareBatches(const UiFrame& frame, std::vector<BatchInstructions>& runs);
// Clears the outputs, then builds them from the frame. `flattened` has room for the frame's
// instructions; the first instruction of each run is written there, whole, and the outputs'
// runFirst point at it, so they must stay where they are until the outputs are cleared again.
void CreateBatchOutput(const UiFrame& frame, UIInstruction* flattened, BatchOutputMap& outputs,
                       std::vector<rt::MaterialPropertyBlock*>& freeBlocks);
// Builds one output's mesh from `runCount` runs of the frame.
void GenerateInternalBatch(const UiFrame& frame, const BatchInstructions* runs, BatchOutput& output, int runCount,
                           std::vector<rt::MaterialPropertyBlock*>& freeBlocks);
// Empties every output: meshes cleared, pooled blocks back to the free pool, runs dropped.
void DestroyBatchOutput(BatchOutputMap& outputs, std::vector<rt::MaterialPropertyBlock*>& freeBlocks);
