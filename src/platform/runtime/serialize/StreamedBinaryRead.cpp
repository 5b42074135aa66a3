/*
 * Moves a checked cursor over the stored bytes: alignment, reference pairs and element counts all
 * advance it through Take, whose first refusal blocks every later read.
 */
#include "platform/runtime/serialize/StreamedBinaryRead.h"

namespace rt {

void StreamedBinaryRead::Align() {
    // The outer modulo turns a padding of 4 into 0: position 6 skips 2 bytes, position 8 none.
    const size_t padding = (4 - m_Position % 4) % 4;
    Take(padding);
}

bool StreamedBinaryRead::ReadPPtr(int* instanceID) {
    int32_t fileID = 0, pathID = 0;
    ReadBasic(fileID);
    ReadBasic(pathID);
    if (m_Failed) return false;
    *instanceID = m_Mapper ? m_Mapper->FileAndPathToInstanceID(fileID, pathID) : fileID;
    return true;
}

bool StreamedBinaryRead::ReadCount(size_t elementSize, size_t* count) {
    int32_t n = 0;
    ReadBasic(n);
    if (m_Failed) return false;
    // Dividing the bytes left avoids the overflow that multiplying n by the element size could
    // cause.
    if (n < 0 || static_cast<size_t>(n) > (m_Size - m_Position) / elementSize) {
        m_Failed = true;
        return false;
    }
    *count = static_cast<size_t>(n);
    return true;
}

}  // namespace rt
