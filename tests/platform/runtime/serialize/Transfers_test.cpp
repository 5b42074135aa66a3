// The four transfers on a class of the test's own with a compound field (the way a later
// class adds a vector or a colour): the type tree nests the compound's fields, sums its size
// and gives its node the compound's extra meta flags; the binary write and read go through the
// fields in the same order; references are visited by the remap; padding follows Align only.
#include <gtest/gtest.h>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/serialize/Transfer.h"
#include "support/TransferLayoutWriter.h"

namespace {

struct Pair {
    float a = 0;
    int32_t b = 0;
};

}  // namespace

namespace rt {
template <>
struct SerializeTraits<Pair> {
    static constexpr bool kIsBasic = false;
    static constexpr int kExtraMetaFlags = 0x200000;
    static const char* TypeString() { return "Pair"; }
    template <class TransferFunction>
    static void TransferChildren(Pair& p, TransferFunction& t) {
        t.Transfer(p.a, "a", 1);
        t.Transfer(p.b, "b");
    }
};
}  // namespace rt

namespace {

class Sample : public rt::Object {
public:
    Sample() : rt::Object(0) {}
    uint8_t small = 0;
    bool flag = false;
    Pair pair;
    rt::PPtr<rt::Material> material;

    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction>
void Sample::Transfer(TransferFunction& transfer) {
    transfer.Transfer(small, "small", 4);
    transfer.Transfer(flag, "flag");
    transfer.Align();
    transfer.Transfer(pair, "pair", 2);
    transfer.Transfer(material, "material", 2048);
}

IMPLEMENT_OBJECT_SERIALIZE(Sample)

TEST(Transfers, TheTypeTreeNestsCompoundsAndMarksThePadding) {
    Sample s;
    zvtest::TypeTreeBuilder expected("Object");
    expected.field("UInt8", "small", 1, 4)
        .field("bool", "flag", 1, 0)
        .align()
        .begin("Pair", "pair", 2 | 0x200000)
        .field("float", "a", 4, 1)
        .field("int", "b", 4, 0)
        .end()
        .pptr("PPtr<Material>", "material", 2048);
    const rt::TypeTreeNode tree = rt::GenerateTypeTree(s);
    EXPECT_EQ(expected.root().Dump(), tree.Dump());
    EXPECT_EQ(2 + 8 + 8, tree.byteSize);
}

TEST(Transfers, WriteAndReadGoThroughTheSameFields) {
    Sample s;
    s.small = 200;
    s.flag = true;
    s.pair.a = -2.5f;
    s.pair.b = -7;
    s.material.SetInstanceID(42);
    zvtest::TransferLayoutWriter bytes;
    bytes.u8(200).boolean(true).align().f32(-2.5f).i32(-7).pptr(42, 0);
    EXPECT_EQ(bytes.bytes(), rt::WriteObjectToBytes(s));

    Sample t;
    ASSERT_TRUE(rt::ReadObjectFromBytes(t, bytes.bytes().data(), bytes.size()));
    EXPECT_EQ(200, t.small);
    EXPECT_TRUE(t.flag);
    EXPECT_EQ(-2.5f, t.pair.a);
    EXPECT_EQ(-7, t.pair.b);
    EXPECT_EQ(42, t.material.GetInstanceID());
    // A reference read from memory ignores the second integer.
    std::vector<uint8_t> other = bytes.bytes();
    other.back() = 9;
    ASSERT_TRUE(rt::ReadObjectFromBytes(t, other.data(), other.size()));
    EXPECT_EQ(42, t.material.GetInstanceID());
}

TEST(Transfers, TheRemapReplacesReferencesOnly) {
    Sample s;
    s.small = 3;
    s.material.SetInstanceID(5);
    rt::RemapObjectPPtrs(s, [](int id) { return id * 10; });
    EXPECT_EQ(50, s.material.GetInstanceID());
    EXPECT_EQ(3, s.small);
    EXPECT_EQ(nullptr, s.material.Get());  // no object has that id
}

}  // namespace
