#include "platform/runtime/serialize/StreamedBinaryRead.h"

namespace rt {

void StreamedBinaryRead::Align() {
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

}  // namespace rt
