#pragma once
// The reference-remapping transfer: visits every object reference a class serializes and
// replaces its instance id by what the remap function gives for it (a clone points its
// references at the copies, a loader at the loaded objects). Other fields are untouched.
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/SerializeTraits.h"

namespace rt {

class RemapPPtrTransfer {
public:
    typedef std::function<int(int instanceID)> RemapFunction;
    explicit RemapPPtrTransfer(RemapFunction remap) : m_Remap(std::move(remap)) {}

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return true; }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        if constexpr (!SerializeTraits<T>::kIsBasic) SerializeTraits<T>::TransferChildren(data, *this);
    }
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        data.SetInstanceID(m_Remap(data.GetInstanceID()));
    }
    // Strings hold no references; a vector's elements may.
    void Transfer(std::string&, const char*, int = 0) {}
    template <class T>
    void Transfer(std::vector<T>& data, const char* name, int metaFlags = 0) {
        (void)name;
        (void)metaFlags;
        for (T& item : data) Transfer(item, "data");
    }
    template <class T>
    void TransferWithTypeName(T& data, const char* name, const char* typeName, int metaFlags = 0) {
        (void)typeName;
        Transfer(data, name, metaFlags);
    }
    void Align() {}

private:
    RemapFunction m_Remap;
};

}  // namespace rt
