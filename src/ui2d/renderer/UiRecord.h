#pragma once
// How the 2D renderer keeps a frame's instructions: each recorded instruction is a small
// record, its 64-byte payload (a matrix, rectangle or stencil state) sits at the same index in
// an array of its own, and the material, textures, property block and draw flags of draws are
// shared through a table that adds an entry only when they change from one draw to the next.
// A frame in drawing order is those arrays plus, when the drawing order is not the recording
// order, the store index of each position. `MakeInstruction` puts the pieces back together
// as one UIInstruction.
#include <cstdint>
#include <cstring>

#include "platform/engine2d/base/Types.h"
#include "ui2d/renderer/UIInstruction.h"

// What a draw is drawn with.
struct UiDrawState {
    rt::Material* material;
    rt::MaterialPropertyBlock* propertyBlock;
    rt::Texture* texture;
    rt::Texture* alphaTexture;
    int32_t drawFlags;

    bool operator==(const UiDrawState& o) const {
        return material == o.material && propertyBlock == o.propertyBlock && texture == o.texture &&
               alphaTexture == o.alphaTexture && drawFlags == o.drawFlags;
    }
};

// A payload on a cache line of its own.
struct alignas(64) UiPayload {
    UIInstructionPayload value;
};
static_assert(sizeof(UiPayload) == 64, "one cache line per payload");

// Where a draw's indices are: the renderer's shared buffers, or (0 and up) an entry of the
// frame's table of caller-supplied index arrays.
enum : int32_t { kUiQuadIndices = -1, kUiSequentialIndices = -2 };

struct UiRecord {
    int32_t sortKey;
    int32_t ref;  // draws: the index of their UiDrawState; group references: the group id; else -1
    int32_t vertexCount;
    int32_t indexCount;
    const e2d::Vertex2D* vertices;
    int32_t kind;     // a UIInstructionKind
    int32_t indices;  // draws: kUiQuadIndices, kUiSequentialIndices or the caller's table entry
};
static_assert(sizeof(UiRecord) == 32, "two records a cache line");

// Instructions next to each other in the frame's drawing order with the same draw state
// (draws), or one state instruction (state -1). While the store is in drawing order the
// renderer makes them as it records; otherwise as it flattens. A segment ends where the next
// begins; the vertex and index sums are those of all instructions before it, so a segment's
// own counts are the difference to the next one's. Runs are made of whole segments.
struct UiSegment {
    int32_t begin;
    int32_t state;
    int64_t verticesBefore;
    int64_t indicesBefore;
};

// One frame's instructions in drawing order.
struct UiFrame {
    const UiRecord* records = nullptr;
    const UiPayload* payloads = nullptr;
    const UiDrawState* states = nullptr;
    const int32_t* order = nullptr;  // the store index of each position; null: positions are store indices
    int32_t count = 0;
    // The frame's segments, in order, covering it, ended by one that begins at `count` with
    // the sums of the whole frame.
    const UiSegment* segments = nullptr;
    int32_t segmentCount = 0;  // without the end
    // The shared index buffers (draws that use them get their indices made, not copied) and
    // the caller-supplied index arrays.
    const uint16_t* quadIndices = nullptr;
    const uint16_t* sequentialIndices = nullptr;
    const uint16_t* const* callerIndices = nullptr;

    int32_t storeIndex(int32_t position) const { return order ? order[position] : position; }
    const uint16_t* indicesOf(const UiRecord& r) const {
        return r.indices == kUiQuadIndices         ? quadIndices
               : r.indices == kUiSequentialIndices ? sequentialIndices
                                                   : callerIndices[r.indices];
    }
};

// The instruction at store index `s`, whole.
inline void MakeInstruction(const UiFrame& frame, int32_t s, UIInstruction& out) {
    const UiRecord& r = frame.records[s];
    const UiPayload* payloads = frame.payloads;
    const UiDrawState* states = frame.states;
    out.kind = r.kind;
    out.sortKey = r.sortKey;
    if (r.kind == kUIGroup) {
        std::memset(&out.payload, 0, sizeof(out.payload));
        out.payload.groupId = r.ref;
    } else {
        std::memcpy(&out.payload, &payloads[s].value, sizeof(out.payload));
    }
    if (r.kind == kUIDraw) {
        const UiDrawState& st = states[r.ref];
        out.material = st.material;
        out.propertyBlock = st.propertyBlock;
        out.texture = st.texture;
        out.alphaTexture = st.alphaTexture;
        out.drawFlags = st.drawFlags;
    } else {
        out.material = nullptr;
        out.propertyBlock = nullptr;
        out.texture = nullptr;
        out.alphaTexture = nullptr;
        out.drawFlags = 0;
    }
    out.vertices = r.vertices;
    out.vertexCount = r.vertexCount;
    out.indices = r.kind == kUIDraw ? frame.indicesOf(r) : nullptr;
    out.indexCount = r.indexCount;
    out.isState = r.kind > 0 ? 1 : 0;
}
