// The 2D node: its transform, drawing order and life in the hierarchy, and the system's
// additions: GUI types, the live count, the integer global z, the bound box, render groups,
// camera-facing placement and the destructor of a node that still has a parent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/actions/ActionInterval.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/engine2d/nodes/Node.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "support/RecordingRenderer.h"

namespace {

using zvtest::RecordingRenderer;

// Exercises the 2D node through small trees that a test builds, visits and inspects. Results are
// read in three ways: Named nodes write their names into a list as they draw, the fixture's
// recording renderer keeps the calls it receives, and getters tell the rest. Nodes come from
// create with a reference owned by the autorelease pool, so the lifetime tests retain what must
// outlive a clearing of the pool. Live counts are compared with a value taken at the start of the
// test. TearDown empties the pool before it destroys the Director, so that nodes die while the
// Director still exists.
class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        e2d::Director::getInstance()->setWinSize(e2d::Size(1280, 720));
    }
    void TearDown() override {
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
    }
    RecordingRenderer renderer;
};

// A node that writes its name into a list when it draws.
class Named : public e2d::Node {
public:
    // The list is borrowed, not owned. It is usually a local of the test and is gone before the
    // pool frees the node in TearDown, which works because only draw touches it.
    static Named* create(const std::string& name, std::vector<std::string>* drawn) {
        Named* n = new Named();
        n->setName(name);
        n->m_drawn = drawn;
        n->autorelease();
        return n;
    }
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, uint32_t flags) override {
        (void)renderer;
        (void)flags;
        if (m_drawn) m_drawn->push_back(getName());
        // Kept so that a test can check where the visit placed the node, apart from what
        // getNodeToParentTransform says.
        lastTransform = transform;
    }
    e2d::Mat4 lastTransform;

private:
    std::vector<std::string>* m_drawn = nullptr;
};

rt::Vector3f apply(const e2d::Mat4& m, float x, float y) { return m.MultiplyPoint3(rt::Vector3f(x, y, 0)); }

// The tolerance takes up the rounding of sines and cosines. z is not compared, so a wrong depth
// would go unnoticed here.
void expectPoint(float x, float y, const rt::Vector3f& p) {
    EXPECT_NEAR(x, p.x, 1e-3f);
    EXPECT_NEAR(y, p.y, 1e-3f);
}

TEST_F(NodeTest, PlacementRotatesClockwiseAboutTheAnchorAndScenesPlaceTheirOrigin) {
    e2d::Node* node = e2d::Node::create();
    node->setContentSize(e2d::Size(100, 50));
    node->setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
    node->setPosition(200, 300);
    // The anchor lands on the position.
    expectPoint(200, 300, apply(node->getNodeToParentTransform(), 50, 25));
    node->setRotation(90.0f);  // clockwise: the right edge's middle goes down
    // The point lies 50 to the right of the anchor. Turned clockwise by 90 degrees that becomes 50
    // down, so from (200, 300) it lands on (200, 250).
    expectPoint(200, 250, apply(node->getNodeToParentTransform(), 100, 25));
    node->setRotation(0.0f);
    node->setScaleX(2.0f);
    // With the x scale at 2 the same 50 to the right of the anchor become 100, which gives x =
    // 300.
    expectPoint(300, 300, apply(node->getNodeToParentTransform(), 100, 25));

    node->setIgnoreAnchorPointForPosition(true);  // the origin lands on the position
    node->setScale(1.0f);
    expectPoint(200, 300, apply(node->getNodeToParentTransform(), 0, 0));

    e2d::Node* child = e2d::Node::create();
    child->setPosition(10, 0);
    node->addChild(child);
    // The node's origin now sits at (200, 300) and the child 10 to its right, hence (210, 300).
    // The conversion back has to undo exactly that.
    const e2d::Vec2 world = child->convertToWorldSpace(e2d::Vec2(0, 0));
    expectPoint(210, 300, rt::Vector3f(world.x, world.y, 0));
    const e2d::Vec2 local = child->convertToNodeSpace(e2d::Vec2(210, 300));
    expectPoint(0, 0, rt::Vector3f(local.x, local.y, 0));
}

TEST_F(NodeTest, ChildrenBelowZeroDrawFirstAndEqualOrdersKeepTheirArrival) {
    std::vector<std::string> drawn;
    Named* root = Named::create("root", &drawn);
    root->addChild(Named::create("a0", &drawn), 0);
    root->addChild(Named::create("m1", &drawn), -1);
    root->addChild(Named::create("b0", &drawn), 0);
    root->addChild(Named::create("m5", &drawn), -5);
    e2d::Node* late = Named::create("p2", &drawn);
    root->addChild(late, 2);
    root->visit(&renderer, e2d::Mat4(), 0);
    EXPECT_EQ((std::vector<std::string>{"m5", "m1", "root", "a0", "b0", "p2"}), drawn);

    // The last child to arrive moves to the very front: the next visit has to sort again by local
    // order, and arrival decides only among equal orders.
    late->setLocalZOrder(-9);
    root->getChildByName("a0")->setLocalZOrder(0);  // unchanged: keeps its place
    root->getChildByName("b0")->setVisible(false);
    // Nodes append to the list, so names from the first visit would otherwise stay in front.
    drawn.clear();
    root->visit(&renderer, e2d::Mat4(), 0);
    EXPECT_EQ((std::vector<std::string>{"p2", "m5", "m1", "root", "a0"}), drawn);
}

TEST_F(NodeTest, AChildsTransformIsItsParentsTimesItsOwn) {
    std::vector<std::string> drawn;
    Named* parent = Named::create("p", &drawn);
    Named* child = Named::create("c", &drawn);
    parent->addChild(child);
    parent->setPosition(100, 0);
    child->setPosition(0, 50);
    parent->visit(&renderer, e2d::Mat4(), 0);
    expectPoint(100, 50, apply(child->lastTransform, 0, 0));
    parent->setPosition(10, 10);  // only the parent moved: the child follows
    // The flags passed in are 0, so the parent has to notice by itself that it moved and pass this
    // on. A child that relied on its own unchanged placement would stay at (100, 50) instead of
    // reaching (10, 60).
    parent->visit(&renderer, e2d::Mat4(), 0);
    expectPoint(10, 60, apply(child->lastTransform, 0, 0));
}

// The visit composes a node's placement with its parent's transform by a shortcut of its own:
// it must give what the general product gives, to the bit, whatever the parent holds.
TEST_F(NodeTest, TheVisitsTransformIsTheGeneralProductToTheBit) {
    const float inf = INFINITY;
    e2d::Mat4 rotated;
    rotated.SetTRS(rt::Vector3f(5, -7, 2), rt::Quaternionf::AxisAngle(rt::Vector3f(0.3f, 0.2f, 0.9f), 0.7f),
                   rt::Vector3f(2, -1, 0.5f));
    e2d::Mat4 projective;
    projective.SetPerspective(60, 1.5f, 0.1f, 100);
    projective.m_Data[12] = 3;
    e2d::Mat4 negativeZeros;
    // Negative zeros uncover skipped additions: -0 + 0 is +0, so a shortcut that leaves out a zero
    // term would keep the sign bit set.
    for (float& v : negativeZeros.m_Data) v = -0.0f;
    negativeZeros.m_Data[0] = -1;
    negativeZeros.m_Data[5] = -1;
    e2d::Mat4 infinite = rotated;
    // Infinity times zero is NaN, so a shortcut that drops a product with a zero element gives a
    // different result here than the full multiplication.
    infinite.m_Data[8] = inf;
    infinite.m_Data[13] = -inf;
    const e2d::Mat4 parents[] = {e2d::Mat4(), rotated, projective, negativeZeros, infinite};

    // Covers the untouched placement, a mirrored one, scales of zero, a negative zero as depth,
    // and very large values next to very small ones.
    struct Placement {
        float x, y, z, rotation, scaleX, scaleY, anchorX, anchorY;
        bool ignoreAnchor;
    } placements[] = {
        {0, 0, 0, 0, 1, 1, 0, 0, false},
        {10, -20, 0, 33, 1.5f, 0.25f, 0.5f, 0.5f, false},
        {-3, 4, 7, 180, -1, 2, 1, 0, true},
        {0, 0, -0.0f, -90, 0, 0, 0.5f, 0.5f, false},
        {1e6f, -1e-6f, 0, 0.001f, 1e-3f, 1e3f, 0, 1, false},
    };
    for (size_t p = 0; p < sizeof(parents) / sizeof(parents[0]); ++p) {
        for (const Placement& c : placements) {
            // A new node for each pair, so no transform cached under an earlier parent can reach
            // the comparison.
            e2d::Node* node = e2d::Node::create();
            node->setContentSize(e2d::Size(30, 40));
            node->setPosition(c.x, c.y);
            node->setPositionZ(c.z);
            node->setRotation(c.rotation);
            node->setScaleX(c.scaleX);
            node->setScaleY(c.scaleY);
            node->setAnchorPoint(e2d::Vec2(c.anchorX, c.anchorY));
            node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
            node->visit(&renderer, parents[p], 0);
            e2d::Mat4 want;
            e2d::Mat4::Multiply(parents[p], node->getNodeToParentTransform(), want);
            const e2d::Mat4& got = node->getModelViewTransform();
            for (int i = 0; i < 16; ++i) {
                uint32_t a, b;
                // Bits are compared, not floats. As floats, -0 and +0 would pass as equal, and a
                // NaN would fail even against an identical NaN.
                std::memcpy(&a, &got.m_Data[i], 4);
                std::memcpy(&b, &want.m_Data[i], 4);
                EXPECT_EQ(a, b) << "parent " << p << ", rotation " << c.rotation << ", element " << i;
            }
        }
    }
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsAndReleasesTheChild) {
    // The count covers the nodes alive in the whole process, so only the difference from this
    // value means anything.
    const int before = e2d::Node::getLiveNodeCount();
    e2d::Node* parent = e2d::Node::create();
    // After the pool is cleared, this reference alone keeps the parent alive; the child then lives
    // through its parent.
    parent->retain();
    e2d::Node* child = e2d::Node::create();
    parent->addChild(child, 0, 42);
    child->runAction(e2d::MoveBy::create(1.0f, e2d::Vec2(1, 1)));
    EXPECT_EQ(1, child->getNumberOfRunningActions());
    EXPECT_EQ(child, parent->getChildByTag(42));
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(before + 2, e2d::Node::getLiveNodeCount());
    parent->removeChild(child, true);
    // The child can still be read after its removal because the action manager's hold on it ends
    // only when the pool is cleared.
    EXPECT_EQ(0, child->getNumberOfRunningActions());
    e2d::AutoreleasePool::getInstance()->clear();  // the action manager lets go through the pool
    EXPECT_EQ(before + 1, e2d::Node::getLiveNodeCount());
    parent->release();
    EXPECT_EQ(before, e2d::Node::getLiveNodeCount());
}

TEST_F(NodeTest, GUINamesCoverTheTableAndNothingElse) {
    struct Case {
        int type;
        const char* name;
    } cases[] = {{0, ""}, {1, "ui.Control"}, {2, "ui.Sprite"}, {16, "ui.Node"}, {20, "ui.Layer"},
                 {21, "ui.LayerColor"}, {26, "ui.MyParticleSystem"}, {27, "ui.TableViewCell"}, {28, ""},
                 {-1, ""}, {1000, ""}};
    // Both edges of the table are covered: 1 and 27 have names, 0 and 28 do not. A type outside it
    // yields an empty string and not null, so the result can be printed without a check.
    for (const Case& c : cases) EXPECT_STREQ(c.name, e2d::getGUIName(c.type)) << c.type;
    EXPECT_EQ(16, e2d::Node::create()->getGUIType());
    EXPECT_EQ(20, e2d::Layer::create()->getGUIType());
    EXPECT_EQ(21, e2d::LayerColor::create()->getGUIType());
    e2d::Node* n = e2d::Node::create();
    // The type is plain data on the node: setting it changes the name that is looked up, not the
    // class of the object.
    n->setGUIType(9);
    EXPECT_STREQ("ui.EditBox", e2d::getGUIName(n->getGUIType()));
}

TEST_F(NodeTest, GlobalZIsTruncatedAndTellsTheDispatcherOnlyOfChanges) {
    e2d::Node* n = e2d::Node::create();
    e2d::EventDispatcher* dispatcher = e2d::Director::getInstance()->getEventDispatcher();
    // Earlier work may already have counted up, so the checks below use the distance from here.
    // The value goes 2, 2, -3, 2147483647: three changes from four calls.
    const unsigned dirty = dispatcher->getDirtyCount();
    n->setGlobalZOrder(2.9f);
    EXPECT_EQ(2, n->getGlobalZOrder());
    n->setGlobalZOrder(2.1f);  // still 2
    EXPECT_EQ(dirty + 1, dispatcher->getDirtyCount());
    n->setGlobalZOrder(-3.7f);
    EXPECT_EQ(-3, n->getGlobalZOrder());
    // Too large for an int. Converting such a float directly is undefined in C++, so the value has
    // to be limited to the largest int before the cast.
    n->setGlobalZOrder(1e20f);
    EXPECT_EQ(2147483647, n->getGlobalZOrder());
    EXPECT_EQ(dirty + 3, dispatcher->getDirtyCount());
}

TEST_F(NodeTest, TheLocalRectComesFromTheBoundBoxTheContentOrTheChildren) {
    e2d::Node* sized = e2d::Node::create();
    sized->setContentSize(e2d::Size(30, 40));
    EXPECT_EQ(e2d::Rect(0, 0, 30, 40), sized->getLocalRect());
    sized->setContentSize(e2d::Size(99, 99));  // the box stays stored
    EXPECT_EQ(e2d::Rect(0, 0, 30, 40), sized->getLocalRect());

    e2d::Node* given = e2d::Node::create();
    given->setBoundBox(e2d::Rect(-5, -5, 10, 10));
    EXPECT_EQ(e2d::Rect(-5, -5, 10, 10), given->getLocalRect());

    // This node has neither a size nor a box. Its rect starts as the empty box at the origin;
    // merging (10, 20, 5, 5) gives (0, 0, 15, 25), and merging (-4, 2, 2, 30) stretches x to
    // -4..15 and y to 0..32.
    e2d::Node* empty = e2d::Node::create();
    e2d::Node* a = e2d::Node::create();
    a->setBoundBox(e2d::Rect(10, 20, 5, 5));
    e2d::Node* b = e2d::Node::create();
    b->setBoundBox(e2d::Rect(-4, 2, 2, 30));
    empty->addChild(a);
    empty->addChild(b);
    // Merged into the (empty) box at the origin, as the children report them.
    EXPECT_EQ(e2d::Rect(-4, 0, 19, 32), empty->getLocalRect());
}

TEST_F(NodeTest, ARenderGroupNodeWrapsItselfAndItsChildrenInOneGroup) {
    e2d::LayerColor* group = e2d::LayerColor::create(e2d::Color4B(1, 2, 3, 4), 8, 8);
    group->enableRenderGroup(true);
    group->setGlobalZOrder(7);
    e2d::LayerColor* below = e2d::LayerColor::create(e2d::Color4B(), 1, 1);
    // A child of negative order draws before its parent, yet its draw must fall inside the group.
    // The group therefore has to be opened before any child is visited.
    group->addChild(below, -1);
    e2d::LayerColor* after = e2d::LayerColor::create(e2d::Color4B(), 1, 1);
    e2d::Node* root = e2d::Node::create();
    root->addChild(group);
    root->addChild(after, 1);
    root->visit(&renderer, e2d::Mat4(), 0);
    std::vector<RecordingRenderer::Kind> kinds;
    for (const auto& c : renderer.calls) kinds.push_back(c.kind);
    EXPECT_EQ((std::vector<RecordingRenderer::Kind>{RecordingRenderer::PushGroup, RecordingRenderer::Draw,
                                                    RecordingRenderer::Draw, RecordingRenderer::PopGroup,
                                                    RecordingRenderer::Draw}),
              kinds);
    // The group carries the node's global z as its sort key. Calls 1 and 2 are the child and the
    // layer itself; call 4 is the sibling, drawn after the group was closed and back in group 0.
    EXPECT_EQ(7, renderer.calls[0].sortKey);
    EXPECT_EQ(renderer.calls[0].group, renderer.calls[1].group);
    EXPECT_EQ(renderer.calls[0].group, renderer.calls[2].group);
    EXPECT_EQ(0, renderer.calls[4].group);
}

TEST_F(NodeTest, AColourLayerDrawsItsQuadWithTheWhiteTextureAndTheGuiMaterial) {
    rt::Material* token = reinterpret_cast<rt::Material*>(0x5a5a);
    e2d::guiMaterials().texture = token;
    e2d::LayerColor* layer = e2d::LayerColor::create(e2d::Color4B(10, 20, 30, 128), 64, 32);
    layer->setGlobalZOrder(3);
    // Opacity takes the place of the alpha given to create: the quad's alpha ends up as 64, not
    // 128 and not a product of the two.
    layer->setOpacity(64);
    layer->visit(&renderer, e2d::Mat4(), 0);
    // Reset before the first ASSERT, since a failing ASSERT leaves the test at once and the token
    // would stay in the global materials.
    e2d::guiMaterials().texture = nullptr;
    ASSERT_EQ(1u, renderer.calls.size());
    const RecordingRenderer::Call& c = renderer.calls[0];
    EXPECT_EQ(RecordingRenderer::Draw, c.kind);
    EXPECT_EQ(renderer.whiteTexture, c.texture);
    EXPECT_EQ(token, c.material);
    EXPECT_EQ(1, c.drawFlags);
    EXPECT_EQ(1, c.count);
    EXPECT_EQ(3, c.sortKey);
    const e2d::VertexQuad* q = static_cast<const e2d::VertexQuad*>(c.data);
    // y points up, so the top left corner of the 64 x 32 layer is at (0, 32) and the bottom right
    // one at (64, 0).
    EXPECT_EQ(e2d::Vec3(0, 32, 0), q->tl.position);
    EXPECT_EQ(e2d::Vec3(64, 0, 0), q->br.position);
    EXPECT_EQ(e2d::Color4B(10, 20, 30, 64), q->tr.colour);
}

// Camera data as the game scene leaves it: a camera at the origin looking down -z (view
// direction (0,0,-1)), its rotation that of a GL camera, 0.01 world units per pixel.
void lookDownMinusZ(RecordingRenderer& renderer) {
    // A reference into the renderer's own data, so what is set here is what the next visit sees.
    e2d::RendererCameraData& cam = renderer.cameraData();
    cam.eye = rt::Vector3f(0, 0, 0);
    cam.direction = rt::Vector3f(0, 0, -1);
    cam.rotation = e2d::Mat4();
    cam.pixelSizeFactor = 0.01f;
    // The cosine of 40 degrees, about 0.766. A node is in view if the cosine of the angle between
    // the view direction and the line from the eye to it is not below this.
    cam.viewAngleCos = std::cos(40.0f * 3.14159265f / 180.0f);
    // Camera-facing nodes work out their placement anew only if they moved or this flag is set, so
    // new camera values without it have no effect.
    cam.cameraChanged = true;
}

TEST_F(NodeTest, ACameraFacingNodeKeepsItsScreenSizeAndIsSkippedOutsideTheView) {
    std::vector<std::string> drawn;
    lookDownMinusZ(renderer);
    Named* node = Named::create("facing", &drawn);
    Named* child = Named::create("child", &drawn);
    node->addChild(child);
    node->autoScaleToScreen(true);
    node->setPosition(1, 2);
    // The camera looks down -z, so this is 50 in front of the eye. Times the pixel size of 0.01 it
    // gives the scale of 0.5 expected below.
    node->setPositionZ(-50);
    node->visit(&renderer, e2d::Mat4(), 0);
    ASSERT_EQ((std::vector<std::string>{"facing", "child"}), drawn);
    // Scale = distance along the view (50) x pixel size; translation = the node's own position.
    const e2d::Mat4& m = node->lastTransform;
    EXPECT_NEAR(0.5f, m.m_Data[0], 1e-6f);
    EXPECT_NEAR(0.5f, m.m_Data[5], 1e-6f);
    EXPECT_NEAR(0.5f, m.m_Data[10], 1e-6f);
    expectPoint(1, 2, apply(m, 0, 0));
    EXPECT_FALSE(node->isCameraCulled());

    // Measured against 0.766: (100, 0, -50) has a cosine of 50 / 111.8 = 0.45 and is out, (10, 0,
    // -50) has 50 / 51 = 0.98 and is in. Behind the camera the cosine is -1, and at the eye there
    // is no length to divide by.
    struct Case {
        float x, y, z;
        bool culled;
    } cases[] = {
        {0, 0, 50, true},     // behind the camera
        {100, 0, -50, true},  // outside the view cone
        {0, 0, 0, true},      // at the eye: no direction
        {10, 0, -50, false},
    };
    for (const Case& c : cases) {
        drawn.clear();
        node->setPosition(c.x, c.y);
        node->setPositionZ(c.z);
        node->visit(&renderer, e2d::Mat4(), 0);
        EXPECT_EQ(c.culled, node->isCameraCulled()) << c.x << "," << c.z;
        // Culling takes the whole subtree with it: either both names are drawn or neither is.
        EXPECT_EQ(c.culled ? 0u : 2u, drawn.size()) << c.x << "," << c.z;
    }

    // Nothing moved and the camera did not change: the last placement stands.
    renderer.cameraData().cameraChanged = false;
    renderer.cameraData().eye = rt::Vector3f(0, 0, -100);  // ignored until the flag says so
    drawn.clear();
    node->visit(&renderer, e2d::Mat4(), 0);
    // The last row of the table left the node in view. It is still drawn although the eye has
    // moved past it, because the flag is off.
    EXPECT_EQ(2u, drawn.size());
    renderer.cameraData().cameraChanged = true;  // now the node is behind the eye
    drawn.clear();
    node->visit(&renderer, e2d::Mat4(), 0);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(NodeTest, ANodeReleasedWhileStillAChildLeavesItsParentWithoutASecondRelease) {
    const int before = e2d::Node::getLiveNodeCount();
    e2d::Node* parent = e2d::Node::create();
    parent->retain();
    e2d::Node* child = e2d::Node::create();
    child->setName("orphan");
    parent->addChild(child);
    // Takes away the references from create. The one that the parent took in addChild is now the
    // child's last.
    e2d::AutoreleasePool::getInstance()->clear();
    child->release();  // a release the caller did not own: the parent's reference goes
    // The text has to match the logged message letter by letter, odd spelling included. It ends in
    // the child's name, which is why the child was given one.
    EXPECT_TRUE(android::logContains("[wraning?]this Node have _parent before delete~ and this name is orphan"));
    // The destructor took the child out of the parent's list. Otherwise the parent's own end would
    // release a node that no longer exists.
    EXPECT_EQ(0u, parent->getChildrenCount());
    parent->release();
    EXPECT_EQ(before, e2d::Node::getLiveNodeCount());
}

// A node under itself or one of its descendants would close a cycle that entering, visiting
// and cleaning up go round for ever and that no release frees; each is refused with a log
// line, and the tree stays as it was. (A node with a parent is refused before that.)
TEST_F(NodeTest, ANodeIsNeverAddedUnderItselfOrItsDescendants) {
    const int before = e2d::Node::getLiveNodeCount();
    e2d::Node* root = e2d::Node::create();
    root->retain();
    e2d::Node* middle = e2d::Node::create();
    e2d::Node* leaf = e2d::Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    // The tree is made live first, so a wrongly accepted child would also be entered and the loop
    // would show at once.
    root->onEnter();
    struct Case {
        const char* what;
        e2d::Node* parent;
        e2d::Node* child;
    } cases[] = {{"itself", root, root}, {"its child", middle, root}, {"its grandchild", leaf, root}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        android::clearLog();
        const std::size_t children = c.parent->getChildrenCount();
        // In all three cases the child is the root, which has no parent. The refusal can therefore
        // come only from the search through the ancestors of the new parent.
        c.parent->addChild(c.child, 3, 9);
        EXPECT_TRUE(android::logContains("child is this node or one of its ancestors. It can't be added"));
        EXPECT_EQ(children, c.parent->getChildrenCount());
    }
    // A refused add must not leave half its work behind: the root still has no parent, and the two
    // real links are unchanged.
    EXPECT_EQ(nullptr, root->getParent());
    EXPECT_EQ(root, middle->getParent());
    EXPECT_EQ(middle, leaf->getParent());
    // Visiting, leaving and cleaning up each walk the whole tree, so they come to an end only if
    // no cycle was made.
    root->visit(&renderer, e2d::Mat4(), 0);
    root->onExit();
    root->cleanup();
    e2d::AutoreleasePool::getInstance()->clear();
    root->release();
    // All three nodes are gone after one release of the root, so the refused calls kept no extra
    // reference to it.
    EXPECT_EQ(before, e2d::Node::getLiveNodeCount());
}

}  // namespace
