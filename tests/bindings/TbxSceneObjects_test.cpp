// ZVNEngine.Object, GameObject, Component and Transform from scripts, in the full Lua state:
// a table of Lua cases, each run in a fresh state, and a few cases that step the frame or
// look at the runtime's side between Lua calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/scene/Animator.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ParticleSystem.h"
#include "platform/runtime/scene/TagManager.h"
#include "script/libs/QMath.h"
#include "support/TbxStateFixture.h"

namespace {

// Checks the script bindings of the scene objects by running Lua chunks and comparing the text
// that comes back. A chunk that ends without an error gives an empty string, and a failed assert
// or a raised binding error gives its message, so a failure reads directly in the test output.
// Cases that need nothing but Lua are rows of a table, run by one parameterized test. The separate
// tests below it mix Lua with direct runtime calls: they leave objects in Lua globals in one
// chunk, step or alter the runtime from C++, then look again from either side.
struct LuaCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that gtest accepts there: letters, digits and underscores.
    const char* name;
    const char* chunk;  // raises (assert) on a failure
};

// Many checks rest on worked placements. In SetParentNilKeepsTheWorldPlacement, p sits at (10, 0,
// 0), is turned 90 degrees about y and scaled by 2. The child's local (1, 0, 0) scales to (2, 0,
// 0), turns to (0, 0, -2) and lands at (10, 0, -2). Detaching must then write that world position,
// the scale 2 and the turn into the child's local values, and attaching again must bring back (1,
// 0, 0) and scale 1. Where a case compares count(...) with 0, it tells a call that returns no
// value from one that returns nil.
const LuaCase kCases[] = {
    {"NewNamesItsObject", R"lua(
        local a = GameObject.New()
        assert(a.name == "New Game Object", a.name)
        assert(tolua.type(a) == "ZVNEngine.GameObject")
        local b = GameObject.New("named")
        assert(b.name == "named" and rawequal(GameObject.Find("named"), b))
        assert(tolua.type(b.transform) == "ZVNEngine.Transform" and rawequal(b.transform.gameObject, b))
        b.name = "renamed"
        assert(GameObject.Find("named") == nil and rawequal(GameObject.Find("renamed"), b))
        assert(b.transform.name == "renamed")
        b.hideFlags = 13
        assert(b.hideFlags == 13)
    )lua"},
    {"GetComponentByNameByIdAndNotAComponent", R"lua(
        local go = GameObject.New("g")
        local t = go.transform
        assert(rawequal(go:GetComponent("Transform"), t))
        assert(rawequal(go:GetComponent(nil, 4), t))             -- argument 3 is the class id
        assert(rawequal(go:GetComponent("ignored", 4), t))       -- argument 2 is then not looked at
        assert(rawequal(go:GetComponent("Component"), t))        -- a derived class answers
        for _, id in ipairs({1, 21, 0, -1, 9999}) do             -- no component classes
            assert(go:GetComponent(nil, id) == nil, id)
            assert(count(go:GetComponents(nil, id)) == 0, id)
            assert(count(go:GetComponentsInChildren(nil, id)) == 0, id)
        end
        assert(go:GetComponent("GameObject") == nil and go:GetComponent("NoSuchClass") == nil)
        assert(go:GetComponentInChildren("Camera") == nil)
        assert(go:AddComponent("Transform") == nil)               -- one Transform only
        assert(go:AddComponent("Material") == nil and go:AddComponent("Nothing") == nil)
        assert(#go:GetComponents("Component") == 1)
    )lua"},
    {"ComponentsInChildrenOnlyFromActiveObjects", R"lua(
        local root = GameObject.New("root")
        local a = GameObject.New("a") a.transform:SetParent(root.transform)
        local b = GameObject.New("b") b.transform:SetParent(root.transform)
        local c = GameObject.New("c") c.transform:SetParent(b.transform)
        local ra = a:AddComponent("MeshRenderer")
        local rb = b:AddComponent("MeshRenderer")
        local rc = c:AddComponent("MeshRenderer")
        b.active = false                                          -- b and, through it, c are inactive
        assert(c.activeSelf and not c.activeInHierarchy)
        local list = root:GetComponentsInChildren("Renderer")
        assert(#list == 1 and rawequal(list[1], ra), #list)
        local same = root:GetComponents("Renderer")
        assert(#same == 1 and rawequal(same[1], ra))
        b.active = true
        list = root:GetComponents(nil, 25)
        assert(#list == 3 and rawequal(list[1], ra) and rawequal(list[2], rb) and rawequal(list[3], rc))
        -- The singular form searches depth-first, the object before its children.
        assert(rawequal(root:GetComponentInChildren("Renderer"), ra))
        assert(rawequal(b:GetComponentInChildren("MeshRenderer"), rb))
        assert(rawequal(root:GetComponentInChildren("Transform"), root.transform))
    )lua"},
    {"SetParentNilKeepsTheWorldPlacement", R"lua(
        local p = GameObject.New("p").transform
        p.localPosition = Vector3.New(10, 0, 0)
        p.localRotation = Quaternion.New(0, math.sin(math.pi / 4), 0, math.cos(math.pi / 4))
        p.localScale = 2
        local c = GameObject.New("c").transform
        c:SetParent(p, false)                                     -- keeps its local placement
        c.localPosition = Vector3.New(1, 0, 0)
        assert(vnear(c.position, 10, 0, -2), tostring(c.position))
        assert(rawequal(c.parent, p) and p.childCount == 1 and rawequal(p:GetChild(0), c))
        c:SetParent(nil)
        assert(c.parent == nil and p.childCount == 0)
        assert(vnear(c.position, 10, 0, -2) and vnear(c.localPosition, 10, 0, -2))
        assert(vnear(c.localScale, 2, 2, 2) and vnear(c.forward, 1, 0, 0))
        c.parent = p                                              -- the setter keeps the world placement too
        assert(vnear(c.localPosition, 1, 0, 0) and vnear(c.position, 10, 0, -2) and vnear(c.localScale, 1, 1, 1))
        p:SetParent(c)                                            -- a cycle: refused, nothing changes
        assert(p.parent == nil and rawequal(c.parent, p))
        assert(rawequal(c.root, p) and rawequal(p.root, p))
        assert(c:IsChildOf(p) and c:IsChildOf(c) and not p:IsChildOf(c))
    )lua"},
    {"FindByPathAndName", R"lua(
        local r = GameObject.New("r")
        local a = GameObject.New("a") a.transform.parent = r.transform
        local b = GameObject.New("b") b.transform.parent = r.transform
        local x = GameObject.New("x") x.transform.parent = b.transform
        local t = r.transform
        assert(rawequal(t:Find("a/../b"), b.transform))
        assert(rawequal(t:Find("b/x"), x.transform) and rawequal(t:Find("b//x/"), x.transform))
        assert(rawequal(x.transform:Find("../../a"), a.transform))
        assert(t:Find("a/x") == nil and t:Find("..") == nil and t:Find("nobody") == nil)
        assert(rawequal(t:Find(""), t))
        assert(rawequal(t:FindWithName("x"), x.transform) and rawequal(t:FindWithName("r"), t))
        assert(t:FindWithName("X") == nil)
        assert(rawequal(GameObject.Find("r/b/x"), x) and rawequal(GameObject.Find("/r/a"), a))
        assert(rawequal(GameObject.Find("r/a/../b"), b) and GameObject.Find("b/x") == nil)
        assert(rawequal(GameObject.Find("x"), x))
        b:SetActive(false)                                        -- finds skip what is not active
        assert(GameObject.Find("x") == nil and GameObject.Find("r/b/x") == nil)
        assert(rawequal(t:Find("b/x"), x.transform))              -- the transform's own search does not
        assert(t:GetChild(2) == nil and count(t:GetChild(-1)) == 0 and count(t:GetChild(5)) == 0)
    )lua"},
    {"LookAtItsOwnPositionChangesNothing", R"lua(
        local t = GameObject.New("eye").transform
        t.position = Vector3.New(1, 2, 3)
        t.localEulerAngles = Vector3.New(10, 20, 30)
        local before = t.rotation
        t:LookAt(Vector3.New(1, 2, 3))
        local after = t.rotation
        assert(near(before.x, after.x) and near(before.y, after.y) and near(before.z, after.z) and near(before.w, after.w))
        t:LookAt(Vector3.New(1, 2, 13))                           -- straight ahead of the origin: +z
        assert(vnear(t.forward, 0, 0, 1) and vnear(t.up, 0, 1, 0))
        t:LookAt(Vector3.New(11, 2, 3))
        assert(vnear(t.forward, 1, 0, 0) and vnear(t.right, 0, 0, -1))
        t:LookAt(Vector3.New(1, 12, 3))                           -- along up: the from-to rotation instead
        assert(vnear(t.forward, 0, 1, 0))
        t:LookAt(Vector3.New(1, 2, 8), Vector3.New(1, 0, 0))      -- another up
        assert(vnear(t.forward, 0, 0, 1) and vnear(t.up, 1, 0, 0))
    )lua"},
    {"EulerAnglesRoundTrip", R"lua(
        local t = GameObject.New("e").transform
        for _, a in ipairs({{10, 20, 30}, {350, 0, 5}, {0, 270, 0}, {45, 135, 300}, {80, 10, 190}, {0, 0, 0}}) do
            t.localEulerAngles = Vector3.New(a[1], a[2], a[3])
            local e = t.localEulerAngles
            assert(vnear(e, a[1], a[2], a[3], 1e-3), table.concat(a, ",") .. " -> " .. tostring(e))
        end
        -- The Euler order: z, then x, then y.
        t.localEulerAngles = Vector3.New(90, 90, 0)
        assert(vnear(t.forward, 0, -1, 0) and vnear(t.right, 0, 0, -1))
        t.localEulerAngles = Vector3.New(-30, 0, 0)                -- read back in [0, 360)
        assert(vnear(t.localEulerAngles, 330, 0, 0, 1e-3))
    )lua"},
    {"LocalValuesTakeANumberForAllThree", R"lua(
        local t = GameObject.New("n").transform
        t.localScale = 2
        assert(vnear(t.localScale, 2, 2, 2))
        t.localPosition = 3
        assert(vnear(t.localPosition, 3, 3, 3) and vnear(t.position, 3, 3, 3))
        t.localEulerAngles = 90                                   -- about y
        local q = t.localRotation
        assert(near(q.x, 0) and near(q.y, math.sin(math.pi / 4), 1e-3) and near(q.z, 0) and near(q.w, math.cos(math.pi / 4), 1e-3))
        assert(vnear(t.forward, 1, 0, 0, 1e-3))
        t:ResetLocalTRS()
        assert(vnear(t.localPosition, 0, 0, 0) and vnear(t.localScale, 1, 1, 1) and near(t.localRotation.w, 1))
    )lua"},
    {"PointsDirectionsAndRotations", R"lua(
        local p = GameObject.New("p").transform
        p.position = Vector3.New(0, 5, 0)
        p.localScale = Vector3.New(2, 2, 2)
        p:RotateAround(Vector3.New(0, 3, 0), 90)                  -- degrees about world y
        assert(vnear(p.forward, 1, 0, 0) and vnear(p.position, 0, 5, 0))
        assert(vnear(p:TransformPoint(Vector3.New(0, 0, 1)), 2, 5, 0))
        assert(vnear(p:InverseTransformPoint(Vector3.New(2, 5, 0)), 0, 0, 1))
        assert(vnear(p:TransformDirection(Vector3.New(0, 0, 1)), 1, 0, 0))
        assert(vnear(p:InverseTransformDirection(Vector3.New(1, 0, 0)), 0, 0, 1))
        p:RotateAroundLocal(Vector3.New(1, 0, 0), 90)             -- pitch about its own x (world -z)
        assert(vnear(p.forward, 0, -1, 0) and vnear(p.right, 0, 0, -1))
        p:RotateAround(Vector3.New(0, 0, 0), 45)                  -- no axis: nothing
        assert(vnear(p.forward, 0, -1, 0))
        local c = GameObject.New("c").transform
        c:SetParent(p, false)
        c.localPosition = Vector3.New(0, 0, 1)
        assert(vnear(c.position, 0, 3, 0) and vnear(c.lossyScale, 2, 2, 2))
        c.position = Vector3.New(1, 1, 1)
        assert(vnear(c.position, 1, 1, 1))
        local m = c.localToWorldMatrix
        assert(tolua.type(m) == "ZVNEngine.Matrix4x4" and tolua.type(c.worldToLocalMatrix) == "ZVNEngine.Matrix4x4")
        assert(not rawequal(m, c.localToWorldMatrix))             -- a new matrix each time, owned by Lua
        m = nil
        collectgarbage() collectgarbage()
    )lua"},
    {"DetachChildrenKeepsTheirWorldPositions", R"lua(
        local p = GameObject.New("p").transform
        p.position = Vector3.New(5, 0, 0)
        for i = 1, 3 do
            local c = GameObject.New("c" .. i).transform
            c.parent = p
            c.localPosition = Vector3.New(0, i, 0)
        end
        assert(p.childCount == 3 and p:GetChild(2).name == "c3")
        p:DetachChildren()
        assert(p.childCount == 0)
        for i = 1, 3 do
            local c = GameObject.Find("c" .. i).transform
            assert(c.parent == nil and vnear(c.position, 5, i, 0))
        end
    )lua"},
    {"TheChangedFlagFollowsTheHierarchy", R"lua(
        local p = GameObject.New("p").transform
        local c = GameObject.New("c").transform
        c.parent = p
        assert(p.changed and c.changed)                           -- new transforms have changed
        p.changed = false c.changed = false
        c.localPosition = Vector3.New(0, 1, 0)
        assert(c.changed and not p.changed)
        c.changed = false
        p.rotation = Quaternion.New(0, 1, 0, 0)                   -- moving a parent moves its children
        assert(p.changed and c.changed)
    )lua"},
    {"InstantiateClonesTheHierarchy", R"lua(
        local go = GameObject.New("orig")
        go.transform.position = Vector3.New(1, 2, 3)
        go.layer = 5
        local kid = GameObject.New("kid")
        kid.transform:SetParent(go.transform, false)
        kid.transform.localPosition = Vector3.New(0, 1, 0)
        kid:AddComponent("MeshRenderer")
        local copy = go:Instantiate()
        assert(tolua.type(copy) == "ZVNEngine.GameObject" and not rawequal(copy, go))
        assert(copy.name == "orig(Clone)" and copy.layer == 5 and copy.transform.parent == nil)
        assert(vnear(copy.transform.position, 1, 2, 3))
        local copyKid = copy.transform:Find("kid")
        assert(copyKid and copyKid.name == "kid" and vnear(copyKid.position, 1, 3, 3))
        assert(copyKid.gameObject:GetComponent("MeshRenderer") ~= nil)
        -- Placed at a position and rotation.
        local placed = go:Instantiate(Vector3.New(7, 0, 0), Quaternion.New(0, 1, 0, 0))
        assert(vnear(placed.transform.position, 7, 0, 0) and vnear(placed.transform.forward, 0, 0, -1))
        -- A rotation that does not convert is the identity, a position the origin.
        local odd = go:Instantiate(Vector3.New(4, 4, 4), 5)
        local q = odd.transform.rotation
        assert(vnear(odd.transform.position, 4, 4, 4) and near(q.w, 1) and near(q.x, 0) and near(q.y, 0))
        odd = go:Instantiate(false, Quaternion.New(0, 0, 0, 1))
        assert(vnear(odd.transform.position, 0, 0, 0))
        -- Any other number of arguments: nothing, and no object made.
        assert(count(go:Instantiate(Vector3.New())) == 0 and count(go:Instantiate(1, 2, 3)) == 0)
        -- A component clones its object and gives the copy's component.
        local mr = kid:GetComponent("MeshRenderer")
        local mrCopy = mr:Instantiate()
        assert(tolua.type(mrCopy) == "ZVNEngine.MeshRenderer" and mrCopy.name == "kid(Clone)")
        assert(mrCopy.transform.parent == nil and not rawequal(mrCopy, mr))
    )lua"},
    {"LayersOutsideTheRangeAreRefused", R"lua(
        local root = GameObject.New("root")
        local kid = GameObject.New("kid") kid.transform.parent = root.transform
        root.layer = 31
        assert(root.layer == 31)
        root.layer = 32
        assert(root.layer == 31)
        root.layer = -1
        assert(root.layer == 31)
        root:SetLayerInHierarchy(12)
        assert(root.layer == 12 and kid.layer == 12)
        root:SetLayerInHierarchy(40)
        assert(root.layer == 12 and kid.layer == 12)
    )lua"},
    {"ActivityOfTheHierarchy", R"lua(
        local root = GameObject.New("root")
        local kid = GameObject.New("kid") kid.transform.parent = root.transform
        root:SetActive(false)
        assert(not root.activeSelf and not root.active and kid.activeSelf and not kid.activeInHierarchy)
        root.active = true
        assert(kid.active)
        root:SetActiveRecursively(false)
        assert(not root.activeSelf and not kid.activeSelf)
        root:SetActiveRecursively(true)
        assert(kid.activeSelf and kid.activeInHierarchy)
        assert(root.staticBatchable == false)
    )lua"},
    {"TagsReadByNameAndNeverSetByScripts", R"lua(
        local go = GameObject.New("t")
        assert(go.tag == "Untagged")
        go.tag = "Player"                                         -- accepted, changes nothing
        assert(go.tag == "Untagged")
        assert(go:CompareTag("Untagged") and not go:CompareTag("Player") and not go:CompareTag("nothing"))
        assert(count(go:FindGameObjectsWithTag("nothing")) == 0)
        local all = go:FindGameObjectsWithTag("Untagged")
        assert(#all == 1 and rawequal(all[1], go))
    )lua"},
    {"PrimitivesHaveAMeshAndARenderer", R"lua(
        local go = GameObject.New("any")
        local cube = go:CreatePrimitive(3)
        assert(cube.name == "Cube" and tolua.type(cube:GetComponent("Renderer")) == "ZVNEngine.MeshRenderer")
        assert(go:CreatePrimitive(0).name == "Sphere" and go:CreatePrimitive(5).name == "Quad")
        assert(go:CreatePrimitive(99) == nil)
    )lua"},
    {"DestroyImmediateOfAComponentAndOfTheTransform", R"lua(
        local go = GameObject.New("d")
        local mr = go:AddComponent("MeshRenderer")
        mr:DestroyImmediate()
        assert(go:GetComponent("Renderer") == nil)
        assert(errorOf(function() return mr.gameObject end) == "invalid 'cobj' in function 'Component_USER_InternalGetGameObject'")
        local t = go.transform
        t:DestroyImmediate()                                      -- refused: destroy the object instead
        assert(rawequal(go.transform, t) and t.name == "d")
    )lua"},
};

// Joins the Lua state fixture with a table row as its parameter. gtest builds a new fixture object
// for each row, so objects with the same name in different rows, such as "root" or "p", do not
// meet, and a row can be run alone or in any order.
class TbxSceneCase : public zvtest::TbxStateTest, public ::testing::WithParamInterface<LuaCase> {};

// Comparing with an empty string, rather than testing a flag, makes gtest print the Lua message
// when a row fails. Many asserts pass a second argument, such as the list length, to make that
// message more useful.
TEST_P(TbxSceneCase, Runs) { EXPECT_EQ(run(GetParam().chunk), ""); }

// ValuesIn copies the rows, which is fine because their pointers refer to string literals that
// live as long as the program. The lambda replaces gtest's default numeric suffix, so a row shows
// up as Lua/TbxSceneCase.Runs/FindByPathAndName and can be picked with a filter by that name.
INSTANTIATE_TEST_SUITE_P(Lua, TbxSceneCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LuaCase>& info) { return std::string(info.param.name); });

using zvtest::TbxStateTest;

// Three globals cover three ways to go: "now" has no delay, "later" waits 1.0 second, and "kid" is
// never passed to Destroy but hangs under "later". They are globals, not locals, because the
// chunks that follow must still reach them.
TEST_F(TbxStateTest, DestroyWaitsForTheEndOfTheFrameItsDelayEnds) {
    ASSERT_EQ(run("now = GameObject.New('now') later = GameObject.New('later') kid = GameObject.New('kid') "
                  "kid.transform.parent = later.transform "
                  "assert(count(now:Destroy()) == 0) later:Destroy(1.0)"),
              "");
    // Destroy has already been called on both, yet both still answer: the call only schedules the
    // removal, and script code later in the same frame can go on using the object.
    EXPECT_EQ(eval("now.name, later.name"), "now,later");  // nothing goes before the frame ends
    // The first frame ends with 0.5 of the 1.0 second passed, so only the object without a delay
    // is due.
    rt::PlayerLoopStep(0.5f);
    // The Lua variable still holds its object after the runtime's side is gone, so reading a
    // property raises an error instead of giving nil. The chunk needs "return" because a bare
    // expression is not a Lua statement; here run is expected to give back the error text.
    EXPECT_EQ(run("return now.name"), "invalid 'cobj' in function 'Object_Get_USER_PropName'");
    EXPECT_EQ(eval("later.name, kid.name"), "later,kid");
    // The second step brings the total to 0.5 + 0.5 = 1.0. Both numbers are exact in binary
    // floating point, so the delay is met exactly and the check does not hang on rounding.
    rt::PlayerLoopStep(0.5f);
    // The child went with its parent, without a request of its own.
    EXPECT_EQ(run("return kid.name"), "invalid 'cobj' in function 'Object_Get_USER_PropName'");
    // A lookup by name starts from the live objects and not from an old reference, so it gives nil
    // where the property read above raises an error.
    EXPECT_EQ(eval("GameObject.Find('later')"), "nil");
    // An object destroyed meanwhile, and one destroyed twice, are simply gone.
    ASSERT_EQ(run("a = GameObject.New('a') a:Destroy() a:Destroy(0.1) a:DestroyImmediate()"), "");
    // At this point two requests for "a" have been made, one due at once and one after 0.1 second,
    // while the object itself is already gone. A step of 0.5 passes both times, so both come due
    // here and must find nothing to do.
    rt::PlayerLoopStep(0.5f);
    // The list is empty only if all four objects of this test are gone: "now", "later" and "kid"
    // from the first two steps, and "a" from its immediate destruction.
    EXPECT_TRUE(rt::GameObject::GetAll().empty());
}

// The call is made on the transform, while the checks read the game object: marking a component
// must keep the whole object it belongs to. "drop" is the counterpart that shows the unload really
// removes objects.
TEST_F(TbxStateTest, DontDestroyOnLoadKeepsTheObjectAcrossALevelUnload) {
    ASSERT_EQ(run("keep = GameObject.New('keep') drop = GameObject.New('drop') "
                  "keep.transform:DontDestroyOnLoad()"),
              "");
    // Called from C++ directly, so the test needs no level to load; the Lua state lives on across
    // it, and both globals can still be examined afterwards.
    rt::GameObject::UnloadLevelObjects();
    EXPECT_EQ(eval("keep.name"), "keep");
    EXPECT_EQ(run("return drop.name"), "invalid 'cobj' in function 'Object_Get_USER_PropName'");
}

// Scripts cannot bring about this state, since assigning a tag from Lua changes nothing. The test
// therefore sets an index from C++ that no tag name belongs to, then reads and assigns the tag
// from Lua.
TEST_F(TbxStateTest, ATagWithoutANameWritesItsLineAndGivesNothing) {
    ASSERT_EQ(run("go = GameObject.New('t')"), "");
    rt::GameObject* go = rt::GameObject::Find("t");
    ASSERT_NE(go, nullptr);
    // The index is stored without being checked against the known tags, which is what lets the
    // object carry one with no name.
    go->SetTagIndex(12345);
    // Capturing starts only after the setup, so the compared text comes from the tag accesses
    // alone. No ASSERT may stand between here and the matching GetCapturedStdout, as an early
    // return would leave the output captured; the results are kept in strings and compared
    // afterwards for that reason.
    testing::internal::CaptureStdout();
    // The getter returns no value; an index expression reads that as nil.
    const std::string counts = eval("go.tag == nil, count(ZVNEngine.GameObject['.get'].tag(go))");
    // The value is a valid tag name, so the line written here is due to the object's present tag
    // and not to the name being assigned.
    const std::string assigned = run("go.tag = 'Player'");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counts, "true,0");
    EXPECT_EQ(assigned, "");
    // One line for each access: the index expression, the direct call of the getter through the
    // ".get" table, and the assignment. None of them raises an error, so the message on standard
    // output is the only sign a script gets.
    EXPECT_EQ(out, "GameObject has undefined tag!\nGameObject has undefined tag!\nGameObject has undefined tag!\n");
    // The assignment left the index as it was; it neither took the new tag nor reset the object to
    // "Untagged".
    EXPECT_EQ(go->GetTagIndex(), 12345);
}

// The objects are made in the order a, b, c, but c is put under a, so a walk through the hierarchy
// meets a, c, b. The expected list {c, b} thus follows the hierarchy and not the order of
// creation.
TEST_F(TbxStateTest, ObjectsAreFoundByTheirTagsInSceneOrder) {
    // AddTag registers the name and gives the index that SetTagIndex needs below. The tags have to
    // be set from C++, because the script setter ignores its value.
    const int enemy = rt::AddTag("Enemy");
    ASSERT_EQ(run("a = GameObject.New('a') b = GameObject.New('b') c = GameObject.New('c') "
                  "c.transform.parent = a.transform"),
              "");
    for (const char* name : {"c", "b"}) rt::GameObject::Find(name)->SetTagIndex(enemy);
    // Setting by name works from C++ and reports success, unlike the assignment in Lua. It also
    // gives a a tag other than "Enemy", so the search must leave out the very object it is called
    // on.
    ASSERT_TRUE(rt::GameObject::Find("a")->SetTag("Player"));
    // The chunk uses the globals of the first run, which shows that the state persists between
    // runs within one test. Turning b off then drops it from the result, leaving only c, although
    // its tag has not changed.
    EXPECT_EQ(run(R"lua(
        local enemies = a:FindGameObjectsWithTag("Enemy")
        assert(#enemies == 2 and rawequal(enemies[1], c) and rawequal(enemies[2], b))
        assert(c:CompareTag("Enemy") and a:CompareTag("Player") and a.tag == "Player")
        b:SetActive(false)
        enemies = a:FindGameObjectsWithTag("Enemy")
        assert(#enemies == 1 and rawequal(enemies[1], c))
    )lua"),
              "");
}

// AddComponent gives nil to Lua for these two classes even though the components are made, so the
// test has to fetch them from C++ to see their speeds.
TEST_F(TbxStateTest, SpeedInTheHierarchyReachesAnimatorsAndParticleSystems) {
    ASSERT_EQ(run("root = GameObject.New('root') kid = GameObject.New('kid') kid.transform.parent = root.transform "
                  "assert(root:AddComponent('Animator') == nil and kid:AddComponent('ParticleSystem') == nil)"),
              "");
    rt::Animator* animator = rt::GameObject::Find("root")->QueryComponent<rt::Animator>();
    rt::ParticleSystem* particles = rt::GameObject::Find("kid")->QueryComponent<rt::ParticleSystem>();
    // Stops the test before the pointers are used; a null here would mean that nil from
    // AddComponent stood for a real failure.
    ASSERT_TRUE(animator && particles);
    // Called on the root, the value must reach the Animator on the root itself as well as the
    // ParticleSystem on its child.
    ASSERT_EQ(run("root:SetSpeedInHierarchy(2.5)"), "");
    EXPECT_FLOAT_EQ(animator->GetSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(particles->GetPlaybackSpeed(), 2.5f);
    // Called on the child, the value goes down only, so the root's Animator keeps 2.5. Zero is
    // taken as a real speed, not as a missing argument.
    ASSERT_EQ(run("kid:SetSpeedInHierarchy(0)"), "");
    EXPECT_FLOAT_EQ(animator->GetSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(particles->GetPlaybackSpeed(), 0.0f);
}

// A single number is an angle about y in degrees, giving a quaternion of the form (0, sin h, 0,
// cos h) with h as half the angle. The expected value is computed with the same fast function,
// since the comparison below is much tighter than the 1e-3 that the table's 90 degree case allows.
TEST_F(TbxStateTest, ANumberForTheLocalEulerAnglesUsesTheFastSineAndCosine) {
    ASSERT_EQ(run("t = GameObject.New('y').transform t.localEulerAngles = 37.5"), "");
    // Half the angle, in radians: 37.5 * 0.5 = 18.75 degrees, and times 0.017453292 that is about
    // 0.3272. The sine is then near 0.3214 and the cosine near 0.9469.
    const float h = 37.5f * 0.5f * 0.017453292f;
    float s = 0, c = 0;
    fastSinCos(&s, &c, h);
    const float len = std::sqrt(s * s + c * c);  // the runtime keeps rotations unit
    const rt::Quaternionf q = rt::GameObject::Find("y")->GetTransform().GetLocalRotation();
    // EXPECT_FLOAT_EQ allows four units in the last place, which covers rounding in the
    // normalization but not a noticeably different sine.
    EXPECT_FLOAT_EQ(q.y, s / len);
    EXPECT_FLOAT_EQ(q.w, c / len);
    // Compared exactly: x and z take no part in a turn about y, and dividing zero by the length
    // leaves zero.
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

// 33 lies just past the highest layer, 31. The assignment raises no error, so run still gives an
// empty string and the refusal can be seen only in the runtime's log or by reading the layer back.
TEST_F(TbxStateTest, ALayerRefusalIsLogged) {
    ASSERT_EQ(run("go = GameObject.New('l') go.layer = 33"), "");
    // The logged text must name both the permitted range and the value that was refused.
    EXPECT_TRUE(runtimeLogContains("layer must be 0-31; 33 refused"));
}

}  // namespace
