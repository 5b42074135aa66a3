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
#include <cstddef>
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

// Arrays (std::vector of a field type) are stored as a 32-bit count and the elements one after
// the other; each transfer has its own overload for them. A reader takes no more elements
// than the bytes left could hold: at least kByteSize bytes each when the element's traits
// give one (a compound of fixed size declares it), one byte otherwise.
template <class T, class = void>
struct SerializeMinByteSize {
    static constexpr size_t value = 1;
};
template <class T>
struct SerializeMinByteSize<T, decltype(void(SerializeTraits<T>::kByteSize))> {
    static constexpr size_t value = SerializeTraits<T>::kByteSize > 0 ? SerializeTraits<T>::kByteSize : 1;
};

}  // namespace rt
