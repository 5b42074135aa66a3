#pragma once
// The 2D scene the game runs in. Each frame it hands the 3D main camera to the renderer (its
// matrices for the scene's own space, and its eye, direction and scale factors for nodes
// that face it), then draws its render groups. Content goes into numbered groups (0-127),
// never straight into the scene; groups 100, 101 and 110 exist from the start and draw
// through the scene's UI camera.
#include "platform/engine2d/nodes/Scene.h"
#include "platform/runtime/math/Vector.h"
#include "ui2d/scene/UiCamera.h"

namespace rt {
class Camera;
}

class UiRenderGroup;

class GameScene : public e2d::Scene {
public:
    static constexpr int kRenderGroupCount = 128;
    // Cull mask bits: 1 draws only groups without user data, 2 only groups with user data.
    static constexpr unsigned kCullWithoutUserData = 1u;
    static constexpr unsigned kCullWithUserData = 2u;

    static GameScene* create();
    bool init() override;

    UiCamera* getCamera() override { return m_sceneCamera; }
    virtual UiCamera* getUICamera() { return m_uiCamera; }

    // Ids 0-127: the group, made and added to the scene (z order and tag = id) when missing.
    UiRenderGroup* ensureRenderGroup(int id);
    UiRenderGroup* getRenderGroup(int id) const;
    // Adds to the group at z (or at the node's own local z when z is 0); nothing without a group.
    void addToRenderGroup(e2d::Node* node, int groupId, int z);

    // Content goes through addToRenderGroup: these add nothing and log.
    void addChild(e2d::Node* child) override;
    void addChild(e2d::Node* child, int localZOrder) override;
    void addChild(e2d::Node* child, int localZOrder, int tag) override;

    void setfull3d(bool full3d) { m_full3d = full3d; }
    bool isFull3d() const { return m_full3d; }
    void setCullMask(unsigned mask) { m_cullMask = mask; }
    unsigned getCullMask() const { return m_cullMask; }
    const e2d::Rect& getCullRect() const { return m_cullRect; }
    // A Lua function handle the scene releases when it goes (0: none).
    void setScriptHandler(int handler) { m_luaHandler = handler; }
    int getScriptHandler() const { return m_luaHandler; }
    // The runtime camera of the last visit (null when there was no main camera, or it has been
    // destroyed since).
    rt::Camera* getRuntimeCamera() const;

    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    GameScene();
    ~GameScene() override;

private:
    UiCamera* m_sceneCamera;
    UiCamera* m_uiCamera;
    int m_runtimeCameraID = 0;  // by instance id: scripts may destroy it between visits
    bool m_full3d = false;
    rt::Vector3f m_lastEye;
    rt::Vector3f m_lastDirection;
    e2d::Rect m_cullRect;
    int m_luaHandler = 0;
    UiRenderGroup* m_groups[kRenderGroupCount] = {};
    unsigned m_cullMask = 0;
};
