#include "platform/runtime/serialize/TypeTree.h"

namespace rt {

namespace {
void dump(const TypeTreeNode& node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node.type + " " + node.name + " size " + std::to_string(node.byteSize) + " meta " +
           std::to_string(node.metaFlags);
    if (node.alignAfter) out += " align";
    out += "\n";
    for (const TypeTreeNode& child : node.children) dump(child, depth + 1, out);
}
}  // namespace

std::string TypeTreeNode::Dump() const {
    std::string out;
    dump(*this, 0, out);
    return out;
}

}  // namespace rt
