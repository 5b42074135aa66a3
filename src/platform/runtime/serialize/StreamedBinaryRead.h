#pragma once
// The binary read transfer, the mirror of StreamedBinaryWrite over bytes from outside: every
// read is checked against the bytes present. A field (or the padding of an Align) that runs
// past the end is not read: the field keeps its value, the transfer counts as failed and every
// later read is skipped too. A bool reads true for any byte other than 0. A vector's or a
// string's count is checked against the bytes left before anything is allocated: a negative
// count, or more elements than the bytes hold, fails the read and leaves the field as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/SerializeTraits.h"

namespace rt {

class StreamedBinaryRead {
public:
    StreamedBinaryRead(const uint8_t* data, size_t size, const PPtrFileMapper* mapper = nullptr)
        : m_Data(data), m_Size(size), m_Mapper(mapper) {}

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        if constexpr (SerializeTraits<T>::kIsBasic) {
            ReadBasic(data);
        } else {
            SerializeTraits<T>::TransferChildren(data, *this);
        }
    }
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        int instanceID = 0;
        if (ReadPPtr(&instanceID)) data.SetInstanceID(instanceID);
    }
    // The count is checked against the bytes left before anything is allocated; an array
    // that fails keeps its old elements.
    template <class T>
    void Transfer(std::vector<T>& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        int32_t count = 0;
        ReadBasic(count);
        if (m_Failed) return;
        if (count < 0 || static_cast<size_t>(count) > (m_Size - m_Position) / SerializeMinByteSize<T>::value) {
            m_Failed = true;
            return;
        }
        std::vector<T> items(static_cast<size_t>(count));
        for (T& item : items) Transfer(item, "data");
        if (!m_Failed) data.swap(items);
    }
    void Transfer(std::string& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        size_t count = 0;
        const size_t at = m_Position + 4;
        if (!ReadCount(1, &count) || !Take(count)) return;
        data.assign(reinterpret_cast<const char*>(m_Data + at), count);
    }
    template <class T>
    void TransferWithTypeName(T& data, const char* name, const char* typeName, int metaFlags = 0) {
        (void)typeName;
        Transfer(data, name, metaFlags);
    }
    void Align();

    bool HasFailed() const { return m_Failed; }
    size_t GetPosition() const { return m_Position; }

private:
    bool Take(size_t count) {
        if (m_Failed || count > m_Size - m_Position) {
            m_Failed = true;
            return false;
        }
        m_Position += count;
        return true;
    }
    template <class T>
    void ReadBasic(T& value) {
        const size_t at = m_Position;
        if (!Take(sizeof(T))) return;
        if constexpr (std::is_same<T, bool>::value) {
            value = m_Data[at] != 0;
        } else if constexpr (sizeof(T) == 1) {
            value = static_cast<T>(m_Data[at]);
        } else {
            static_assert(sizeof(T) == 4, "basic fields are one or four bytes");
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(m_Data[at + i]) << (8 * i);
            std::memcpy(&value, &bits, 4);
        }
    }
    bool ReadPPtr(int* instanceID);
    // An element count that the bytes left can hold, `elementSize` bytes each.
    bool ReadCount(size_t elementSize, size_t* count);

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Failed = false;
    const PPtrFileMapper* m_Mapper;
};

}  // namespace rt
