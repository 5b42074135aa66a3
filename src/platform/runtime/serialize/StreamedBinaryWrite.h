#pragma once
// The binary write transfer: the fields in the order the class transfers them, basic values
// little endian and packed, Align() padding with zero bytes to a multiple of four from the
// start of the object's bytes. References are written as (file id, path id) through a mapper,
// or as (instance id, 0) without one. A vector and a string are their count (int) and then
// their elements; a class that pads after one calls Align() itself.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/SerializeTraits.h"

namespace rt {

class StreamedBinaryWrite {
public:
    // Appends to `out`; the alignment counts from the size `out` has now.
    explicit StreamedBinaryWrite(std::vector<uint8_t>& out, const PPtrFileMapper* mapper = nullptr)
        : m_Out(out), m_Start(out.size()), m_Mapper(mapper) {}

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        if constexpr (SerializeTraits<T>::kIsBasic) {
            WriteBasic(data);
        } else {
            SerializeTraits<T>::TransferChildren(data, *this);
        }
    }
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        WritePPtr(data.GetInstanceID());
    }
    template <class T>
    void Transfer(std::vector<T>& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        WriteBasic(static_cast<int32_t>(data.size()));
        for (T& item : data) Transfer(item, "data");
    }
    void Transfer(std::string& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        WriteBasic(static_cast<int32_t>(data.size()));
        m_Out.insert(m_Out.end(), data.begin(), data.end());
    }
    // A field written under another type name than its C++ type's (a bool stored as "UInt8").
    template <class T>
    void TransferWithTypeName(T& data, const char* name, const char* typeName, int metaFlags = 0) {
        (void)typeName;
        Transfer(data, name, metaFlags);
    }
    void Align();

    size_t GetPosition() const { return m_Out.size() - m_Start; }

private:
    template <class T>
    void WriteBasic(const T& value) {
        if constexpr (sizeof(T) == 1) {
            m_Out.push_back(static_cast<uint8_t>(value));
        } else {
            static_assert(sizeof(T) == 4, "basic fields are one or four bytes");
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for (int i = 0; i < 4; ++i) m_Out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    void WritePPtr(int instanceID);

    std::vector<uint8_t>& m_Out;
    size_t m_Start;
    const PPtrFileMapper* m_Mapper;
};

}  // namespace rt
