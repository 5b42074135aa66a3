#pragma once
// How the runtime's four-float values go through the transfers: a Vector4f as "Vector4f"
// (x, y, z, w), a colour as "ColorRGBA" (r, g, b, a), each float four bytes, 16 bytes in all.
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/serialize/SerializeTraits.h"

namespace rt {

template <>
struct SerializeTraits<Vector4f> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0x200000;
    static constexpr int kByteSize = 16;
    static const char* TypeString() { return "Vector4f"; }
    template <class TransferFunction>
    static void TransferChildren(Vector4f& v, TransferFunction& t) {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
        t.Transfer(v.w, "w");
    }
};

template <>
struct SerializeTraits<ColorRGBAf> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0x200000;
    static constexpr int kByteSize = 16;
    static const char* TypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void TransferChildren(ColorRGBAf& c, TransferFunction& t) {
        t.Transfer(c.r, "r");
        t.Transfer(c.g, "g");
        t.Transfer(c.b, "b");
        t.Transfer(c.a, "a");
    }
};

}  // namespace rt
