// The runtime's scene stand-in: transform and camera maths, objects by name and their
// lifetime, the layer table, the per-camera culling (with the UI layer's rule) and render
// of intermediate renderers, and the pool they come from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/core/InitializeAndCleanup.h"
#include "platform/runtime/core/MemoryPool.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/IntermediateRenderer.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/TagManager.h"

namespace {

const float kPi = 3.14159265358979f;

// The caller's expected value comes first. Each component is checked on its own, so a failure
// shows which axis is off, and the default margin absorbs the single-precision error of sines and
// matrix products.
void expectNear(const rt::Vector3f& want, const rt::Vector3f& got, float eps = 1e-4f) {
    EXPECT_NEAR(want.x, got.x, eps);
    EXPECT_NEAR(want.y, got.y, eps);
    EXPECT_NEAR(want.z, got.z, eps);
}

// The objects, the renderer list, the layer table, the screen size, the occlusion flag and the
// hook are shared by the whole process, so each test must start from known values and put them
// back. The fixed 1600 x 900 screen is what gives the 16:9 aspect and the pixel rectangles
// expected below.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { rt::GetScreenManager().SetSize(1600, 900); }
    void TearDown() override {
        // Clearing runs the renderers' destructors after the test body has ended. A renderer that
        // writes to a local of the test must therefore be cleared by the test itself before it
        // returns.
        rt::GetIntermediateRenderers().Clear();
        rt::GameObject::DestroyAll();
        rt::ResetLayerTable();
        rt::GetScreenManager().Reset();
        rt::SetSceneHasOcclusionData(false);
        rt::SetCameraRenderHook(nullptr);
    }
};

TEST_F(SceneTest, WorldPlacementFollowsTheParentChain) {
    rt::GameObject* parent = rt::GameObject::Create("parent");
    rt::GameObject* child = rt::GameObject::Create("child");
    rt::Transform& p = parent->GetTransform();
    rt::Transform& c = child->GetTransform();
    p.SetLocalPosition(rt::Vector3f(10, 0, 0));
    p.SetLocalRotation(rt::Quaternionf::AxisAngle(rt::Vector3f(0, 1, 0), kPi / 2));  // +x turns to -z
    p.SetLocalScale(rt::Vector3f(2, 2, 2));
    // The child's local rotation is not set before the first two checks, so the expected right
    // vector also needs linking to leave that rotation as it was.
    ASSERT_TRUE(c.SetParent(&p));
    c.SetLocalPosition(rt::Vector3f(1, 0, 0));
    // The local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and then moved by (10, 0,
    // 0). The right vector below takes the turn but not the scale, so its length stays 1.
    expectNear(rt::Vector3f(10, 0, -2), c.GetPosition());
    expectNear(rt::Vector3f(0, 0, -1), c.GetRight());

    // A world position has to be taken back through the parent: (3, 4, 5) less (10, 0, 0) is (-7,
    // 4, 5), turned back it is (-5, 4, -7), and halved it gives the local (-2.5, 2, -3.5).
    c.SetPosition(rt::Vector3f(3, 4, 5));
    expectNear(rt::Vector3f(3, 4, 5), c.GetPosition());
    const rt::Quaternionf q = rt::Quaternionf::AxisAngle(rt::Vector3f(1, 0, 0), 0.3f);
    c.SetRotation(q);
    expectNear(rt::RotateVectorByQuat(q, rt::Vector3f(0, 0, 1)), c.GetForward());

    // A transform cannot become its own ancestor.
    EXPECT_FALSE(p.SetParent(&c));
    // The refused call must leave the hierarchy unchanged: the parent is still a root.
    EXPECT_EQ(nullptr, p.GetParent());
}

TEST_F(SceneTest, CameraMatricesLookAlongTheTransformsForward) {
    rt::GameObject* object = rt::GameObject::Create("cam");
    rt::Camera* camera = object->AddComponent<rt::Camera>();
    object->GetTransform().SetPosition(rt::Vector3f(0, 0, -10));
    // The view space looks down -z: a point ahead of the camera is at negative z.
    expectNear(rt::Vector3f(0, 0, -10), camera->GetWorldToCameraMatrix().MultiplyPoint3(rt::Vector3f(0, 0, 0)));

    object->GetTransform().SetPosition(rt::Vector3f(0, 0, 0));
    object->GetTransform().SetRotation(rt::Quaternionf::AxisAngle(rt::Vector3f(0, 1, 0), kPi / 2));  // looks along +x
    // The point is 5 units along the viewing direction, so it lands at z = -5 with nothing
    // sideways. This fails if the matrix ignores the rotation or turns the wrong way.
    expectNear(rt::Vector3f(0, 0, -5), camera->GetWorldToCameraMatrix().MultiplyPoint3(rt::Vector3f(5, 0, 0)));
    EXPECT_TRUE((camera->GetCameraToWorldMatrix() * camera->GetWorldToCameraMatrix()).IsIdentity(1e-5f));

    // Orthographic: half the height is the size, the width follows the 16:9 viewport.
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);
    // With the planes at -10 and 10 a point at z = 0 lies midway between them, which is why the
    // expected depth is 0.
    camera->SetNear(-10.0f);
    camera->SetFar(10.0f);
    expectNear(rt::Vector3f(1, 1, 0), camera->GetProjectionMatrix().MultiplyPoint(rt::Vector3f(2.0f * 16 / 9, 2, 0)));
    // Perspective with a 90 degree field of view: y = -z reaches the top edge.
    camera->SetOrthographic(false);
    camera->SetFov(90.0f);
    // A perspective projection needs a near plane in front of the eye, so the -10 left from the
    // orthographic part has to be replaced first.
    camera->SetNear(0.5f);
    // The tangent of half of 90 degrees is 1, so y stays 3 while w becomes 3, and the divide by w
    // gives 1.
    EXPECT_NEAR(1.0f, camera->GetProjectionMatrix().MultiplyPoint(rt::Vector3f(0, 3, -3)).y, 1e-5f);

    camera->SetNormalizedViewportRect(rt::Rectf(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(rt::Rectf(800, 0, 800, 900), camera->GetScreenViewportRect());
}

TEST_F(SceneTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_EQ(nullptr, rt::Camera::FindMain());
    // Each camera fails or passes for one reason: "a" has no tag, "b" has the tag but is disabled,
    // and "c" has both the tag and an enabled camera, although it was created last.
    rt::GameObject* untagged = rt::GameObject::Create("a");
    untagged->AddComponent<rt::Camera>();
    rt::GameObject* off = rt::GameObject::Create("b");
    off->SetTag("MainCamera");
    off->AddComponent<rt::Camera>()->SetEnabled(false);
    rt::GameObject* main = rt::GameObject::Create("c");
    main->SetTag("MainCamera");
    rt::Camera* camera = main->AddComponent<rt::Camera>();
    EXPECT_EQ(camera, rt::Camera::FindMain());
    // The camera component itself stays enabled here. An inactive object is enough to take it out
    // of the search.
    main->SetActive(false);
    EXPECT_EQ(nullptr, rt::Camera::FindMain());
}

TEST_F(SceneTest, ObjectsAreFoundByNameAndGoWithTheirParents) {
    rt::GameObject* root = rt::GameObject::Create("root");
    rt::GameObject* kid = rt::GameObject::Create("kid");
    kid->GetTransform().SetParent(&root->GetTransform());
    rt::GameObject* keeper = rt::GameObject::Create("keeper");
    // Only the parent is marked. Its child carries no mark and has to survive the unload through
    // its place in the hierarchy.
    keeper->SetDontDestroyOnLoad(true);
    rt::GameObject* keptKid = rt::GameObject::Create("keptKid");
    keptKid->GetTransform().SetParent(&keeper->GetTransform());

    EXPECT_EQ(kid, rt::GameObject::Find("kid"));
    root->SetActive(false);  // inactive in its hierarchy: not found
    EXPECT_EQ(nullptr, rt::GameObject::Find("kid"));
    root->SetActive(true);

    rt::GameObject::UnloadLevelObjects();
    EXPECT_EQ(nullptr, rt::GameObject::Find("root"));
    EXPECT_EQ(nullptr, rt::GameObject::Find("kid"));
    EXPECT_EQ(keeper, rt::GameObject::Find("keeper"));
    EXPECT_EQ(keptKid, rt::GameObject::Find("keptKid"));
    rt::GameObject::Destroy(keeper);
    // Find passes over inactive objects, so the full list is checked instead. It also shows that
    // destroying the keeper took its child along.
    EXPECT_TRUE(rt::GameObject::GetAll().empty());
}

TEST_F(SceneTest, TheLayerTableNamesUIElement) {
    EXPECT_EQ(0, rt::NameToLayer("Default"));
    EXPECT_EQ(rt::kUIElementLayerDefault, rt::NameToLayer("UIElement"));
    EXPECT_EQ(-1, rt::NameToLayer("Nothing"));
    EXPECT_EQ(-1, rt::NameToLayer(""));
    EXPECT_TRUE(rt::SetLayerName(12, "Water"));
    EXPECT_EQ(12, rt::NameToLayer("Water"));
    EXPECT_EQ("Water", rt::LayerToName(12));
    // Layers are bits of a 32-bit culling mask, so 31 is the last valid number and 32 must be
    // refused.
    EXPECT_FALSE(rt::SetLayerName(32, "Far"));
    EXPECT_EQ("", rt::LayerToName(-1));
}

// Records draws and its own destruction in the caller's log. Neither the log nor the name is
// copied, so the log must outlive the renderer and the name should be a string literal.
struct CountingRenderer : rt::IntermediateRenderer {
    explicit CountingRenderer(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
    ~CountingRenderer() override { m_log->push_back(std::string("free ") + m_name); }
    void Render(int, const rt::ChannelAssigns*) override { m_log->push_back(std::string("draw ") + m_name); }
    std::vector<std::string>* m_log;
    const char* m_name;
};

// Builds a renderer with a small box around its origin, moved to the given place, and hands it to
// the shared list. The list ends its life, so the returned pointer serves for comparison only
// until the list is cleared or a frame has been rendered.
CountingRenderer* add(std::vector<std::string>& log, const char* name, int layer, const rt::Vector3f& at) {
    CountingRenderer* r = new CountingRenderer(&log, name);
    rt::Matrix4x4f m;
    m.SetTranslate(at);
    r->Initialize(m, rt::AABB(rt::Vector3f(), rt::Vector3f(1, 1, 1)), 0, layer);
    rt::GetIntermediateRenderers().Add(r);
    return r;
}

TEST_F(SceneTest, CamerasSeeTheirLayersInsideTheirFrustumExceptOnTheUiLayer) {
    std::vector<std::string> log;
    rt::GameObject* object = rt::GameObject::Create("cam");
    rt::Camera* camera = object->AddComponent<rt::Camera>();  // at the origin, looking along +z
    const int ui = rt::NameToLayer("UIElement");
    // The four differ in layer and side so that each rule shows: "other" stands where "ahead"
    // stands and only the mask can separate them, while "behind" shares the layer of "ahead" and
    // only the frustum test can.
    CountingRenderer* ahead = add(log, "ahead", 3, rt::Vector3f(0, 0, 20));
    CountingRenderer* behind = add(log, "behind", 3, rt::Vector3f(0, 0, -20));
    CountingRenderer* other = add(log, "other", 4, rt::Vector3f(0, 0, 20));
    CountingRenderer* uiBehind = add(log, "uiBehind", ui, rt::Vector3f(0, 0, -20));

    struct Case {
        unsigned mask;
        bool occlusionData;
        std::vector<rt::IntermediateRenderer*> want;
    } cases[] = {
        {1u << 3, false, {ahead}},
        {(1u << 3) | (1u << 4), false, {ahead, other}},
        // The UI layer in the mask: every renderer of the mask's layers, no frustum test.
        {(1u << 3) | (1u << ui), false, {ahead, behind, uiBehind}},
        // ... unless the camera takes the occlusion path.
        {(1u << 3) | (1u << ui), true, {ahead}},
    };
    // The same vector is passed for each case, so culling must replace its contents rather than
    // append. The comparison is also by order, which is the order in which the renderers were
    // added.
    std::vector<rt::IntermediateRenderer*> visible;
    for (const Case& c : cases) {
        camera->SetCullingMask(c.mask);
        rt::SetSceneHasOcclusionData(c.occlusionData);
        rt::CullIntermediateRenderers(*camera, visible);
        EXPECT_EQ(c.want, visible) << c.mask << " " << c.occlusionData;
    }
    // The last case left the UI bit in the mask and the scene's occlusion data on. Turning off the
    // camera's own switch brings the unculled result back, so the occlusion path needs both the
    // data and the switch.
    camera->SetUseOcclusionCulling(false);
    rt::CullIntermediateRenderers(*camera, visible);
    EXPECT_EQ((std::vector<rt::IntermediateRenderer*>{ahead, behind, uiBehind}), visible);
    rt::GetIntermediateRenderers().Clear();  // while `log` is still there for their destructors
}

// The hook is a plain function with no state of its own, so its log lives at namespace scope. It
// outlasts a test and has to be emptied before use.
std::vector<std::string> s_hookLog;
void hook(rt::Camera& camera) { s_hookLog.push_back(camera.GetGameObject()->GetName()); }

TEST_F(SceneTest, CamerasRenderByDepthAndTheFramesRenderersAreFreedAfter) {
    std::vector<std::string> log;
    const char* names[] = {"second", "first", "third", "off"};
    // "second" and "third" share depth 1 and must keep their order of creation. "off" has the
    // lowest depth, so it would come first if disabled cameras were not skipped.
    const float depths[] = {1.0f, -3.0f, 1.0f, -5.0f};
    for (int i = 0; i < 4; ++i) {
        rt::GameObject* o = rt::GameObject::Create(names[i]);
        rt::Camera* c = o->AddComponent<rt::Camera>();
        c->SetDepth(depths[i]);
        c->SetCullingMask(1u << 3);
        if (i == 3) c->SetEnabled(false);
    }
    add(log, "r", 3, rt::Vector3f(0, 0, 20));
    s_hookLog.clear();
    rt::SetCameraRenderHook(hook);
    rt::RenderCameras();
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), s_hookLog);
    // One renderer is drawn once by each of the three enabled cameras and freed once, after the
    // last. Freeing it after the first camera would leave the others with a dead pointer.
    EXPECT_EQ((std::vector<std::string>{"draw r", "draw r", "draw r", "free r"}), log);
    EXPECT_EQ(0u, rt::GetIntermediateRenderers().Size());
    ASSERT_EQ(3u, rt::GetLastRenderRecord().size());
    EXPECT_EQ(1, rt::GetLastRenderRecord()[0].renderersDrawn);
}

TEST_F(SceneTest, EachCameraStartsFromItsViewportItsClearAndItsMatrices) {
    rt::RecordingGfxDevice device(nullptr);
    rt::SetGfxDevice(&device);
    rt::GameObject* a = rt::GameObject::Create("a");
    rt::Camera* full = a->AddComponent<rt::Camera>();  // skybox: everything cleared
    rt::GameObject* b = rt::GameObject::Create("b");
    rt::Camera* right = b->AddComponent<rt::Camera>();
    right->SetDepth(1);
    right->SetClearFlags(rt::kClearDepthOnly);
    right->SetNormalizedViewportRect(rt::Rectf(0.5f, 0, 0.5f, 1));
    b->GetTransform().SetPosition(rt::Vector3f(0, 0, -4));
    rt::GameObject* c = rt::GameObject::Create("c");
    // This camera still sets its viewport but issues no clear, which is why three cameras give
    // three viewport lines and only two clear lines.
    c->AddComponent<rt::Camera>()->SetClearFlags(rt::kClearNothing);
    c->QueryComponent<rt::Camera>()->SetDepth(2);
    rt::RenderCameras();
    // The device is a local, so it is uninstalled before the test ends. Its recorded calls can
    // still be read through the variable.
    rt::SetGfxDevice(nullptr);
    auto lines = [&device](rt::GfxCallKind kind) {
        std::vector<std::string> out;
        for (const rt::GfxCall& call : device.CallsOf(kind)) out.push_back(call.ToString());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"SetViewport 0,0,1600,900", "SetViewport 800,0,800,900",
                                        "SetViewport 0,0,1600,900"}),
              lines(rt::GfxCallKind::SetViewport));
    EXPECT_EQ((std::vector<std::string>{"Clear flags=7", "Clear flags=6"}), lines(rt::GfxCallKind::Clear));
    // Each camera's own matrices after the reset to the identity.
    const std::vector<rt::GfxCall> views = device.CallsOf(rt::GfxCallKind::SetViewMatrix);
    // Each of the three cameras sets the view matrix twice, first the identity and then its own.
    // Its own matrices are therefore at 1, 3 and 5, in depth order, and index 3 belongs to the
    // second camera.
    ASSERT_EQ(6u, views.size());
    EXPECT_EQ(full->GetWorldToCameraMatrix(), views[1].matrix);
    EXPECT_EQ(right->GetWorldToCameraMatrix(), views[3].matrix);
    EXPECT_EQ(right->GetProjectionMatrix(), device.CallsOf(rt::GfxCallKind::SetProjectionMatrix)[3].matrix);
}

TEST(MemoryPoolTest, FreedElementsAreHandedOutAgainBeforeANewBlock) {
    rt::MemoryPool pool("test", 40, 4096);
    std::vector<void*> first;
    // 300 elements of 40 bytes are 12000 bytes, far more than one block of 4096, so the pool must
    // have grown before the reuse is tested.
    for (int i = 0; i < 300; ++i) first.push_back(pool.Allocate());
    const size_t blocks = pool.GetBlockCount();
    EXPECT_GT(blocks, 1u);
    EXPECT_EQ(300u, pool.GetAllocatedObjectsCount());
    for (void* p : first) {
        // Elements must suit any ordinary type. Where that alignment is 16, 40 is not a multiple
        // of it, so elements cannot simply be packed 40 bytes apart.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t));
        pool.Deallocate(p);
    }
    for (int round = 0; round < 10; ++round) {
        std::vector<void*> again;
        for (int i = 0; i < 300; ++i) again.push_back(pool.Allocate());
        for (void* p : again) pool.Deallocate(p);
    }
    // All elements are free at this point and the count is still the same, so the ten rounds added
    // no block and emptied blocks are kept for later use.
    EXPECT_EQ(blocks, pool.GetBlockCount());
    EXPECT_EQ(0u, pool.GetAllocatedObjectsCount());
    EXPECT_EQ("test", pool.GetName());
}

std::string s_order;
void initA() { s_order += "+a"; }
void cleanA() { s_order += "-a"; }
void initB() { s_order += "+b"; }
void cleanB() { s_order += "-b"; }

TEST(InitializeAndCleanupTest, CleanupsRunNewestFirstAndOnlyForWhatRan) {
    s_order.clear();
    // The first pair is registered and run before the second is known, so the cleanups have to
    // undo entries from two separate runs, with b before a.
    rt::RegisterRuntimeInitializeAndCleanup(initA, cleanA);
    rt::ExecuteRuntimeInitializations();
    rt::RegisterRuntimeInitializeAndCleanup(initB, cleanB);
    rt::ExecuteRuntimeInitializations();
    rt::ExecuteRuntimeCleanups();
    EXPECT_NE(std::string::npos, s_order.find("+a+b-b-a"));
}

}  // namespace
