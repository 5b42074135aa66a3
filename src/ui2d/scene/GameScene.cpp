/*
 * Draws the game's frame: visit copies the main runtime camera into the renderer's camera data and
 * matrix stacks, visits the render groups and pops what it pushed. The groups sit in m_groups by
 * id and are made on first use by ensureRenderGroup, which addToRenderGroup goes through as well.
 * The constructor binds the UI groups to m_uiCamera and also stores it as their user data, the
 * mark that visit's cull mask tests.
 */
#include "ui2d/scene/GameScene.h"

#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/Camera.h"
#include "ui2d/scene/UiCamera.h"
#include "ui2d/scene/UiRenderGroup.h"

namespace {
const float kDegToRad = 3.14159265358979f / 180.0f;
const int kUiGroups[] = {100, 101, 110};
}  // namespace

GameScene* GameScene::create() {
    GameScene* scene = new GameScene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

GameScene::GameScene() : m_cullRect(0.0f, 0.0f, 16383.0f, 16383.0f) {
    setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
    m_sceneCamera = new UiCamera();
    m_uiCamera = new UiCamera();
    for (int id : kUiGroups) {
        UiRenderGroup* group = ensureRenderGroup(id);
        group->setCamera(m_uiCamera);
        group->setUserData(m_uiCamera);
    }
    // Not null because kUiGroups lists 100 and 101; dropping either id from that list would make
    // these two lines dereference null.
    m_groups[100]->setScale(1.0f);
    m_groups[101]->setScale(1.0f);
}

GameScene::~GameScene() {
    for (UiRenderGroup*& group : m_groups) {
        if (group) group->release();
        group = nullptr;
    }
    m_sceneCamera->release();
    m_uiCamera->release();
    if (m_luaHandler != 0) {
        if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) engine->removeScriptHandler(m_luaHandler);
    }
}

bool GameScene::init() {
    setContentSize(e2d::Director::getInstance()->getWinSize());
    return true;
}

UiRenderGroup* GameScene::ensureRenderGroup(int id) {
    if (id < 0 || id >= kRenderGroupCount) return nullptr;
    if (m_groups[id]) return m_groups[id];
    UiRenderGroup* group = UiRenderGroup::create(id);
    // The table holds its own reference, so a group taken out of the scene never dangles.
    group->retain();
    m_groups[id] = group;
    // The qualified call goes past this class's own addChild overrides, which log and add nothing;
    // an unqualified call would leave the group out of the scene.
    e2d::Node::addChild(group, id, id);
    return group;
}

UiRenderGroup* GameScene::getRenderGroup(int id) const {
    if (id < 0 || id >= kRenderGroupCount) return nullptr;
    return m_groups[id];
}

void GameScene::addToRenderGroup(e2d::Node* node, int groupId, int z) {
    UiRenderGroup* group = ensureRenderGroup(groupId);
    if (!group || !node) return;
    group->addChild(node, z != 0 ? z : node->getLocalZOrder());
}

void GameScene::addChild(e2d::Node* child) {
    (void)child;
    e2d::log("UiGameScene::addChild is not avaliable, please call UiGameScene::addToRenderGroup");
}

void GameScene::addChild(e2d::Node* child, int localZOrder) {
    (void)child;
    (void)localZOrder;
    e2d::log("UiGameScene::addChild is not avaliable, please call UiGameScene::addToRenderGroup");
}

void GameScene::addChild(e2d::Node* child, int localZOrder, int tag) {
    (void)child;
    (void)localZOrder;
    (void)tag;
    e2d::log("UiGameScene::addChild is not avaliable, please call UiGameScene::addToRenderGroup");
}

rt::Camera* GameScene::getRuntimeCamera() const {
    return dynamic_cast<rt::Camera*>(rt::Object::IDToPointer(m_runtimeCameraID));
}

void GameScene::visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) {
    (void)parentTransform;
    (void)parentFlags;
    e2d::RendererCameraData& data = renderer->cameraData();
    data.deltaTime = rt::GetTimeManager().GetDeltaTime();

    rt::Camera* mainCamera = rt::Camera::FindMain();
    m_runtimeCameraID = mainCamera ? mainCamera->GetInstanceID() : 0;
    if (!mainCamera) {
        const e2d::Mat4 identity;
        renderer->pushProjectionMatrix(identity, -2000);
        renderer->pushViewMatrix(identity, -2000);
    } else {
        rt::Camera& camera = *mainCamera;
        renderer->pushProjectionMatrix(camera.GetProjectionMatrix(), -2000);
        renderer->pushViewMatrix(camera.GetWorldToCameraMatrix(), -2000);

        e2d::Mat4 cameraToWorld = camera.GetCameraToWorldMatrix();
        const rt::Vector3f eye = cameraToWorld.GetPosition();
        // Third column of the column-major matrix, the camera's z axis in world space. The camera
        // looks along its negative z, hence the minus below.
        const rt::Vector3f zColumn(cameraToWorld.m_Data[8], cameraToWorld.m_Data[9], cameraToWorld.m_Data[10]);
        const rt::Vector3f direction = rt::NormalizeSafe(-zColumn, 0.00001f);
        // Clears the translation so that data.rotation turns without moving; the eye has to be
        // read before this.
        cameraToWorld.m_Data[12] = cameraToWorld.m_Data[13] = cameraToWorld.m_Data[14] = 0.0f;
        data.eye = eye;
        data.direction = direction;
        data.rotation = cameraToWorld;
        data.orthographic = camera.GetOrthographic();

        if (!camera.GetOrthographic()) {
            const float fov = camera.GetFov();
            const rt::Rectf viewport = camera.GetScreenViewportRect();
            // World height of one of 720 rows at distance 1: a fov of 60 degrees gives 2 * tan(30)
            // / 720, about 0.0016.
            data.pixelSizeFactor = 2.0f * std::tan(fov * 0.5f * kDegToRad) / 720.0f;
            if (viewport.height > 0.0f) {
                // Widens the vertical angle by the aspect ratio, halves it and takes 10 degrees
                // off: 60 degrees on 1280x720 gives 53.3 - 10 = 43.3, a cosine of about 0.727. A
                // viewport without height would divide by zero, so viewAngleCos then keeps its
                // earlier value.
                const float halfAngle = (fov * viewport.width / viewport.height) * 0.5f - 10.0f;
                data.viewAngleCos = std::cos(halfAngle * kDegToRad);
            }
        } else {
            data.pixelSizeFactor = data.ui2tbx[0];
        }

        if (eye != m_lastEye || direction != m_lastDirection) {
            data.cameraChanged = true;
            m_lastEye = eye;
            m_lastDirection = direction;
        } else {
            data.cameraChanged = false;
        }
    }

    if (!m_children.empty() && m_visible) {
        sortAllChildren();
        static const e2d::Mat4 identity;
        for (e2d::Node* child : m_children) {
            // The first bit wins when both are set: a mask of 3 acts like 1 and skips the UI
            // groups, which carry user data from the constructor.
            if (m_cullMask & kCullWithoutUserData) {
                if (child->getUserData()) continue;
            } else if (m_cullMask & kCullWithUserData) {
                if (!child->getUserData()) continue;
            }
            // Identity and no flags: the scene's own transform does not reach the groups, whose
            // space comes from the pushed matrices.
            child->visit(renderer, identity, 0);
        }
    }

    // The scene camera's changes are taken into its view now, so none is lost once the
    // frame's mark is cleared.
    m_sceneCamera->updateMat();
    m_sceneCamera->clearUpdated();
    renderer->popProjectionMatrix(2000);
    renderer->popViewMatrix(2000);
}
