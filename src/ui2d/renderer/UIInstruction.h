#pragma once
// One recorded 2D drawing step: a draw of 24-byte vertices, a matrix, scissor, viewport or
// stencil change, or a reference to a group of further instructions.
#include <cstdint>

#include "platform/engine2d/base/Types.h"

namespace rt {
class Material;
class MaterialPropertyBlock;
class Texture;
struct DeviceStencilState;
}  // namespace rt

enum UIInstructionKind : int32_t {
    kUIGroup = -1,
    kUIDraw = 0,
    kUISetProjection = 1,
    kUISetView = 2,
    kUISetScissor = 3,
    kUISetViewport = 4,
    kUISetStencil = 5,
};

// Draw flags: bits 0-7 the blend code (1 alpha blending, 2 premultiplied alpha, any other
// value additive; callers use 3 for additive), bits 16 and up depth write when not zero.
enum : int32_t { kUIBlendAlpha = 1, kUIBlendPremultiplied = 2, kUIBlendAdditive = 3, kUIDepthWrite = 0x10000 };

inline int UIBlendCode(int32_t drawFlags) { return drawFlags & 0xFF; }
inline int UIDepthWrite(int32_t drawFlags) { return drawFlags >> 16; }

struct UIRectPayload {
    float x, y, width, height;
};

struct UIStencilPayload {
    const rt::DeviceStencilState* state;
    int32_t reference;
};

union UIInstructionPayload {
    float matrix[16];  // column-major; for a draw the model transform
    UIRectPayload rect;
    UIStencilPayload stencil;
    int32_t groupId;
};

struct UIInstruction {
    int32_t kind;
    int32_t sortKey;
    UIInstructionPayload payload;
    rt::Material* material;                 // draws only
    rt::MaterialPropertyBlock* propertyBlock;  // draws only, optional, owned by the caller
    rt::Texture* texture;
    rt::Texture* alphaTexture;
    const e2d::Vertex2D* vertices;
    int32_t vertexCount;
    const uint16_t* indices;  // relative to this instruction's first vertex
    int32_t indexCount;
    int32_t drawFlags;
    uint8_t isState;  // 0 for draws, 1 for matrix, scissor, viewport and stencil changes
};
static_assert(sizeof(UIInstructionPayload) == 64, "64-byte payload");
