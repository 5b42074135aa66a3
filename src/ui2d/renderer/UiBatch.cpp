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
void FillTextureBlock(rt::MaterialPropertyBlock& block, const rt::Texture* texture, const rt::Texture* alphaTexture) {
    block.Clear();
    if (!texture) return;
    block.AddTexture(MainTexID(), texture->GetDimension(), texture->GetTextureID());
    if (alphaTexture) block.AddTexture(AlphaTexID(), alphaTexture->GetDimension(), alphaTexture->GetTextureID());
}

// Two draws with the same textures are drawn with the same values when their blocks are the
// same object or hold the same content; a missing block stands for its texture block.
bool SameBlockContent(const UiDrawState& a, const UiDrawState& b) {
    if (a.propertyBlock && b.propertyBlock) return a.propertyBlock->SameContent(*b.propertyBlock);
    const UiDrawState& withBlock = a.propertyBlock ? a : b;
    rt::MaterialPropertyBlock implicit;
    FillTextureBlock(implicit, withBlock.texture, withBlock.alphaTexture);
    return withBlock.propertyBlock->SameContent(implicit);
}

bool SameRun(const UiDrawState& first, const UiDrawState& d) {
    return d.material == first.material && d.texture == first.texture && d.alphaTexture == first.alphaTexture &&
           UIBlendCode(d.drawFlags) == UIBlendCode(first.drawFlags) &&
           (UIDepthWrite(d.drawFlags) != 0) == (UIDepthWrite(first.drawFlags) != 0) &&
           (d.propertyBlock == first.propertyBlock || SameBlockContent(first, d));
}

const uint32_t kBatchChannels = rt::kChannelMaskPosition | rt::kChannelMaskColor | rt::kChannelMaskTexCoord0;

// The 24-byte 2D vertex and the mesh's vertex record share their layout after the position.
static_assert(offsetof(e2d::Vertex2D, colour) == offsetof(rt::MeshVertex, color), "colour offset");
static_assert(offsetof(e2d::Vertex2D, uv) == offsetof(rt::MeshVertex, uv), "uv offset");

// Four floats in one register (GCC and Clang vector extensions, on x86 and ARM alike): the
// per-vertex transform and the bounds run on whole columns.
typedef float Float4 __attribute__((vector_size(16)));

const uint64_t kLanes4 = 0x0001000100010001ull;  // one in each 16-bit lane of 64 bits
const uint32_t kLanes2 = 0x00010001u;

// The next `count` indices of the mesh are the caller's moved past the `base` vertices written
// before them. Four (then two) at a time in one integer: no index of a drawn output reaches
// 65535, so no lane carries into the next.
inline void WriteMovedIndices(const uint16_t* in, int count, uint16_t* out, int base) {
    const uint64_t add4 = static_cast<uint64_t>(base) * kLanes4;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t w;
        std::memcpy(&w, in + i, 8);
        w += add4;
        std::memcpy(out + i, &w, 8);
    }
    if (i + 2 <= count) {
        uint32_t w;
        std::memcpy(&w, in + i, 4);
        w += static_cast<uint32_t>(add4);
        std::memcpy(out + i, &w, 4);
        i += 2;
    }
    if (i < count) out[i] = static_cast<uint16_t>(in[i] + base);
}

// The first `count` indices of the shared quad buffer `in`, moved past `base`: the whole quads
// are made without reading it (quad q is (4q, 4q+1, 4q+2) and (4q+3, 4q+2, 4q+1)).
inline void WriteQuadIndices(const uint16_t* in, int count, uint16_t* out, int base) {
    const int quads = count / 6;
    uint64_t first = static_cast<uint64_t>(base) * kLanes4 + 0x0003000200010000ull;
    uint32_t last = static_cast<uint32_t>(base) * kLanes2 + 0x00010002u;
    uint16_t* o = out;
    for (int q = 0; q < quads; ++q, o += 6) {
        std::memcpy(o, &first, 8);
        std::memcpy(o + 4, &last, 4);
        first += 4 * kLanes4;
        last += 4 * kLanes2;
    }
    if (count > quads * 6) WriteMovedIndices(in + quads * 6, count - quads * 6, o, base);
}

// What the shared sequential buffer holds, moved past `base`: base, base + 1, ...
inline void WriteSequentialIndices(int count, uint16_t* out, int base) {
    uint64_t w = static_cast<uint64_t>(base) * kLanes4 + 0x0003000200010000ull;
    int i = 0;
    for (; i + 4 <= count; i += 4, w += 4 * kLanes4) std::memcpy(out + i, &w, 8);
    for (; i < count; ++i) out[i] = static_cast<uint16_t>(base + i);
}

typedef int32_t Int4 __attribute__((vector_size(16)));

// Lane i of v in all four lanes (one shuffle: the position is loaded once, whole).
#if defined(__clang__)
#define UI_SPLAT(v, i) __builtin_shufflevector((v), (v), i, i, i, i)
#else
#define UI_SPLAT(v, i) __builtin_shuffle((v), Int4{i, i, i, i})
#endif

// One vertex: the position transformed by the columns (the fourth row ignored), colour and uv
// copied, the bounds widened.
__attribute__((always_inline)) inline void WriteVertex(const e2d::Vertex2D& v, char* out, Float4 c0, Float4 c1,
                                                       Float4 c2, Float4 c3, Float4& lo, Float4& hi) {
    Int4 xyz;  // x, y, z and the colour's bits
    std::memcpy(&xyz, &v, 16);
    const Float4 p = c0 * reinterpret_cast<Float4>(UI_SPLAT(xyz, 0)) + c1 * reinterpret_cast<Float4>(UI_SPLAT(xyz, 1)) +
                     c2 * reinterpret_cast<Float4>(UI_SPLAT(xyz, 2)) + c3;
    // 16 bytes of position (its fourth float lands on the colour), then colour and uv.
    std::memcpy(out, &p, 16);
    std::memcpy(out + 12, &v.colour, 12);
    lo = p < lo ? p : lo;
    hi = p > hi ? p : hi;
}

#undef UI_SPLAT

// Writes the vertices and indices of the output's draw runs into its mesh, draw after draw;
// returns the bounds of the positions written (empty when none were).
template <bool kOrdered>
rt::AABB WriteRuns(const UiFrame& frame, const BatchInstructions* runs, int runCount, rt::Mesh& mesh) {
    rt::MeshVertex* vertices = mesh.GetVertexData();
    uint16_t* indices = mesh.GetIndexData();
    // In locals: the vertex writes could otherwise change them, as far as the compiler knows.
    const UiRecord* const records = frame.records;
    const UiPayload* const payloads = frame.payloads;
    const int32_t* const order = frame.order;
    const uint16_t* const quadIndices = frame.quadIndices;
    const uint16_t* const* const callerIndices = frame.callerIndices;
    Float4 lo = {3.4e38f, 3.4e38f, 3.4e38f, 0};
    Float4 hi = {-3.4e38f, -3.4e38f, -3.4e38f, 0};
    int written = 0;
    // The indices of a quad at the next vertex: its first four, and its last two.
    uint64_t quadFirst = 0x0003000200010000ull;
    uint32_t quadLast = 0x00010002u;
    for (int r = 0; r < runCount; ++r) {
        const BatchInstructions& run = runs[r];
        if (!run.isDraw) continue;
        uint16_t* idx = indices + mesh.GetSubMesh(r).firstIndex;
        const int end = run.begin + run.count;
        for (int p = run.begin; p < end; ++p) {
            const int32_t s = kOrdered ? order[p] : p;
            const UiRecord& d = records[s];
            if (p + 8 < end) {
                const int32_t ahead = kOrdered ? order[p + 8] : p + 8;
                __builtin_prefetch(payloads + ahead);
                __builtin_prefetch(records[ahead].vertices);
                __builtin_prefetch(reinterpret_cast<const char*>(records[ahead].vertices) + 64);
            }
            const e2d::Vertex2D* src = d.vertices;
            const int32_t drawIndices = d.indices;
            const int vertexCount = d.vertexCount;
            const int indexCount = d.indexCount;
            if (vertexCount == 0) continue;  // a draw of nothing (it has no indices either)
            const float* m = payloads[s].value.matrix;
            Float4 c0, c1, c2, c3;
            std::memcpy(&c0, m + 0, 16);
            std::memcpy(&c1, m + 4, 16);
            std::memcpy(&c2, m + 8, 16);
            std::memcpy(&c3, m + 12, 16);
            char* dst = reinterpret_cast<char*>(vertices + written);
            if (vertexCount == 4 && indexCount == 6 && drawIndices == kUiQuadIndices) {
                // One quad, the common draw: its vertices and its two triangles.
                WriteVertex(src[0], dst, c0, c1, c2, c3, lo, hi);
                WriteVertex(src[1], dst + sizeof(rt::MeshVertex), c0, c1, c2, c3, lo, hi);
                WriteVertex(src[2], dst + 2 * sizeof(rt::MeshVertex), c0, c1, c2, c3, lo, hi);
                WriteVertex(src[3], dst + 3 * sizeof(rt::MeshVertex), c0, c1, c2, c3, lo, hi);
                std::memcpy(idx, &quadFirst, 8);
                std::memcpy(idx + 4, &quadLast, 4);
                quadFirst += 4 * kLanes4;
                quadLast += 4 * kLanes2;
                written += 4;
                idx += 6;
                continue;
            }
            const e2d::Vertex2D* const srcEnd = src + vertexCount;
            const e2d::Vertex2D* const quadsEnd = src + (vertexCount & ~3);
            for (; src != quadsEnd; src += 4, dst += 4 * sizeof(rt::MeshVertex)) {
                WriteVertex(src[0], dst, c0, c1, c2, c3, lo, hi);
                WriteVertex(src[1], dst + sizeof(rt::MeshVertex), c0, c1, c2, c3, lo, hi);
                WriteVertex(src[2], dst + 2 * sizeof(rt::MeshVertex), c0, c1, c2, c3, lo, hi);
                WriteVertex(src[3], dst + 3 * sizeof(rt::MeshVertex), c0, c1, c2, c3, lo, hi);
            }
            for (; src != srcEnd; ++src, dst += sizeof(rt::MeshVertex)) WriteVertex(*src, dst, c0, c1, c2, c3, lo, hi);
            if (drawIndices == kUiQuadIndices)
                WriteQuadIndices(quadIndices, indexCount, idx, written);
            else if (drawIndices == kUiSequentialIndices)
                WriteSequentialIndices(indexCount, idx, written);
            else
                WriteMovedIndices(callerIndices[drawIndices], indexCount, idx, written);
            written += vertexCount;
            quadFirst = static_cast<uint64_t>(written) * kLanes4 + 0x0003000200010000ull;
            quadLast = static_cast<uint32_t>(written) * kLanes2 + 0x00010002u;
            idx += indexCount;
        }
    }
    rt::AABB aabb;
    if (written > 0) {
        const Float4 center = (lo + hi) * 0.5f, extent = (hi - lo) * 0.5f;
        aabb.center = rt::Vector3f(center[0], center[1], center[2]);
        aabb.extent = rt::Vector3f(extent[0], extent[1], extent[2]);
    }
    return aabb;
}

}  // namespace

// The run that starts at segment `segment` of the frame: that segment and the draw segments
// after it whose state draws the same (run.first is left null). Each draw segment is known to
// share one state, so only the first draw of each is compared with the run's first; the last
// state found to match is remembered. Returns the segment after the run.
int PrepareBatchData(const UiFrame& frame, int segment, BatchInstructions& run) {
    const UiSegment* const segments = frame.segments;
    const UiSegment* const head = segments + segment;
    const UiSegment* const end = segments + frame.segmentCount;
    const UiSegment* seg = head;
    run.first = nullptr;
    run.begin = head->begin;
    if (head->state < 0) {
        run.isDraw = 0;
        ++seg;
    } else {
        run.isDraw = 1;
        const int32_t firstState = head->state;
        int32_t matching = firstState;
        const UiDrawState& first = frame.states[firstState];
        for (++seg; seg != end && seg->state >= 0; ++seg) {
            if (seg->state != firstState && seg->state != matching) {
                if (!SameRun(first, frame.states[seg->state])) break;
                matching = seg->state;
            }
        }
    }
    // `seg` is the next run's first segment, or the end marker. A run this large can never be
    // drawn (an output holds 65535 vertices); the clamp only keeps the sums from wrapping.
    run.count = seg->begin - head->begin;
    run.vertexTotal = static_cast<int32_t>(std::min<int64_t>(seg->verticesBefore - head->verticesBefore, INT32_MAX));
    run.indexTotal = static_cast<int32_t>(std::min<int64_t>(seg->indicesBefore - head->indicesBefore, INT32_MAX));
    return static_cast<int>(seg - segments);
}

void PrepareBatches(const UiFrame& frame, std::vector<BatchInstructions>& runs) {
    int segment = 0;
    while (segment < frame.segmentCount) {
        runs.emplace_back();
        segment = PrepareBatchData(frame, segment, runs.back());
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

void GenerateInternalBatch(const UiFrame& frame, const BatchInstructions* runs, BatchOutput& output, int runCount,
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

    mesh.SetBounds(frame.order ? WriteRuns<true>(frame, runs, runCount, mesh)
                               : WriteRuns<false>(frame, runs, runCount, mesh));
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
        FillTextureBlock(*block, first.texture, first.alphaTexture);
        output.blocks[static_cast<size_t>(r)] = block;
    }
}

void CreateBatchOutput(const UiFrame& frame, UIInstruction* flattened, BatchOutputMap& outputs,
                       std::vector<rt::MaterialPropertyBlock*>& freeBlocks) {
    DestroyBatchOutput(outputs, freeBlocks);
    if (frame.count <= 0) return;
    static std::vector<BatchInstructions> runs;  // main thread only
    runs.clear();
    PrepareBatches(frame, runs);
    for (BatchInstructions& run : runs) {
        MakeInstruction(frame, frame.storeIndex(run.begin), flattened[run.begin]);
        run.first = flattened + run.begin;
    }
    outputs[0];
    unsigned outputIndex = 0;
    int64_t total = 0;
    size_t start = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        // A first run that alone passes the limit leaves output 0 empty: the runs collected
        // before it are none.
        if (total + runs[i].vertexTotal > kMaxBatchVertices) {
            GenerateInternalBatch(frame, &runs[start], outputs[outputIndex], static_cast<int>(i - start), freeBlocks);
            ++outputIndex;
            outputs[outputIndex];
            start = i;
            total = 0;
        }
        total += runs[i].vertexTotal;
    }
    GenerateInternalBatch(frame, &runs[start], outputs[outputIndex], static_cast<int>(runs.size() - start), freeBlocks);
}
