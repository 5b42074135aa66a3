/*
 * Links the 2D layer to the scene's "Main Camera": it converts between their coordinates, sets the
 * background and starts looped animations. The camera is searched for by name on each call and
 * never kept, so a camera replaced by a scene change is picked up by itself. When an object or
 * component is missing, the functions return null or zero or do nothing.
 */
#include "ui2d/renderer/MainCameraBridge.h"

#include "base/FileNameHash.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationState.h"
#include "platform/runtime/files/AssetLoading.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "storage/runtime/ResourceNameIndex.h"

namespace {

// Gives null alike for a null object, one without a renderer and a renderer without materials, so
// callers need a single test.
rt::Material* firstMaterial(rt::GameObject* gameObject) {
    rt::Renderer* renderer = gameObject ? gameObject->QueryComponent<rt::Renderer>() : nullptr;
    return renderer && renderer->GetMaterialCount() > 0 ? renderer->GetMaterial(0) : nullptr;
}

// Red is in the highest byte and alpha in the lowest: 0xFF8000FF gives red 1, green 128 / 255
// (about 0.5), blue 0 and alpha 1.
rt::ColorRGBAf unpackRGBA(uint32_t rgba) {
    auto byte = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFFu) / 255.0f; };
    return rt::ColorRGBAf(byte(24), byte(16), byte(8), byte(0));
}

}  // namespace

rt::Camera* FindMainCameraByName() {
    rt::GameObject* object = rt::GameObject::Find("Main Camera");
    return object ? object->QueryComponent<rt::Camera>() : nullptr;
}

int FindMaterial(rt::GameObject* gameObject) {
    rt::Material* material = firstMaterial(gameObject);
    return material ? material->GetInstanceID() : 0;
}

// Gives the world size of one 2D unit and the camera's world position. All three are 0 when there
// is no camera or no visible height, and each output pointer may be null.
void ui2tbxCoord(float* scale, float* x, float* y) {
    float s = 0.0f, cx = 0.0f, cy = 0.0f;
    rt::Camera* camera = FindMainCameraByName();
    e2d::Director* director = e2d::Director::getInstance();
    const float visibleHeight = director ? director->getVisibleSize().height : 0.0f;
    if (camera && visibleHeight > 0.0f) {
        // The orthographic size is half the view's height, hence the 2. A size of 5 with a visible
        // height of 640 gives 10 / 640 = 0.015625.
        s = 2.0f * camera->GetOrthographicSize() / visibleHeight;
        const rt::Vector3f p = camera->GetGameObject()->GetTransform().GetPosition();
        cx = p.x;
        cy = p.y;
    }
    if (scale) *scale = s;
    if (x) *x = cx;
    if (y) *y = cy;
}

void _SetBackgroundColor(uint32_t rgba) {
    if (rt::Camera* camera = FindMainCameraByName()) camera->SetBackgroundColor(unpackRGBA(rgba));
}

// The name, the object and the camera are all checked before anything in the scene is changed, so
// a null result leaves the parent and background colour as they were.
rt::GameObject* _SetBackgroundObject(const char* name, float x, float y, uint32_t rgba) {
    if (!name || !name[0]) return nullptr;
    const rt::ResourceManager::Entry* entry = findResourceByHash(rt::GetResourceManager(), hashFileName(name));
    rt::Object* object = entry ? rt::LoadAssetOfRef(entry->object) : nullptr;
    auto* gameObject = dynamic_cast<rt::GameObject*>(object);
    if (!gameObject) return nullptr;
    rt::Camera* camera = FindMainCameraByName();
    if (!camera) {
        e2d::log("_SetBackgroundObject: no Main Camera to put %s under", name);
        return nullptr;
    }
    rt::Transform& transform = gameObject->GetTransform();
    transform.SetParent(&camera->GetGameObject()->GetTransform());
    // Set after the parent, so x and y are offsets from the camera and the object moves along with
    // it.
    transform.SetLocalPosition(rt::Vector3f(x, y, 0.0f));
    camera->SetBackgroundColor(unpackRGBA(rgba));
    if (rt::Material* material = firstMaterial(gameObject)) material->SetCustomRenderQueue(2100);
    return gameObject;
}

void _playAnimation(rt::GameObject* gameObject, const char* clipName) {
    if (!gameObject || !clipName) return;
    rt::Animation* animation = gameObject->QueryComponent<rt::Animation>();
    if (!animation) return;
    rt::LegacyAnimation& legacy = animation->GetLegacyAnimation();
    // The wrap mode is set before Play so that the clip loops from its first run. With no state of
    // that name this is skipped, but Play is still called.
    if (rt::AnimationState* state = legacy.GetState(clipName)) state->SetWrapMode(rt::kWrapLoop);
    legacy.Play(clipName);
}
