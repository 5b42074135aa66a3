/*
 * Runs one transfer over a whole object. Each helper builds its transfer on the stack and passes
 * it to VirtualRedirectTransfer, where overload resolution picks the virtual method for that kind
 * of transfer.
 */
#include "platform/runtime/serialize/Transfer.h"

#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/core/Object.h"

namespace rt {

Object* PPtrResolve(int instanceID) { return Object::IDToPointer(instanceID); }

std::vector<uint8_t> WriteObjectToBytes(Object& object, const PPtrFileMapper* mapper) {
    std::vector<uint8_t> bytes;
    StreamedBinaryWrite transfer(bytes, mapper);
    object.VirtualRedirectTransfer(transfer);
    return bytes;
}

bool ReadObjectFromBytes(Object& object, const uint8_t* data, size_t size, const PPtrFileMapper* mapper) {
    StreamedBinaryRead transfer(data, size, mapper);
    object.VirtualRedirectTransfer(transfer);
    // The visit itself reports nothing: a failed read only sets a flag and later reads are
    // skipped, so the flag is checked once at the end.
    if (transfer.HasFailed()) {
        LogMessage(kLogError, "The stored %s ends after %zu bytes, before its fields do",
                   ClassIDToString(object.GetClassID()).c_str(), size);
        return false;
    }
    return true;
}

TypeTreeNode GenerateTypeTree(Object& object) {
    TypeTreeNode root;
    root.type = ClassIDToString(object.GetClassID());
    root.name = "Base";
    ProxyTransfer transfer(root);
    object.VirtualRedirectTransfer(transfer);
    ProxyTransfer::SumSizes(root);
    return root;
}

void RemapObjectPPtrs(Object& object, const RemapPPtrTransfer::RemapFunction& remap) {
    RemapPPtrTransfer transfer(remap);
    object.VirtualRedirectTransfer(transfer);
}

void CopySerializedFields(Object& from, Object& to) {
    // Neither direction gets a mapper, so a reference with id 42 is written as (42, 0) and read
    // back as 42.
    const std::vector<uint8_t> bytes = WriteObjectToBytes(from);
    ReadObjectFromBytes(to, bytes.data(), bytes.size());
}

}  // namespace rt
