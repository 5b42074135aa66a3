#pragma once
// The type-tree transfer: each field the class transfers becomes a node under the current one
// (its type name, name, size and meta flags), a compound's fields become its children, and
// Align() marks the last node as followed by padding. A reference is a node of its reference
// type ("PPtr<Material>") with the children "m_FileID" and "m_PathID" ("int", 4 bytes, meta
// flags 1). Nothing of the object is changed.
#include <vector>

#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/SerializeTraits.h"
#include "platform/runtime/serialize/TypeTree.h"

namespace rt {

class ProxyTransfer {
public:
    // Fields are added below `root`.
    explicit ProxyTransfer(TypeTreeNode& root) { m_Stack.push_back(&root); }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0) {
        TransferWithTypeName(data, name, SerializeTraits<T>::TypeString(), metaFlags);
    }
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0) {
        (void)data;
        TypeTreeNode& node = AddNode(PPtr<T>::GetTypeString(), name, 8, metaFlags);
        node.children.push_back(Leaf("int", "m_FileID", 4, 1));
        node.children.push_back(Leaf("int", "m_PathID", 4, 1));
    }
    template <class T>
    void TransferWithTypeName(T& data, const char* name, const char* typeName, int metaFlags = 0) {
        typedef SerializeTraits<T> Traits;
        if constexpr (Traits::kIsBasic) {
            (void)data;
            AddNode(typeName, name, Traits::kByteSize, metaFlags);
        } else {
            AddNode(typeName, name, -1, metaFlags | Traits::kExtraMetaFlags);
            m_Stack.push_back(&m_Stack.back()->children.back());
            Traits::TransferChildren(data, *this);
            SumSizes(*m_Stack.back());
            m_Stack.pop_back();
        }
    }
    void Align();

    // A compound's size from its children's (used for the root as well).
    static void SumSizes(TypeTreeNode& node);

private:
    static TypeTreeNode Leaf(const char* type, const char* name, int size, int meta);
    TypeTreeNode& AddNode(const char* type, const char* name, int size, int meta);

    std::vector<TypeTreeNode*> m_Stack;
};

}  // namespace rt
