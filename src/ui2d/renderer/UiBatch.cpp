#include "ui2d/renderer/UiBatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

namespace {

int MainTexID() {
    static const int id = rt::PropertyToID("_MainTex");
    return id;
}
int AlphaTexID() {
    static const int id = rt::PropertyToID("_AlphaTex");
    return id;
}

// What a draw without a block of its own is drawn with: its textures as "_MainTex" and
// "_AlphaTex" (nothing without a texture).
void FillTextureBlock(rt::MaterialPropertyBlock& block, const UIInstruction& draw) {
    block.Clear();
    if (!draw.texture) return;
    block.AddTexture(MainTexID(), draw.texture->GetDimension(), draw.texture->GetTextureID());
    if (draw.alphaTexture)
        block.AddTexture(AlphaTexID(), draw.alphaTexture->GetDimension(), draw.alphaTexture->GetTextureID());
}

// Two draws with the same textures are drawn with the same values when their blocks are the
// same object or hold the same content; a missing block stands for its texture block.
bool SameBlockContent(const UIInstruction& a, const UIInstruction& b) {
    if (a.propertyBlock && b.propertyBlock) return a.propertyBlock->SameContent(*b.propertyBlock);
    const UIInstruction& withBlock = a.propertyBlock ? a : b;
    rt::MaterialPropertyBlock implicit;
    FillTextureBlock(implicit, withBlock);
    return withBlock.propertyBlock->SameContent(implicit);
}

inline bool SameValues(const UIInstruction& a, const UIInstruction& b) {
    return a.propertyBlock == b.propertyBlock || SameBlockContent(a, b);
}

inline bool SameRun(const UIInstruction& first, const UIInstruction& d) {
    return d.material == first.material && d.texture == first.texture && d.alphaTexture == first.alphaTexture &&
           UIBlendCode(d.drawFlags) == UIBlendCode(first.drawFlags) &&
           (UIDepthWrite(d.drawFlags) != 0) == (UIDepthWrite(first.drawFlags) != 0) && SameValues(first, d);
}

const uint32_t kBatchChannels = rt::kChannelMaskPosition | rt::kChannelMaskColor | rt::kChannelMaskTexCoord0;

// The 24-byte 2D vertex and the mesh's vertex record share their layout after the position.
static_assert(offsetof(e2d::Vertex2D, colour) == offsetof(rt::MeshVertex, color), "colour offset");
static_assert(offsetof(e2d::Vertex2D, uv) == offsetof(rt::MeshVertex, uv), "uv offset");

// Four floats in one register (GCC and Clang vector extensions, on x86 and ARM alike): the
// per-vertex transform and the bounds run on whole columns.
typedef float Float4 __attribute__((vector_size(16)));

struct Bounds {
    Float4 lo = {3.4e38f, 3.4e38f, 3.4e38f, 0};
    Float4 hi = {-3.4e38f, -3.4e38f, -3.4e38f, 0};
    bool empty = true;
};

// Writes one draw's vertices transformed by its matrix (the fourth row ignored) and its
// indices moved past the `base` vertices written before it.
inline void WriteDraw(const UIInstruction& d, rt::MeshVertex* dst, uint16_t* idx, int base, Bounds& b) {
    Float4 c0, c1, c2, c3;
    std::memcpy(&c0, d.payload.matrix + 0, 16);
    std::memcpy(&c1, d.payload.matrix + 4, 16);
    std::memcpy(&c2, d.payload.matrix + 8, 16);
    std::memcpy(&c3, d.payload.matrix + 12, 16);
    const e2d::Vertex2D* src = d.vertices;
    const int n = d.vertexCount;
    Float4 lo = b.lo, hi = b.hi;
    for (int i = 0; i < n; ++i) {
        const e2d::Vertex2D& v = src[i];
        const Float4 p = c0 * v.position.x + c1 * v.position.y + c2 * v.position.z + c3;
        // 16 bytes of position (its fourth float lands on the colour), then colour and uv.
        char* out = reinterpret_cast<char*>(dst + i);
        std::memcpy(out, &p, 16);
        std::memcpy(out + 12, &v.colour, 12);
        lo = p < lo ? p : lo;
        hi = p > hi ? p : hi;
    }
    b.lo = lo;
    b.hi = hi;
    b.empty = b.empty && n == 0;
    const uint16_t* in = d.indices;
    const int count = d.indexCount;
    const uint16_t offset = static_cast<uint16_t>(base);
    for (int i = 0; i < count; ++i) idx[i] = static_cast<uint16_t>(in[i] + offset);
}

}  // namespace

const UIInstruction* PrepareBatchData(const UIInstruction* first, const UIInstruction* last, BatchInstructions& run) {
    run.first = first;
    run.vertexTotal = 0;
    run.indexTotal = 0;
    if (first->isState) {
        run.count = 1;
        run.isDraw = 0;
        return first + 1;
    }
    run.isDraw = 1;
    const UIInstruction* p = first;
    int64_t vertices = 0, indices = 0;
    for (; p != last && !p->isState && SameRun(*first, *p); ++p) {
        vertices += p->vertexCount;
        indices += p->indexCount;
    }
    run.count = static_cast<int32_t>(p - first);
    // A run this large can never be drawn (an output holds 65535 vertices); the clamp only
    // keeps the sums from wrapping.
    run.vertexTotal = static_cast<int32_t>(std::min<int64_t>(vertices, INT32_MAX));
    run.indexTotal = static_cast<int32_t>(std::min<int64_t>(indices, INT32_MAX));
    return p;
}

void PrepareBatches(const UIInstruction* first, const UIInstruction* last, std::vector<BatchInstructions>& runs) {
    while (first != last) {
        runs.emplace_back();
        first = PrepareBatchData(first, last, runs.back());
    }
}

void DestroyBatchOutput(BatchOutputMap& outputs, std::vector<rt::MaterialPropertyBlock*>& freeBlocks) {
    for (auto& entry : outputs) {
        BatchOutput& out = entry.second;
        if (out.mesh) out.mesh->Clear();
        for (rt::MaterialPropertyBlock* b : out.blocks)
            if (b) freeBlocks.push_back(b);
        out.blocks.clear();
        out.runFirst.clear();
        out.runCount = 0;
    }
}

void GenerateInternalBatch(const BatchInstructions* runs, BatchOutput& output, int runCount,
                           std::vector<rt::MaterialPropertyBlock*>& freeBlocks) {
    if (!output.mesh) {
        output.mesh = new rt::Mesh();
        output.mesh->SetName("BatchedMesh");
        output.mesh->SetHideFlags(13);
    }
    rt::Mesh& mesh = *output.mesh;
    output.runCount = runCount;
    output.runFirst.resize(static_cast<size_t>(runCount));
    output.blocks.assign(static_cast<size_t>(runCount), nullptr);
    for (int i = 0; i < runCount; ++i) output.runFirst[static_cast<size_t>(i)] = runs[i].first;

    int64_t total = 0;
    for (int i = 0; i < runCount; ++i) total += runs[i].vertexTotal;
    if (total > kMaxBatchVertices) {
        e2d::log("Canvas element contains more than %d vertices. This is not supported", kMaxBatchVertices);
        mesh.Clear();
        return;
    }

    static std::vector<int> indexCounts;  // main thread only
    indexCounts.resize(static_cast<size_t>(runCount));
    for (int i = 0; i < runCount; ++i) indexCounts[static_cast<size_t>(i)] = runs[i].isDraw ? runs[i].indexTotal : 0;
    mesh.ResizeVertices(static_cast<int>(total), kBatchChannels);
    mesh.SetSubMeshIndexCounts(indexCounts.data(), runCount);

    rt::MeshVertex* vertices = mesh.GetVertexData();
    uint16_t* indices = mesh.GetIndexData();
    int written = 0;
    Bounds bounds;
    for (int r = 0; r < runCount; ++r) {
        const BatchInstructions& run = runs[r];
        if (!run.isDraw) continue;
        uint16_t* idx = indices + mesh.GetSubMesh(r).firstIndex;
        for (int k = 0; k < run.count; ++k) {
            const UIInstruction& d = run.first[k];
            if (d.vertexCount <= 0) continue;
            WriteDraw(d, vertices + written, idx, written, bounds);
            written += d.vertexCount;
            idx += d.indexCount;
        }
    }
    rt::AABB aabb;
    if (!bounds.empty) {
        const Float4 center = (bounds.lo + bounds.hi) * 0.5f, extent = (bounds.hi - bounds.lo) * 0.5f;
        aabb.center = rt::Vector3f(center[0], center[1], center[2]);
        aabb.extent = rt::Vector3f(extent[0], extent[1], extent[2]);
    }
    mesh.SetBounds(aabb);
    mesh.MarkDirty();

    for (int r = 0; r < runCount; ++r) {
        const UIInstruction& first = *runs[r].first;
        if (!runs[r].isDraw || !first.texture || first.propertyBlock) continue;
        rt::MaterialPropertyBlock* block;
        if (freeBlocks.empty()) {
            block = new rt::MaterialPropertyBlock();
        } else {
            block = freeBlocks.back();
            freeBlocks.pop_back();
        }
        FillTextureBlock(*block, first);
        output.blocks[static_cast<size_t>(r)] = block;
    }
}

void CreateBatchOutput(const UIInstruction* list, int count, BatchOutputMap& outputs,
                       std::vector<rt::MaterialPropertyBlock*>& freeBlocks) {
    DestroyBatchOutput(outputs, freeBlocks);
    if (!list || count <= 0) return;
    static std::vector<BatchInstructions> runs;  // main thread only
    runs.clear();
    PrepareBatches(list, list + count, runs);
    outputs[0];
    unsigned outputIndex = 0;
    int64_t total = 0;
    size_t start = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (total + runs[i].vertexTotal > kMaxBatchVertices && i > start) {
            GenerateInternalBatch(&runs[start], outputs[outputIndex], static_cast<int>(i - start), freeBlocks);
            ++outputIndex;
            outputs[outputIndex];
            start = i;
            total = 0;
        }
        total += runs[i].vertexTotal;
    }
    GenerateInternalBatch(&runs[start], outputs[outputIndex], static_cast<int>(runs.size() - start), freeBlocks);
}
