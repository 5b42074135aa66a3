#pragma once
// Value types of the runtime's graphics device: render-state descriptions and the state
// objects made from them, rectangles, texture handles, vertex-channel sets and the pieces a
// mesh hands over when it draws.
#include <cstddef>
#include <cstdint>

namespace rt {

enum class CompareFunc : int { Disabled, Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

enum class BlendFactor : int {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    OneMinusDstColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
};

enum class StencilOp : int { Keep, Zero, Replace, IncrSat, DecrSat, Invert, IncrWrap, DecrWrap };

enum class CullMode : int { Off, Front, Back };

// Colour write mask bits of a blend state.
enum : uint8_t { kColorWriteR = 1, kColorWriteG = 2, kColorWriteB = 4, kColorWriteA = 8, kColorWriteAll = 15 };

struct GfxBlendDesc {
    BlendFactor srcColor = BlendFactor::One;
    BlendFactor dstColor = BlendFactor::Zero;
    BlendFactor srcAlpha = BlendFactor::One;
    BlendFactor dstAlpha = BlendFactor::Zero;
    uint8_t writeMask = kColorWriteAll;
    bool operator==(const GfxBlendDesc& o) const {
        return srcColor == o.srcColor && dstColor == o.dstColor && srcAlpha == o.srcAlpha && dstAlpha == o.dstAlpha &&
               writeMask == o.writeMask;
    }
    // One source and one destination factor for colour and alpha alike.
    static GfxBlendDesc Make(BlendFactor src, BlendFactor dst) {
        GfxBlendDesc d;
        d.srcColor = d.srcAlpha = src;
        d.dstColor = d.dstAlpha = dst;
        return d;
    }
    // One, Zero: the source replaces what is there.
    bool IsDisabled() const {
        return srcColor == BlendFactor::One && dstColor == BlendFactor::Zero && srcAlpha == BlendFactor::One &&
               dstAlpha == BlendFactor::Zero;
    }
};

struct GfxRasterDesc {
    CullMode cull = CullMode::Back;
    int depthBias = 0;
    float slopeDepthBias = 0.0f;
    bool operator==(const GfxRasterDesc& o) const {
        return cull == o.cull && depthBias == o.depthBias && slopeDepthBias == o.slopeDepthBias;
    }
};

struct GfxDepthDesc {
    bool write = true;
    CompareFunc compare = CompareFunc::LessEqual;
    bool operator==(const GfxDepthDesc& o) const { return write == o.write && compare == o.compare; }
};

struct GfxStencilFace {
    CompareFunc compare = CompareFunc::Always;
    StencilOp pass = StencilOp::Keep;
    StencilOp fail = StencilOp::Keep;
    StencilOp zFail = StencilOp::Keep;
    bool operator==(const GfxStencilFace& o) const {
        return compare == o.compare && pass == o.pass && fail == o.fail && zFail == o.zFail;
    }
};

struct GfxStencilDesc {
    bool enabled = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    GfxStencilFace front;
    GfxStencilFace back;
    bool operator==(const GfxStencilDesc& o) const {
        return enabled == o.enabled && readMask == o.readMask && writeMask == o.writeMask && front == o.front &&
               back == o.back;
    }
};

// State objects: made once per description by the device's Create calls and never freed, so a
// pointer stays valid for the process and whichever device is installed.
struct DeviceBlendState {
    GfxBlendDesc desc;
};
struct DeviceRasterState {
    GfxRasterDesc desc;
};
struct DeviceDepthState {
    GfxDepthDesc desc;
};
struct DeviceStencilState {
    GfxStencilDesc desc;
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    RectInt() = default;
    RectInt(int x_, int y_, int w_, int h_) : x(x_), y(y_), width(w_), height(h_) {}
    bool operator==(const RectInt& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const RectInt& o) const { return !(*this == o); }
};

// A texture as the device knows it: a number the texture object holds for its life. The
// device maps it to its own handle; 0 is no texture.
struct TextureID {
    uint32_t m_ID = 0;
    TextureID() = default;
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
};

enum class TextureFilterMode : int { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int { Repeat = 0, Clamp = 1 };

// Texture dimension numbers as materials and property blocks carry them.
enum TextureDimension : int { kTexDimNone = 0, kTexDim2D = 2, kTexDim3D = 3, kTexDimCube = 4 };

// Vertex channels of a mesh and of what a shader pass reads.
enum VertexChannel : int { kChannelPosition = 0, kChannelColor = 1, kChannelTexCoord0 = 2, kChannelCount = 3 };
enum : uint32_t {
    kChannelMaskPosition = 1u << kChannelPosition,
    kChannelMaskColor = 1u << kChannelColor,
    kChannelMaskTexCoord0 = 1u << kChannelTexCoord0,
};

// What a shader pass takes from the mesh: the result of setting a pass, handed to the draw.
struct ChannelAssigns {
    uint32_t m_Channels = 0;
    bool operator==(const ChannelAssigns& o) const { return m_Channels == o.m_Channels; }
};

// The vertex and index data of one mesh as the device sees it. The device may keep a copy of
// its own under `meshID` and upload again only when `version` changes.
struct MeshBufferData {
    uint32_t meshID = 0;
    uint32_t version = 0;
    const void* vertices = nullptr;  // interleaved records of `stride` bytes
    int vertexCount = 0;
    int stride = 0;
    uint32_t channels = 0;            // kChannelMask* bits present in each record
    const uint16_t* indices = nullptr;
    int indexCount = 0;
};

// One indexed draw of triangles out of a mesh's buffers.
struct DrawRange {
    int subMesh = 0;
    int firstIndex = 0;
    int indexCount = 0;
};

enum GfxClearFlags : int { kGfxClearColor = 1, kGfxClearDepth = 2, kGfxClearStencil = 4, kGfxClearAll = 7 };

}  // namespace rt
