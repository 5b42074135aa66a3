#pragma once
// The description of a class's serialized fields: a tree of nodes, each with its type name,
// field name, byte size (a compound's is the sum of its fields', -1 when one of them has no
// fixed size; padding is not counted), meta flags and fields. The alignment to four bytes that
// may follow a field is kept as its own mark on that node, so a field's flags read exactly as
// the class declares them. The root is named "Base" and its type is the class's name.
#include <string>
#include <vector>

namespace rt {

struct TypeTreeNode {
    std::string type;
    std::string name;
    int byteSize = -1;
    int metaFlags = 0;
    bool alignAfter = false;  // the stream is padded to a multiple of four bytes after it
    std::vector<TypeTreeNode> children;

    // One line per node, children indented by two blanks:
    // "<type> <name> size <byteSize> meta <metaFlags>[ align]".
    std::string Dump() const;
};

}  // namespace rt
