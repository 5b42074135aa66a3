/*
 * Prints a field tree as text, each parent before its children, and looks up a direct child by its
 * current or former name.
 */
#include "platform/runtime/serialize/TypeTree.h"

namespace rt {

namespace {
void dump(const TypeTreeNode& node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node.type + " " + node.name + " size " + std::to_string(node.byteSize) + " meta " +
           std::to_string(node.metaFlags);
    if (node.alignAfter) out += " align";
    // Old names "a" and "b" come out as " old a,b".
    for (size_t i = 0; i < node.oldNames.size(); ++i) out += (i == 0 ? " old " : ",") + node.oldNames[i];
    out += "\n";
    for (const TypeTreeNode& child : node.children) dump(child, depth + 1, out);
}
}  // namespace

std::string TypeTreeNode::Dump() const {
    std::string out;
    dump(*this, 0, out);
    return out;
}

const TypeTreeNode* FindTypeTreeChild(const TypeTreeNode& node, const std::string& name) {
    // Current names get a full pass first, so a child now called by this name wins over an earlier
    // sibling that only used to be.
    for (const TypeTreeNode& child : node.children)
        if (child.name == name) return &child;
    for (const TypeTreeNode& child : node.children)
        for (const std::string& old : child.oldNames)
            if (old == name) return &child;
    return nullptr;
}

}  // namespace rt
