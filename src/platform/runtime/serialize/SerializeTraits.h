#pragma once
// How a field type goes through the transfers. Basic types are written as they are, little
// endian (bool and UInt8 one byte, int, unsigned int and float four); a compound type lists
// its fields, each a node of its own in the type tree. A later compound (a vector, a colour)
// adds a specialisation like this one:
//
//   template <> struct SerializeTraits<Vector3f> {
//       static constexpr bool kIsBasic = false;
//       static constexpr int kExtraMetaFlags = 0x200000;   // what its node's flags gain
//       static const char* TypeString() { return "Vector3f"; }
//       template <class TransferFunction>
//       static void TransferChildren(Vector3f& v, TransferFunction& t) {
//           t.Transfer(v.x, "x"); t.Transfer(v.y, "y"); t.Transfer(v.z, "z");
//       }
//   };
#include <cstdint>

namespace rt {

template <class T>
struct SerializeTraits;

#define ZV_BASIC_SERIALIZE_TRAITS(Type, Name)                      \
    template <>                                                   \
    struct SerializeTraits<Type> {                                \
        static constexpr bool kIsBasic = true;                    \
        static constexpr int kExtraMetaFlags = 0;                 \
        static constexpr int kByteSize = sizeof(Type);            \
        static const char* TypeString() { return Name; }          \
    }

ZV_BASIC_SERIALIZE_TRAITS(bool, "bool");
ZV_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8");
ZV_BASIC_SERIALIZE_TRAITS(int32_t, "int");
ZV_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int");
ZV_BASIC_SERIALIZE_TRAITS(float, "float");

#undef ZV_BASIC_SERIALIZE_TRAITS

static_assert(sizeof(bool) == 1 && sizeof(float) == 4, "the byte layout needs 1-byte bools and 4-byte floats");

}  // namespace rt
