#pragma once
// The stored forms of the maths types: compounds of "float" fields whose node gains the flag
// 0x200000. "Vector3f" holds x, y and z (meta flags 0, 12 bytes); "Vector4f" x, y, z and w
// (16 bytes); "ColorRGBA" r, g, b and a, each with meta flags 1 (16 bytes).
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/serialize/SerializeTraits.h"

namespace rt {

template <>
struct SerializeTraits<Vector3f> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0x200000;
    static constexpr int kByteSize = 12;
    static const char* TypeString() { return "Vector3f"; }
    template <class TransferFunction>
    static void TransferChildren(Vector3f& v, TransferFunction& transfer) {
        transfer.Transfer(v.x, "x");
        transfer.Transfer(v.y, "y");
        transfer.Transfer(v.z, "z");
    }
};

template <>
struct SerializeTraits<Vector4f> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0x200000;
    static constexpr int kByteSize = 16;
    static const char* TypeString() { return "Vector4f"; }
    template <class TransferFunction>
    static void TransferChildren(Vector4f& v, TransferFunction& transfer) {
        transfer.Transfer(v.x, "x");
        transfer.Transfer(v.y, "y");
        transfer.Transfer(v.z, "z");
        transfer.Transfer(v.w, "w");
    }
};

template <>
struct SerializeTraits<ColorRGBAf> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0x200000;
    static constexpr int kByteSize = 16;
    static const char* TypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void TransferChildren(ColorRGBAf& c, TransferFunction& transfer) {
        transfer.Transfer(c.r, "r", 1);
        transfer.Transfer(c.g, "g", 1);
        transfer.Transfer(c.b, "b", 1);
        transfer.Transfer(c.a, "a", 1);
    }
};

}  // namespace rt
