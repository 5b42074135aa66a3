#pragma once
// The type-tree transfer: each field the class transfers becomes a node under the current one
// (its type name, name, size and meta flags), a compound's fields become its children, and
// Align() marks the last node as followed by padding. A reference is a node of its reference
// type ("PPtr<Material>") with the children "m_FileID" and "m_PathID" ("int", 4 bytes, meta
// flags 1). A vector of basic values is a node of type "vector" with one child "Array"
// ("Array", meta flags 0) whose children are "int" "size" (4 bytes) and the element ("data");
// a string is the same under type "string" with "char" elements. Both have no fixed size
// (-1). A field carries the old names its holder declared for it (NameConversion.h).
// Nothing of the object is changed.
#include <string>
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
    // An array: a node "vector" of the field's name holding "Array" ("Array"), which holds
    // "size" ("int", 4 bytes) and one element "data"; both have no fixed size.
    template <class T>
    void Transfer(std::vector<T>& data, const char* name, int metaFlags = 0) {
        (void)data;
        AddNode("vector", name, -1, metaFlags);
        m_Stack.push_back(&m_Stack.back()->children.back());
        AddNode("Array", "Array", -1, 0);
        m_Stack.push_back(&m_Stack.back()->children.back());
        AddNode("int", "size", 4, 0);
        T element{};
        Transfer(element, "data");
        m_Stack.pop_back();
        m_Stack.pop_back();
    }
    void Transfer(std::string& data, const char* name, int metaFlags = 0) {
        (void)data;
        AddArray("string", name, metaFlags, "char", 1);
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
    void AddArray(const char* type, const char* name, int meta, const char* elementType, int elementSize);

    std::vector<TypeTreeNode*> m_Stack;
};

}  // namespace rt
