/*
 * Builds type tree nodes beneath the one on top of m_Stack, which the header's templates push and
 * pop around compounds and arrays.
 */
#include "platform/runtime/serialize/ProxyTransfer.h"

#include "platform/runtime/serialize/NameConversion.h"

namespace rt {

TypeTreeNode ProxyTransfer::Leaf(const char* type, const char* name, int size, int meta) {
    TypeTreeNode node;
    node.type = type;
    node.name = name;
    node.byteSize = size;
    node.metaFlags = meta;
    return node;
}

// The returned reference, like a stack entry, holds only until another sibling is added, as the
// vector may reallocate.
TypeTreeNode& ProxyTransfer::AddNode(const char* type, const char* name, int size, int meta) {
    TypeTreeNode& parent = *m_Stack.back();
    parent.children.push_back(Leaf(type, name, size, meta));
    // Looked up by the parent node's type, which must therefore be set before its fields are
    // added.
    parent.children.back().oldNames = GetAllowedOldNames(parent.type, name);
    return parent.children.back();
}

void ProxyTransfer::AddArray(const char* type, const char* name, int meta, const char* elementType,
                             int elementSize) {
    TypeTreeNode& node = AddNode(type, name, -1, meta);
    TypeTreeNode array = Leaf("Array", "Array", -1, 0);
    array.children.push_back(Leaf("int", "size", 4, 0));
    array.children.push_back(Leaf(elementType, "data", elementSize, 0));
    node.children.push_back(array);
}

void ProxyTransfer::Align() {
    TypeTreeNode& parent = *m_Stack.back();
    if (!parent.children.empty()) parent.children.back().alignAfter = true;
}

// One child without a fixed size makes the whole -1; "Vector3f" sums 4 + 4 + 4 = 12. Padding
// marked by Align is not counted.
void ProxyTransfer::SumSizes(TypeTreeNode& node) {
    int sum = 0;
    for (const TypeTreeNode& child : node.children) {
        if (child.byteSize < 0) {
            node.byteSize = -1;
            return;
        }
        sum += child.byteSize;
    }
    node.byteSize = sum;
}

}  // namespace rt
