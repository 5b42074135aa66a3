#pragma once
// How a class serializes its fields, and the four transfers run on a whole object.
//
// A class declares one template that visits its fields in order, and the macros turn it into
// the four virtual transfers of the object interface:
//
//   class ActionBehaviour : public Behaviour {
//       DECLARE_OBJECT_SERIALIZE()
//       ...
//   };
//   template <class TransferFunction>
//   void ActionBehaviour::Transfer(TransferFunction& transfer) {
//       Behaviour::Transfer(transfer);              // the base's fields first
//       transfer.Transfer(m_DelayIn, "m_DelayIn");  // then its own, in stored order
//       ...
//       transfer.Align();                           // where the layout pads to four bytes
//   }
//   IMPLEMENT_OBJECT_SERIALIZE(ActionBehaviour)      // in the .cpp, after the template
//
// `transfer.IsReading()`, `IsWriting()` and `IsRemapPPtrTransfer()` are constant expressions
// for fields that need work around a particular transfer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/serialize/ProxyTransfer.h"
#include "platform/runtime/serialize/RemapPPtrTransfer.h"
#include "platform/runtime/serialize/StreamedBinaryRead.h"
#include "platform/runtime/serialize/StreamedBinaryWrite.h"
#include "platform/runtime/serialize/TypeTree.h"

#define DECLARE_OBJECT_SERIALIZE()                                                \
public:                                                                           \
    void VirtualRedirectTransfer(::rt::StreamedBinaryWrite& transfer) override;   \
    void VirtualRedirectTransfer(::rt::StreamedBinaryRead& transfer) override;    \
    void VirtualRedirectTransfer(::rt::RemapPPtrTransfer& transfer) override;     \
    void VirtualRedirectTransfer(::rt::ProxyTransfer& transfer) override;         \
    template <class TransferFunction>                                             \
    void Transfer(TransferFunction& transfer);

#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                          \
    void Class::VirtualRedirectTransfer(::rt::StreamedBinaryWrite& transfer) { Transfer(transfer); } \
    void Class::VirtualRedirectTransfer(::rt::StreamedBinaryRead& transfer) { Transfer(transfer); }  \
    void Class::VirtualRedirectTransfer(::rt::RemapPPtrTransfer& transfer) { Transfer(transfer); }   \
    void Class::VirtualRedirectTransfer(::rt::ProxyTransfer& transfer) { Transfer(transfer); }

namespace rt {

class Object;

// The object's serialized bytes (references through `mapper`, or as instance ids).
std::vector<uint8_t> WriteObjectToBytes(Object& object, const PPtrFileMapper* mapper = nullptr);
// Reads the object's fields from `size` bytes. False (logged) when the bytes end before the
// fields do: the fields read up to there keep their new values, the rest their old ones.
// Bytes after the last field are ignored.
bool ReadObjectFromBytes(Object& object, const uint8_t* data, size_t size, const PPtrFileMapper* mapper = nullptr);
// The type tree: the root "Base" of the class's registered name, its fields below.
TypeTreeNode GenerateTypeTree(Object& object);
void RemapObjectPPtrs(Object& object, const RemapPPtrTransfer::RemapFunction& remap);
// `to` takes the serialized fields of `from` (a clone's copy of a component of the same
// class): written, then read back into `to`.
void CopySerializedFields(Object& from, Object& to);

}  // namespace rt
