/*
 * Prepares a scene as the root node: the constructor centres its anchor without letting that shift
 * its position, and init takes the window's size.
 */
#include "platform/engine2d/nodes/Scene.h"

#include "platform/engine2d/director/Director.h"

namespace e2d {

Scene::Scene() {
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace e2d
