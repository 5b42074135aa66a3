// The game scene: its render groups and their cull mask, the main camera it hands to the
// renderer each frame (matrices, eye, direction, scale factors, the changed flag), groups
// drawn through the UI camera, and the UI camera's own maths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/RecordingRenderer.h"
#include "ui2d/scene/GameScene.h"
#include "ui2d/scene/UiCamera.h"
#include "ui2d/scene/UiRenderGroup.h"

namespace {

using zvtest::RecordingRenderer;
// Radians per degree, so 90 * kDeg is about 1.5708. Angles passed to AxisAngle, yaw and the
// trigonometric functions are in radians, while SetFov takes degrees.
const float kDeg = 3.14159265358979f / 180.0f;

// Every test gets its own director, view and scene, and a renderer that records calls instead of
// drawing. The runtime's screen, time and game objects are global, so whatever a test changes
// there has to be undone in TearDown.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        // The runtime screen has the same 1600 x 900 as the view's frame. Its 16:9 shape enters
        // the view cone that the main camera test works out.
        rt::GetScreenManager().SetSize(1600, 900);
        director = e2d::Director::getInstance();
        e2d::GLView* view = e2d::GLView::create("game");
        view->setFrameSize(1600, 900);
        director->setOpenGLView(view);
        // The design size is not what the scene ends up dividing by: the main camera test expects
        // a pixel-size factor over 720, neither the 640 given here nor the frame's 900.
        view->setDesignResolutionSize(1024, 640, e2d::ResolutionPolicy::CONTENT_SCALE);
        director->setRenderer(&renderer);
        scene = GameScene::create();
        // The scene comes from create() autoreleased, so the fixture takes its own reference,
        // which TearDown gives back.
        scene->retain();
    }
    void TearDown() override {
        scene->release();
        // The renderer is a member of the fixture and not the director's to destroy, so it is
        // unhooked before the director goes.
        director->setRenderer(nullptr);
        // Clearing the pool drops the last references to nodes a test created. It comes after the
        // scene's release and before the director is destroyed, so nodes still die with a director
        // around.
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        // A leftover object tagged MainCamera would be found by the next test, and the one that
        // expects no main camera would fail.
        rt::GameObject::DestroyAll();
        rt::GetScreenManager().Reset();
        rt::GetTimeManager().Reset();
    }
    // Old calls are dropped first, so the checks after frame() see exactly one frame. The scene is
    // visited with an identity parent transform and no flags.
    void frame() {
        renderer.clean();
        scene->visit(&renderer, e2d::Mat4(), 0);
    }
    // The camera is not handed to the scene. The scene has to find it by itself during the next
    // visit, which is why callers only need to create it before frame().
    rt::Camera* mainCamera() {
        rt::GameObject* o = rt::GameObject::Create("Main Camera");
        o->SetTag("MainCamera");
        return o->AddComponent<rt::Camera>();
    }
    // A colour layer drawn at global z `z` in group `group`.
    e2d::LayerColor* layerIn(int group, int z) {
        e2d::LayerColor* l = e2d::LayerColor::create(e2d::Color4B(255, 255, 255, 255), 10, 10);
        l->setGlobalZOrder(static_cast<float>(z));
        scene->addToRenderGroup(l, group, 0);
        return l;
    }
    // Keys come back in the order the draws were recorded, not sorted, so a test can see the order
    // in which groups were visited.
    std::vector<int> drawnKeys() const {
        std::vector<int> keys;
        for (const auto& c : renderer.callsOf(RecordingRenderer::Draw)) keys.push_back(c.sortKey);
        return keys;
    }

    RecordingRenderer renderer;
    e2d::Director* director = nullptr;
    GameScene* scene = nullptr;
};

TEST_F(GameSceneTest, ThreeGroupsDrawThroughTheUiCameraFromTheStart) {
    EXPECT_EQ(director->getWinSize(), scene->getContentSize());
    EXPECT_EQ(e2d::Vec2(0.5f, 0.5f), scene->getAnchorPoint());
    EXPECT_EQ(3u, scene->getChildrenCount());
    // The local z order equals the id, which makes the groups draw in id order. The UI camera is
    // set twice, as the group's camera and as its user data; the cull mask looks only at the user
    // data.
    for (int id : {100, 101, 110}) {
        UiRenderGroup* group = scene->getRenderGroup(id);
        ASSERT_NE(nullptr, group) << id;
        EXPECT_EQ(scene->getUICamera(), group->getCamera());
        EXPECT_EQ(scene->getUICamera(), group->getUserData());
        EXPECT_EQ(id, group->getLocalZOrder());
        EXPECT_EQ(id, group->getTag());
        EXPECT_TRUE(group->isRenderGroup());
    }
    EXPECT_NE(scene->getCamera(), scene->getUICamera());
    EXPECT_EQ(director->getVisibleSize(), scene->getRenderGroup(100)->getContentSize());
}

TEST_F(GameSceneTest, ContentGoesOnlyIntoGroupsZeroTo127) {
    e2d::Node* node = e2d::Node::create();
    // All three addChild overloads are refused: the node stays without a parent and the scene
    // keeps its three groups.
    scene->addChild(node);
    scene->addChild(node, 1);
    scene->addChild(node, 1, 2);
    EXPECT_EQ(3u, scene->getChildrenCount());
    EXPECT_EQ(nullptr, node->getParent());
    EXPECT_TRUE(android::logContains(
        "UiGameScene::addChild is not avaliable, please call UiGameScene::addToRenderGroup"));

    // 128 is the first id past the range and -1 the last one before it. A refused id neither
    // adopts the node nor creates a group.
    for (int bad : {-1, 128, 1000}) {
        scene->addToRenderGroup(node, bad, 0);
        EXPECT_EQ(nullptr, node->getParent()) << bad;
        EXPECT_EQ(nullptr, scene->ensureRenderGroup(bad));
    }
    node->setLocalZOrder(4);
    scene->addToRenderGroup(node, 7, 0);  // z 0: the node's own order
    UiRenderGroup* seven = scene->getRenderGroup(7);
    ASSERT_NE(nullptr, seven);
    EXPECT_EQ(seven, node->getParent());
    EXPECT_EQ(4, node->getLocalZOrder());
    EXPECT_EQ(7, seven->getLocalZOrder());
    EXPECT_EQ(scene, seven->getParent());
    // A group made on demand has no camera, unlike the three the scene starts with, so its
    // children are placed in the scene's own space.
    EXPECT_EQ(nullptr, seven->getCamera());
    e2d::Node* other = e2d::Node::create();
    // A z other than 0 replaces the node's own order; above, z 0 left the 4 in place.
    scene->addToRenderGroup(other, 7, 9);
    EXPECT_EQ(9, other->getLocalZOrder());
    // Asking for an existing group gives back the same one, not a second with the same id.
    EXPECT_EQ(seven, scene->ensureRenderGroup(7));
}

// The scene and its own groups are its ancestors' side of every group: refused, logged.
TEST_F(GameSceneTest, TheSceneIsNeverAddedIntoItsOwnGroups) {
    const std::size_t groups = scene->getChildrenCount();
    // Group 100 exists already, while 7 is created by the call before the add itself is refused.
    // That is why the scene has one child more at the end.
    for (int group : {100, 7}) {
        SCOPED_TRACE(group);
        android::clearLog();
        scene->addToRenderGroup(scene, group, 0);
        EXPECT_TRUE(android::logContains("child is this node or one of its ancestors. It can't be added"));
        EXPECT_EQ(nullptr, scene->getParent());
        EXPECT_EQ(0u, scene->getRenderGroup(group)->getChildrenCount());
    }
    // The same loop one level deeper: inner sits in group 100, so the scene is its grandparent's
    // side and must not become its child.
    e2d::Node* inner = e2d::Node::create();
    scene->addToRenderGroup(inner, 100, 0);
    android::clearLog();
    inner->addChild(scene);
    EXPECT_TRUE(android::logContains("child is this node or one of its ancestors. It can't be added"));
    EXPECT_EQ(0u, inner->getChildrenCount());
    EXPECT_EQ(groups + 1, scene->getChildrenCount());  // group 7 was made on the way
    // A loop in the tree would make this visit recurse without end, so returning at all is the
    // check.
    frame();
}

TEST_F(GameSceneTest, WithoutAMainCameraTheSceneSpaceIsTheIdentity) {
    frame();
    const auto projections = renderer.callsOf(RecordingRenderer::PushProjection);
    // The groups with the UI camera push projections too, so only the first one is the scene's.
    ASSERT_GE(projections.size(), 1u);
    EXPECT_TRUE(projections[0].matrix.IsIdentity());
    // The scene brackets its content by sort key: matrices are pushed at -2000 and popped at 2000,
    // and what is drawn in between needs a key inside that range.
    EXPECT_EQ(-2000, projections[0].sortKey);
    EXPECT_EQ(nullptr, scene->getRuntimeCamera());
    const RecordingRenderer::Call& last = renderer.calls.back();
    EXPECT_EQ(RecordingRenderer::PopView, last.kind);
    EXPECT_EQ(2000, last.sortKey);
}

TEST_F(GameSceneTest, TheMainCameraReachesTheRendererEachFrame) {
    rt::Camera* camera = mainCamera();
    camera->SetFov(60.0f);
    rt::Transform& t = camera->GetGameObject()->GetTransform();
    t.SetPosition(rt::Vector3f(1, 2, 3));
    // A runtime camera looks along +z by default. Turned 90 degrees about y, that becomes (sin 90,
    // 0, cos 90) = (1, 0, 0), the direction expected below.
    t.SetRotation(rt::Quaternionf::AxisAngle(rt::Vector3f(0, 1, 0), 90 * kDeg));  // looks along +x
    rt::GetTimeManager().Step(0.04f);
    frame();

    EXPECT_EQ(camera, scene->getRuntimeCamera());
    const auto projections = renderer.callsOf(RecordingRenderer::PushProjection);
    const auto views = renderer.callsOf(RecordingRenderer::PushView);
    EXPECT_EQ(camera->GetProjectionMatrix(), projections.at(0).matrix);
    EXPECT_EQ(camera->GetWorldToCameraMatrix(), views.at(0).matrix);
    EXPECT_EQ(-2000, views.at(0).sortKey);

    const e2d::RendererCameraData& data = renderer.cameraData();
    EXPECT_FLOAT_EQ(0.04f, data.deltaTime);
    EXPECT_NEAR(1.0f, data.eye.x, 1e-5f);
    EXPECT_NEAR(3.0f, data.eye.z, 1e-5f);
    EXPECT_NEAR(1.0f, data.direction.x, 1e-5f);
    EXPECT_NEAR(0.0f, data.direction.z, 1e-5f);
    // The rotation carries orientation only: element 12, the x translation, stays 0 although the
    // camera stands at x = 1.
    EXPECT_EQ(0.0f, data.rotation.m_Data[12]);
    EXPECT_FALSE(data.orthographic);
    // The height seen at distance 1 is 2 x tan(30 degrees), about 1.1547; divided by 720 units it
    // gives about 0.0016 world units per screen unit.
    EXPECT_FLOAT_EQ(2.0f * std::tan(30 * kDeg) / 720.0f, data.pixelSizeFactor);
    // The vertical angle is widened by the aspect ratio, halved and reduced by 10 degrees: 60 x
    // 1600 / 900 = 106.67, half is 53.33, less 10 is 43.33, whose cosine is about 0.727.
    EXPECT_FLOAT_EQ(std::cos(((60.0f * 1600 / 900) / 2 - 10) * kDeg), data.viewAngleCos);
    // The first frame counts as a change. After that the flag compares with the frame before, so
    // one move raises it for a single frame.
    EXPECT_TRUE(data.cameraChanged);

    frame();  // nothing moved
    EXPECT_FALSE(renderer.cameraData().cameraChanged);
    t.SetPosition(rt::Vector3f(1, 2, 4));
    frame();
    EXPECT_TRUE(renderer.cameraData().cameraChanged);
    frame();
    EXPECT_FALSE(renderer.cameraData().cameraChanged);

    // An orthographic camera takes the director's first 2D-to-3D factor; the cone is kept.
    const float cone = renderer.cameraData().viewAngleCos;
    // Three different factors, so taking the wrong one would show.
    director->setUi2tbx(0.25f, 2.0f, 3.0f);
    camera->SetOrthographic(true);
    frame();
    EXPECT_TRUE(renderer.cameraData().orthographic);
    EXPECT_EQ(0.25f, renderer.cameraData().pixelSizeFactor);
    EXPECT_EQ(cone, renderer.cameraData().viewAngleCos);
}

TEST_F(GameSceneTest, TheCullMaskPicksGroupsByTheirUserData) {
    // Each layer's z doubles as its name in the results. Group 5 is the only one without user
    // data, and its layer has the highest key, so finding 4 first under mask 0 proves that the
    // order is by group and not by key.
    layerIn(100, 1);
    layerIn(101, 2);
    layerIn(110, 3);
    layerIn(5, 4);
    struct Case {
        unsigned mask;
        std::vector<int> keys;
    } cases[] = {
        {0, {4, 1, 2, 3}},  // groups in id order
        {1, {4}},           // only groups without user data
        {2, {1, 2, 3}},     // only those with it (the UI camera)
        {3, {4}},           // bit 0 wins
    };
    for (const Case& c : cases) {
        scene->setCullMask(c.mask);
        frame();
        EXPECT_EQ(c.keys, drawnKeys()) << c.mask;
    }
}

TEST_F(GameSceneTest, AGroupWithACameraDrawsItsChildrenThroughIt) {
    UiRenderGroup* group = scene->getRenderGroup(100);
    // A scale of 2 halves the projection's x, y and z scale elements but leaves its z translation,
    // element 14, as the director has it.
    scene->getUICamera()->setScale(2.0f);
    scene->getUICamera()->setEye(rt::Vector3f(640, 360, 500));
    group->setPosition(1000, 0);  // ignored for its children: they start from the identity
    e2d::LayerColor* layer = layerIn(100, 0);
    layer->setPosition(10, 20);
    frame();
    const auto projections = renderer.callsOf(RecordingRenderer::PushProjection);
    const auto views = renderer.callsOf(RecordingRenderer::PushView);
    // One projection for the scene and one for each of the groups 100, 101 and 110. The last two
    // push theirs even though they are empty.
    ASSERT_EQ(4u, projections.size());  // the scene's, then one per UI-camera group (100 first)
    const e2d::Mat4& p = director->getProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m_Data[0] / 2, projections[1].matrix.m_Data[0]);
    EXPECT_FLOAT_EQ(p.m_Data[5] / 2, projections[1].matrix.m_Data[5]);
    EXPECT_FLOAT_EQ(p.m_Data[10] / 2, projections[1].matrix.m_Data[10]);
    EXPECT_FLOAT_EQ(p.m_Data[14], projections[1].matrix.m_Data[14]);
    EXPECT_EQ(scene->getUICamera()->getViewMatrix(), views[1].matrix);
    const auto draws = renderer.callsOf(RecordingRenderer::Draw);
    ASSERT_EQ(1u, draws.size());
    // The layer lands at x = 10, not 1010: the group's own position is not added.
    EXPECT_EQ(rt::Vector3f(10, 20, 0), draws[0].matrix.GetPosition());
    // The draw sits in the group's own renderer group, between the camera's push and pop.
    const auto groups = renderer.callsOf(RecordingRenderer::PushGroup);
    ASSERT_EQ(3u, groups.size());
    EXPECT_EQ(groups[0].group, draws[0].group);  // group 100's
    const auto pops = renderer.callsOf(RecordingRenderer::PopProjection);
    // The first pop belongs to group 100, because the scene's own comes after all groups. It uses
    // the same closing key as the scene's.
    EXPECT_EQ(2000, pops.at(0).sortKey);

    // A group without a camera hands its own placement down and pushes no matrices.
    UiRenderGroup* plain = scene->ensureRenderGroup(3);
    plain->setPosition(100, 0);
    e2d::LayerColor* inPlain = layerIn(3, 0);
    inPlain->setPosition(10, 20);
    // This mask leaves only the plain group, so the scene's projection is the only one pushed and
    // the layer in group 100 is not drawn. The remaining draw sits at 100 + 10 = 110.
    scene->setCullMask(GameScene::kCullWithoutUserData);
    frame();
    EXPECT_EQ(1u, renderer.callsOf(RecordingRenderer::PushProjection).size());
    ASSERT_EQ(1u, renderer.callsOf(RecordingRenderer::Draw).size());
    EXPECT_EQ(rt::Vector3f(110, 20, 0), renderer.callsOf(RecordingRenderer::Draw)[0].matrix.GetPosition());
}

TEST_F(GameSceneTest, ACameraFacingNodeBehindTheMainCameraIsNotVisited) {
    rt::Camera* camera = mainCamera();  // at the origin looking along +z
    (void)camera;
    e2d::LayerColor* ahead = layerIn(3, 1);
    ahead->autoScaleToScreen(true);
    ahead->setPositionZ(50);
    e2d::LayerColor* behind = layerIn(3, 2);
    behind->autoScaleToScreen(true);
    behind->setPositionZ(-50);
    // The child has no position of its own and a key of 3. If only the node behind the camera were
    // skipped and not its subtree, that key would turn up in the draws.
    e2d::LayerColor* child = e2d::LayerColor::create(e2d::Color4B(), 1, 1);
    child->setGlobalZOrder(3);
    behind->addChild(child);
    scene->setCullMask(1);
    frame();
    EXPECT_EQ(std::vector<int>{1}, drawnKeys());
    EXPECT_TRUE(behind->isCameraCulled());
    // At distance 50 the node is scaled by 50 x the pixel-size factor and faces the camera.
    const auto draws = renderer.callsOf(RecordingRenderer::Draw);
    const float k = 50 * renderer.cameraData().pixelSizeFactor;
    EXPECT_NEAR(k, draws[0].matrix.m_Data[0], 1e-6f);  // x along the camera's right (world +x)
    EXPECT_NEAR(k, draws[0].matrix.m_Data[5], 1e-6f);
    EXPECT_NEAR(-k, draws[0].matrix.m_Data[10], 1e-6f);  // z back towards the camera
    EXPECT_EQ(rt::Vector3f(0, 0, 50), draws[0].matrix.GetPosition());
}

TEST(UiCameraTest, TheViewIsTheInverseOfTheCamerasPlacement) {
    // The eye starts at the director's z-eye distance, so the window size has to be set before the
    // camera is created. This test has no fixture and cleans up the director itself.
    e2d::Director::getInstance()->setWinSize(e2d::Size(1280, 720));
    UiCamera* camera = UiCamera::create();
    const float zeye = e2d::Director::getInstance()->getZEye();
    EXPECT_EQ(rt::Vector3f(0, 0, zeye), camera->getEye());
    // The camera looks along -z, so the world origin, straight ahead of it, gets a negative z.
    EXPECT_NEAR(-zeye, camera->getViewMatrix().MultiplyPoint3(rt::Vector3f(0, 0, 0)).z, 1e-3f);
    EXPECT_FALSE(camera->isDirty());

    camera->setEyeXY(1e-8f, 0.0f);  // within the epsilon: still clean
    EXPECT_FALSE(camera->isDirty());
    camera->setEyeXY(0.5f, 0.0f);
    EXPECT_TRUE(camera->isDirty());

    camera->setEye(rt::Vector3f(10, 20, 30));
    camera->setOffset(e2d::Vec2(1, 2));
    camera->yaw(90 * kDeg);  // the camera's -z now points along world -x
    const e2d::Mat4& view = camera->getViewMatrix();
    // The camera stands at eye plus offset, (11, 22, 30). A point 5 units along world -x lies
    // straight ahead of it, so in view space it must be (0, 0, -5).
    const rt::Vector3f ahead = view.MultiplyPoint3(rt::Vector3f(11 - 5, 22, 30));
    EXPECT_NEAR(0.0f, ahead.x, 1e-4f);
    EXPECT_NEAR(0.0f, ahead.y, 1e-4f);
    EXPECT_NEAR(-5.0f, ahead.z, 1e-4f);
    // The inverse follows every change.
    EXPECT_TRUE((camera->getViewMatrixInverse() * view).IsIdentity(1e-4f));
    // The two operands below may be evaluated in either order, so neither getter may rely on the
    // other having run first after a change.
    camera->setEye(rt::Vector3f(-3, 4, 9));
    EXPECT_TRUE((camera->getViewMatrixInverse() * camera->getViewMatrix()).IsIdentity(1e-4f));

    // A view given as a matrix reads back the eye and orientation that make it.
    UiCamera* copy = UiCamera::create();
    // The matrix holds only the sum of eye and offset, here (-2, 6, 9). The copy needs the same
    // offset before it can split that back into the eye (-3, 4, 9).
    copy->setOffset(e2d::Vec2(1, 2));
    copy->setViewMatrix(camera->getViewMatrix());
    EXPECT_NEAR(-3.0f, copy->getEye().x, 1e-3f);
    EXPECT_NEAR(4.0f, copy->getEye().y, 1e-3f);
    EXPECT_NEAR(9.0f, copy->getEye().z, 1e-3f);
    copy->setEye(copy->getEye());
    const e2d::Mat4 rebuilt = copy->getViewMatrix();
    // The eye alone would not show a lost orientation, so all sixteen elements are compared, the
    // 90 degree yaw included.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera->getViewMatrix().m_Data[i], rebuilt.m_Data[i], 1e-4f) << i;
    e2d::AutoreleasePool::getInstance()->clear();
    e2d::Director::destroyInstance();
}

}  // namespace
