#pragma once
// The stored form of a component as its documented layout gives it, written by hand so a test
// can compare the transfers against it: the bytes (little endian, packed, padding to four
// bytes only where the layout says) and the type tree (node by node). The Behaviour part
// every system component starts with is one call of each.
//
//   zvtest::TransferLayoutWriter bytes;
//   bytes.behaviourPart(gameObjectID, true).f32(2.0f).boolean(false);
//   EXPECT_EQ(bytes.bytes(), rt::WriteObjectToBytes(component));
//
//   zvtest::TypeTreeBuilder tree("ActionBehaviour");
//   tree.behaviourPart().field("float", "m_DelayIn", 4, 0);
//   EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(component).Dump());
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/serialize/TypeTree.h"

namespace zvtest {

class TransferLayoutWriter {
public:
    TransferLayoutWriter& u8(uint8_t v) {
        m_Bytes.push_back(v);
        return *this;
    }
    TransferLayoutWriter& boolean(bool v) { return u8(v ? 1 : 0); }
    TransferLayoutWriter& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    TransferLayoutWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    TransferLayoutWriter& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // A string: its length (int) and its bytes; the padding after it is the layout's align().
    TransferLayoutWriter& str(const std::string& text) {
        i32(static_cast<int32_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // An object reference: (file id, path id), or (instance id, 0) for a copy in memory.
    TransferLayoutWriter& pptr(int32_t fileID, int32_t pathID) { return i32(fileID).i32(pathID); }
    TransferLayoutWriter& align() {
        while (m_Bytes.size() % 4 != 0) m_Bytes.push_back(0);
        return *this;
    }
    // The game-object reference, the enabled byte and three bytes of padding: 12 bytes.
    TransferLayoutWriter& behaviourPart(int32_t gameObjectID, bool enabled, int32_t pathID = 0) {
        return pptr(gameObjectID, pathID).boolean(enabled).align();
    }

    const std::vector<uint8_t>& bytes() const { return m_Bytes; }
    size_t size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

class TypeTreeBuilder {
public:
    // The root: "Base" of the class's name.
    explicit TypeTreeBuilder(const std::string& className) {
        m_Root.type = className;
        m_Root.name = "Base";
        m_Stack.push_back(&m_Root);
    }

    TypeTreeBuilder& field(const std::string& type, const std::string& name, int size, int meta) {
        m_Stack.back()->children.push_back(node(type, name, size, meta));
        return *this;
    }
    // A reference: its node of `type` ("PPtr<Material>"), 8 bytes, with "m_FileID" and
    // "m_PathID" ("int", 4 bytes, meta flags 1).
    TypeTreeBuilder& pptr(const std::string& type, const std::string& name, int meta) {
        rt::TypeTreeNode n = node(type, name, 8, meta);
        n.children.push_back(node("int", "m_FileID", 4, 1));
        n.children.push_back(node("int", "m_PathID", 4, 1));
        m_Stack.back()->children.push_back(n);
        return *this;
    }
    // A name older data stored the last field under.
    TypeTreeBuilder& oldName(const std::string& name) {
        if (!m_Stack.back()->children.empty()) m_Stack.back()->children.back().oldNames.push_back(name);
        return *this;
    }
    // A vector ("vector") or a string ("string"): its node of no fixed size with one child
    // "Array" (meta flags 0) holding "int" "size" and the element "data".
    TypeTreeBuilder& array(const std::string& type, const std::string& name, int meta, const std::string& element,
                           int elementSize) {
        rt::TypeTreeNode n = node(type, name, -1, meta);
        rt::TypeTreeNode a = node("Array", "Array", -1, 0);
        a.children.push_back(node("int", "size", 4, 0));
        a.children.push_back(node(element, "data", elementSize, 0));
        n.children.push_back(a);
        m_Stack.back()->children.push_back(n);
        return *this;
    }
    // Padding to four bytes after the last field.
    TypeTreeBuilder& align() {
        if (!m_Stack.back()->children.empty()) m_Stack.back()->children.back().alignAfter = true;
        return *this;
    }
    // A compound field: the fields up to end() are its children; its size is their sum.
    TypeTreeBuilder& begin(const std::string& type, const std::string& name, int meta) {
        m_Stack.back()->children.push_back(node(type, name, -1, meta));
        m_Stack.push_back(&m_Stack.back()->children.back());
        return *this;
    }
    TypeTreeBuilder& end() {
        sum(*m_Stack.back());
        m_Stack.pop_back();
        return *this;
    }
    // The game-object reference ("PPtr<GameObject>", meta flags 0), then "m_Enabled" ("UInt8",
    // 1 byte, meta flags 257) followed by padding.
    TypeTreeBuilder& behaviourPart() {
        return pptr("PPtr<GameObject>", "m_GameObject", 0).field("UInt8", "m_Enabled", 1, 257).align();
    }

    // The finished tree (the root's size summed).
    rt::TypeTreeNode root() {
        rt::TypeTreeNode r = m_Root;
        sum(r);
        return r;
    }

private:
    static rt::TypeTreeNode node(const std::string& type, const std::string& name, int size, int meta) {
        rt::TypeTreeNode n;
        n.type = type;
        n.name = name;
        n.byteSize = size;
        n.metaFlags = meta;
        return n;
    }
    static void sum(rt::TypeTreeNode& n) {
        int total = 0;
        for (const rt::TypeTreeNode& c : n.children) {
            if (c.byteSize < 0) {
                n.byteSize = -1;
                return;
            }
            total += c.byteSize;
        }
        n.byteSize = total;
    }

    rt::TypeTreeNode m_Root;
    std::vector<rt::TypeTreeNode*> m_Stack;
};

}  // namespace zvtest
