/*
 * Pads the stream and writes references for the write transfer, appending to the same byte vector
 * as the inline field writers.
 */
#include "platform/runtime/serialize/StreamedBinaryWrite.h"

namespace rt {

void StreamedBinaryWrite::Align() {
    while (GetPosition() % 4 != 0) m_Out.push_back(0);
}

void StreamedBinaryWrite::WritePPtr(int instanceID) {
    int32_t fileID = instanceID, pathID = 0;
    if (m_Mapper) {
        int f = 0, p = 0;
        // Id 0 and an id the mapper turns down are both stored as (0, 0).
        if (instanceID == 0 || !m_Mapper->InstanceIDToFileAndPath(instanceID, &f, &p)) f = p = 0;
        fileID = f;
        pathID = p;
    }
    WriteBasic(fileID);
    WriteBasic(pathID);
}

}  // namespace rt
