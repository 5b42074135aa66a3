#pragma once
// The description of a class's serialized fields: a tree of nodes, each with its type name,
// field name, byte size (a compound's is the sum of its fields', -1 when one of them has no
// fixed size; padding is not counted), meta flags and fields. The alignment to four bytes that
// may follow a field is kept as its own mark on that node, so a field's flags read exactly as
// the class declares them. The root is named "Base" and its type is the class's name. A field
// that older data stored under other names carries those names (NameConversion.h), so a
// stored tree that uses one of them still finds it.
#include <string>
#include <vector>

namespace rt {

struct TypeTreeNode {
    std::string type;
    std::string name;
    int byteSize = -1;
    int metaFlags = 0;
    bool alignAfter = false;  // the stream is padded to a multiple of four bytes after it
    std::vector<std::string> oldNames;  // names older data stored the field under
    std::vector<TypeTreeNode> children;

    // One line per node, children indented by two blanks:
    // "<type> <name> size <byteSize> meta <metaFlags>[ align][ old <name>,<name>...]".
    std::string Dump() const;
};

// The child of `node` named `name`, or the one that was stored under that name before (one
// of its old names); null when there is none.
const TypeTreeNode* FindTypeTreeChild(const TypeTreeNode& node, const std::string& name);

}  // namespace rt
