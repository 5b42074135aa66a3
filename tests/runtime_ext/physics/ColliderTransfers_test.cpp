// The stored forms of the colliders and the physic material against layouts written here by
// hand: CapsuleCollider's 44 bytes, TerrainCollider's 21 (no material, nothing after its last
// byte), PhysicMaterial after its name with the old name of `bounciness` in its type tree;
// what the awake step after a read does with the shape (made, dropped, refused when the stored
// size is not finite); the material's clamps and log lines; a terrain collider's material
// message and its terrain's change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/serialize/Transfer.h"
#include "platform/runtime/terrain/TerrainData.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/PhysicMaterial.h"
#include "runtime_ext/physics/PhysicsManager.h"
#include "runtime_ext/physics/TerrainCollider.h"
#include "support/TransferLayoutWriter.h"

namespace {

// The lambda runs while this file's statics are initialised, before gtest starts a test, so the
// extension classes are installed by the time SetUp looks classes up. The bool exists to give the
// call something to initialise and SetUp something to assert.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// One string per printed message, the kind number first, then a space and the text. A test can
// therefore match kind and wording in one comparison, such as a line starting with "5
// PxShape::setGeometry".
std::vector<std::string> s_log;

// Has the console printer's signature, so SetUp can hand it over directly. The arguments are
// expanded here because the va_list is of no use after the call returns; text past 1023 characters
// is cut off by vsnprintf.
void keepLog(int kind, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    s_log.push_back(std::to_string(kind) + " " + text);
}

// Gives each test an empty log and a fresh object named "holder" to put colliders on. The log is
// file-wide because the printer is a plain function without access to the fixture.
class ColliderTransfersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        // The class lookup comes before the log is cleared and the printer installed, so what it
        // prints does not count in a test that checks the number of lines.
        rt::FindClassInfo(0);
        s_log.clear();
        rt::SetConsolePrinter(keepLog);
        go = rt::GameObject::Create("holder");
    }
    void TearDown() override {
        // Destroys "holder" with its components, so no shape is left for the next test's rays to
        // hit. The printer is still installed at this point and is taken away afterwards.
        rt::GameObject::DestroyAll();
        rt::SetConsolePrinter(nullptr);
    }
    static bool hitFromAbove(float x = 0) {
        // The ray starts at y = 50 and runs 100 downwards, to y = -50, at z = 0. It answers
        // whether anything at all is hit, which is enough here because a test's collider sits at
        // the origin.
        rt::RaycastHit hit;
        return GetPhysicsManager().Raycast(rt::Ray({x, 50, 0}, {0, -1, 0}), 100, hit, -1);
    }
    rt::GameObject* go = nullptr;
};

// Builds the expected bytes without using the collider's own transfer code. The two pointers take
// 8 bytes each, the two bools are padded to 4 and six 4-byte values follow: 16 + 4 + 24 = 44.
zvtest::TransferLayoutWriter capsuleLayout(int goID, int material, bool trigger, bool enabled, float radius,
                                           float height, int direction, rt::Vector3f c) {
    zvtest::TransferLayoutWriter w;
    w.pptr(goID, 0).pptr(material, 0).boolean(trigger).boolean(enabled).align();
    w.f32(radius).f32(height).i32(direction).f32(c.x).f32(c.y).f32(c.z);
    return w;
}

TEST_F(ColliderTransfersTest, CapsuleColliderIsFortyFourBytesBothWays) {
    auto* c = static_cast<CapsuleCollider*>(go->AddComponent("CapsuleCollider"));
    const int id = go->GetInstanceID();
    // These are the values of a collider nobody has touched: enabled, no trigger, radius 0.5,
    // height 1, direction 1. Changing a reset value means changing this line too.
    const zvtest::TransferLayoutWriter defaults = capsuleLayout(id, 0, false, true, 0.5f, 1, 1, {0, 0, 0});
    EXPECT_EQ(44u, defaults.size());
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*c));

    // Apart from the owner and the enabled flag, these values differ from the defaults, so a field
    // the read skipped would show in the getters below. Material 9 is just an id here; no such
    // material is made.
    const zvtest::TransferLayoutWriter in = capsuleLayout(id, 9, true, true, 2, 10, 0, {1, 2, 3});
    ASSERT_TRUE(rt::ReadObjectFromBytes(*c, in.bytes().data(), in.size()));
    EXPECT_EQ(9, c->GetMaterial());
    EXPECT_TRUE(c->GetIsTrigger());
    EXPECT_EQ(2.0f, c->GetRadius());
    EXPECT_EQ(10.0f, c->GetHeight());
    EXPECT_EQ(0, c->GetDirection());
    EXPECT_EQ(rt::Vector3f(1, 2, 3), c->GetCenter());
    // Writing the object again has to give the very bytes that were read, which catches a field
    // that is read and written at different places.
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*c));
    // The awake step after the read gives the shape the stored size: radius 2 along x.
    c->AwakeFromLoad(rt::kAwakeAfterLoading);
    ASSERT_NE(nullptr, c->GetShape());
    PxCapsuleGeometry g;
    ASSERT_TRUE(c->GetShape()->getCapsuleGeometry(g));
    EXPECT_FLOAT_EQ(2.0f, g.radius);
    // The half height covers the straight part alone: (10 - 2 * 2) / 2 = 3.
    EXPECT_FLOAT_EQ(3.0f, g.halfHeight);
    rt::RaycastHit hit;
    // The ray comes down through the stored centre (1, 2, 3). The capsule lies along x, so its top
    // there is one radius above the centre, at y = 4, and 50 - 4 = 46.
    ASSERT_TRUE(GetPhysicsManager().Raycast(rt::Ray({1, 50, 3}, {0, -1, 0}), 100, hit, -1));
    EXPECT_NEAR(46.0f, hit.distance, 1e-4f);

    // A stored disabled collider loses its shape at its awake step.
    const zvtest::TransferLayoutWriter off = capsuleLayout(id, 0, false, false, 0.5f, 1, 1, {0, 0, 0});
    ASSERT_TRUE(rt::ReadObjectFromBytes(*c, off.bytes().data(), off.size()));
    c->AwakeFromLoad(rt::kAwakeAfterLoading);
    EXPECT_EQ(nullptr, c->GetShape());
    // One byte short of the 44: the last float of the centre is incomplete and the read has to
    // report failure.
    EXPECT_FALSE(rt::ReadObjectFromBytes(*c, in.bytes().data(), 43));

    // The expected tree lists the fields in the same order as capsuleLayout. A field that is added
    // or moved in the collider's transfer has to change in both places, since one checks the bytes
    // and the other their description.
    zvtest::TypeTreeBuilder tree("CapsuleCollider");
    tree.pptr("PPtr<GameObject>", "m_GameObject", 0).pptr("PPtr<PhysicMaterial>", "m_Material", 2048);
    tree.field("bool", "m_IsTrigger", 1, 2048).field("bool", "m_Enabled", 1, 257).align().align();
    tree.field("float", "m_Radius", 4, 2048).field("float", "m_Height", 4, 2048).field("int", "m_Direction", 4, 0);
    tree.begin("Vector3f", "m_Center", 0x200000);
    for (const char* f : {"x", "y", "z"}) tree.field("float", f, 4, 0);
    tree.end();
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*c).Dump());
}

TEST_F(ColliderTransfersTest, AStoredSizeThatIsNotFiniteLeavesTheColliderWithoutAShape) {
    auto* c = static_cast<CapsuleCollider*>(go->AddComponent("CapsuleCollider"));
    // Proves that there is a shape to begin with, so that the misses below come from the stored
    // size.
    ASSERT_TRUE(hitFromAbove());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float radius : {nan, inf}) {
        const zvtest::TransferLayoutWriter in = capsuleLayout(go->GetInstanceID(), 0, false, true, radius, 2, 1, {0, 0, 0});
        // The read itself succeeds with a size that is not finite. It stores the value as it is,
        // and the refusal happens in the awake step that follows.
        ASSERT_TRUE(rt::ReadObjectFromBytes(*c, in.bytes().data(), in.size()));
        c->AwakeFromLoad(rt::kAwakeAfterLoading);
        EXPECT_EQ(nullptr, c->GetShape());
        EXPECT_FALSE(hitFromAbove());
        c->SetRadius(0.5f);  // a size without a shape: nothing to resize
        EXPECT_EQ(nullptr, c->GetShape());
        // Switching the collider off and on is what builds a new shape; the setter above did not.
        // It also means the second pass, with infinity, starts from a live shape again.
        c->SetEnabled(false);
        c->SetEnabled(true);  // made again, with the size it has now
        ASSERT_NE(nullptr, c->GetShape());
        EXPECT_TRUE(hitFromAbove());
    }
    // A live shape given a size or a place the SDK refuses goes too.
    c->SetHeight(nan);
    EXPECT_EQ(nullptr, c->GetShape());
    // A usable height alone does not bring the shape back, hence the switch off and on before the
    // next ray.
    c->SetHeight(2);
    c->SetEnabled(false);
    c->SetEnabled(true);
    ASSERT_TRUE(hitFromAbove());
    // Here the size is fine and the position is not. The ray is cast before the shape is looked
    // at, so the check on the shape describes the state after a query.
    go->GetTransform().SetPosition({nan, 0, 0});
    EXPECT_FALSE(hitFromAbove());
    EXPECT_EQ(nullptr, c->GetShape());
    // The SDK reported each refusal at kind 5.
    bool reported = false;
    // rfind with position 0 tests whether the line starts with the text. What the SDK adds after
    // the function's name is left open.
    for (const std::string& line : s_log) reported = reported || line.rfind("5 PxShape::setGeometry", 0) == 0;
    EXPECT_TRUE(reported);
}

TEST_F(ColliderTransfersTest, TerrainColliderIsTwentyOneBytesWithoutAMaterial) {
    auto* t = static_cast<TerrainCollider*>(go->AddComponent("TerrainCollider"));
    ASSERT_NE(nullptr, t);
    const int id = go->GetInstanceID();
    zvtest::TransferLayoutWriter defaults;
    // 8 bytes of owner, two bools padded to 4, 8 bytes of terrain data and one bool: 21. No align
    // follows the last bool, as it would bring the size to 24, and no material stands between
    // owner and flags.
    defaults.pptr(id, 0).boolean(false).boolean(true).align().pptr(0, 0).boolean(true);
    EXPECT_EQ(21u, defaults.size());
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*t));

    rt::TerrainData data;
    zvtest::TransferLayoutWriter in;
    in.pptr(id, 0).boolean(true).boolean(true).align().pptr(data.GetInstanceID(), 0).boolean(false);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*t, in.bytes().data(), in.size()));
    EXPECT_TRUE(t->GetIsTrigger());
    EXPECT_EQ(data.GetInstanceID(), t->GetTerrainData());
    EXPECT_FALSE(t->GetCreateTreeColliders());
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*t));
    // The collider is enabled and has terrain data by now, which for a capsule would be enough to
    // get a shape.
    t->AwakeFromLoad(rt::kAwakeAfterLoading);
    EXPECT_EQ(nullptr, t->GetShape());  // no height field is ever made
    EXPECT_FALSE(hitFromAbove());
    // Going through 0 makes the second call a real change of terrain rather than a repeat of the
    // same id. Neither that nor the height map message below may produce a shape.
    t->SetTerrainData(0);
    t->SetTerrainData(data.GetInstanceID());
    t->TerrainChanged(TerrainCollider::kTerrainChangedHeightmap);
    EXPECT_EQ(nullptr, t->GetShape());

    zvtest::TypeTreeBuilder tree("TerrainCollider");
    tree.pptr("PPtr<GameObject>", "m_GameObject", 0);
    tree.field("bool", "m_IsTrigger", 1, 2048).field("bool", "m_Enabled", 1, 257).align().align();
    tree.pptr("PPtr<TerrainData>", "m_TerrainData", 0).field("bool", "m_CreateTreeColliders", 1, 0);
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*t).Dump());

    // It takes no material: setting one is logged and kept.
    s_log.clear();
    t->SetMaterial(5);
    EXPECT_EQ(5, t->GetMaterial());
    ASSERT_EQ(1u, s_log.size());
    EXPECT_EQ("0 Setting the Material property is not supported for Colliders of type TerrainCollider.", s_log[0]);
    auto* c = static_cast<CapsuleCollider*>(go->AddComponent("CapsuleCollider"));
    // The same material id on a capsule adds no line, so the message belongs to the terrain
    // collider and not to setting a material in general.
    c->SetMaterial(5);
    EXPECT_EQ(1u, s_log.size());
}

// The name is a 4-byte length and its characters, padded to a multiple of 4. Ten 4-byte values
// follow, 40 bytes, so the total depends on the name: 44 when it is empty, 48 for "ice".
zvtest::TransferLayoutWriter materialLayout(const std::string& name, float dyn, float stat, float bounce, int fc,
                                            int bc, rt::Vector3f dir, float dyn2, float stat2) {
    zvtest::TransferLayoutWriter w;
    w.str(name).align().f32(dyn).f32(stat).f32(bounce).i32(fc).i32(bc).f32(dir.x).f32(dir.y).f32(dir.z);
    w.f32(dyn2).f32(stat2);
    return w;
}

TEST_F(ColliderTransfersTest, PhysicMaterialAfterItsNameWithTheOldNameInItsTypeTree) {
    // A material is not a component of an object, so DestroyAll in TearDown is not relied on; the
    // test deletes it at the end.
    auto* m = static_cast<PhysicMaterial*>(rt::ProduceObject(PhysicMaterial::kClassID));
    ASSERT_NE(nullptr, m);
    const zvtest::TransferLayoutWriter defaults = materialLayout("", 0.4f, 0.4f, 0, 0, 0, {0, 0, 0}, 0, 0);
    EXPECT_EQ(44u, defaults.size());  // the empty name's 4 bytes, then 40
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*m));

    // The numbers differ from field to field, so two fields swapped in the transfer would be
    // noticed. They can be compared exactly below because the read copies them without arithmetic.
    const zvtest::TransferLayoutWriter in = materialLayout("ice", 0.05f, 0.1f, 0.25f, 2, 3, {1, 0, 0}, 0.5f, 0.75f);
    EXPECT_EQ(48u, in.size());  // "ice" and one byte of padding
    ASSERT_TRUE(rt::ReadObjectFromBytes(*m, in.bytes().data(), in.size()));
    EXPECT_EQ("ice", m->GetName());
    EXPECT_EQ(0.05f, m->GetDynamicFriction());
    EXPECT_EQ(0.1f, m->GetStaticFriction());
    EXPECT_EQ(0.25f, m->GetBounciness());
    EXPECT_EQ(2, m->GetFrictionCombine());
    EXPECT_EQ(3, m->GetBounceCombine());
    EXPECT_EQ(rt::Vector3f(1, 0, 0), m->GetFrictionDirection2());
    EXPECT_EQ(0.5f, m->GetDynamicFriction2());
    EXPECT_EQ(0.75f, m->GetStaticFriction2());
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*m));
    // A name longer than the bytes that follow fails the read and keeps the old one.
    std::vector<uint8_t> longName = in.bytes();
    // Changes the length in front of the name from 3 to 200, while 44 bytes follow it.
    longName[0] = 200;
    EXPECT_FALSE(rt::ReadObjectFromBytes(*m, longName.data(), longName.size()));
    EXPECT_EQ("ice", m->GetName());

    zvtest::TypeTreeBuilder tree("PhysicMaterial");
    tree.array("string", "m_Name", 0, "char", 1).align();
    tree.field("float", "dynamicFriction", 4, 2048).field("float", "staticFriction", 4, 2048);
    tree.field("float", "bounciness", 4, 2048).oldName("bouncyness");
    tree.field("int", "frictionCombine", 4, 0).field("int", "bounceCombine", 4, 0);
    tree.begin("Vector3f", "frictionDirection2", 0x200000);
    for (const char* f : {"x", "y", "z"}) tree.field("float", f, 4, 0);
    tree.end().field("float", "dynamicFriction2", 4, 0).field("float", "staticFriction2", 4, 0);
    const rt::TypeTreeNode got = rt::GenerateTypeTree(*m);
    EXPECT_EQ(tree.root().Dump(), got.Dump());
    // A search for the old name finds the field, and the node returned carries the present name.
    // The search wants a whole name: "bounce" is the beginning of "bounceCombine" and still finds
    // nothing.
    ASSERT_NE(nullptr, rt::FindTypeTreeChild(got, "bouncyness"));
    EXPECT_EQ("bounciness", rt::FindTypeTreeChild(got, "bouncyness")->name);
    EXPECT_EQ(nullptr, rt::FindTypeTreeChild(got, "bounce"));
    delete m;
}

TEST_F(ColliderTransfersTest, PhysicMaterialKeepsItsValuesInRange) {
    auto* m = static_cast<PhysicMaterial*>(rt::ProduceObject(PhysicMaterial::kClassID));
    m->SetName("mud");
    // Pointers to the setter and getter let one loop check five properties. A case passes when the
    // getter returns `want` and the log holds exactly the line given, or nothing for "".
    struct Case {
        void (PhysicMaterial::*set)(float);
        float (PhysicMaterial::*get)() const;
        float value, want;
        const char* log;  // "" for none
    };
    // Comparisons with NaN are false, so a plain `value < 0` test would let it through. Its case
    // demands 0 and a log line, as for a negative value.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Friction has a lower limit of 0 and may exceed 1, as 2.5 shows. Bounciness is held between 0
    // and 1, and 1 itself passes without a line.
    const Case cases[] = {
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, 2.5f, 2.5f, ""},
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, -1, 0,
         "0 Physics material mud cannot have dynamicFriction = -1.000000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, -0.5f, 0,
         "0 Physics material mud cannot have staticFriction = -0.500000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, nan, 0,
         "0 Physics material mud cannot have staticFriction = nan"},
        {&PhysicMaterial::SetDynamicFriction2, &PhysicMaterial::GetDynamicFriction2, -2, 0,
         "0 Physics material mud cannot have dynamicFriction2 = -2.000000"},
        {&PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, -3, 0,
         "0 Physics material mud cannot have staticFriction2 = -3.000000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1, 1, ""},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.5f, 1,
         "0 Physics material mud cannot have bounciness = 1.500000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, -0.25f, 0,
         "0 Physics material mud cannot have bounciness = -0.250000"},
    };
    for (const Case& c : cases) {
        // Leaves the log with this case's output alone, which the count below depends on.
        s_log.clear();
        (m->*c.set)(c.value);
        EXPECT_EQ(c.want, (m->*c.get)()) << c.log;
        EXPECT_EQ(std::string(c.log).empty() ? 0u : 1u, s_log.size()) << c.log;
        // EXPECT_EQ carries on after a failure, so the first line is read only if there is one.
        if (!s_log.empty()) {
            EXPECT_EQ(c.log, s_log[0]);
        }
    }
    // Stored values out of range are brought in at the awake step after the read.
    const zvtest::TransferLayoutWriter in = materialLayout("mud", -1, 0.2f, 3, 0, 0, {0, 0, 0}, 0, -4);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*m, in.bytes().data(), in.size()));
    // Between the read and the awake step the getter still returns the raw stored value, so code
    // that runs in between cannot count on the range.
    EXPECT_EQ(-1.0f, m->GetDynamicFriction());
    s_log.clear();
    m->AwakeFromLoad(rt::kAwakeAfterLoading);
    EXPECT_EQ(0.0f, m->GetDynamicFriction());
    EXPECT_EQ(0.2f, m->GetStaticFriction());
    EXPECT_EQ(1.0f, m->GetBounciness());
    EXPECT_EQ(0.0f, m->GetStaticFriction2());
    EXPECT_EQ(3u, s_log.size());
    delete m;
}

}  // namespace
