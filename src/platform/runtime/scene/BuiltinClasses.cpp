// The runtime's built-in class list: the classes the stand-in has, with their ids, bases and
// producers. Classes that come with other parts of the system (colliders, the system's own
// behaviours) register themselves with RegisterClass when those parts are installed.
#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/navigation/NavMesh.h"
#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshObstacle.h"
#include "platform/runtime/navigation/OffMeshLink.h"
#include "platform/runtime/scene/Animator.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/ParticleSystem.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

namespace {
// Gives each creatable class a plain function with the one signature the table can store. T must
// derive from Object and have a constructor that takes no arguments; each call returns a new heap
// object.
template <typename T>
Object* produce() {
    return new T();
}
}  // namespace

// Hands the table to the class registry row by row, in the order written. A new built-in class
// needs a row here, with its own id and the id of its direct base.
void RegisterBuiltinClasses() {
    struct Entry {
        int classID;
        int baseClassID;
        const char* name;
        // Null for every abstract class, but also for some concrete ones, such as GameObject,
        // Material and Mesh. A null producer therefore does not mean that the class is abstract;
        // isAbstract carries that separately.
        ObjectProducer producer;
        bool isAbstract;
    };
    // The root has -1 as its base, since 0 is Object's own id. Rows are not strictly base first:
    // MeshRenderer names Renderer as its base one row before Renderer is registered, so a base id
    // can reach RegisterClass before its class does. The table is static and the names are
    // literals, so the name pointers stay valid for the whole run.
    static const Entry kClasses[] = {
        {kClassObject, -1, "Object", nullptr, true},
        {kClassGameObject, kClassObject, "GameObject", nullptr, false},
        {kClassComponent, kClassObject, "Component", nullptr, true},
        {kClassTransform, kClassComponent, "Transform", produce<Transform>, false},
        {kClassBehaviour, kClassComponent, "Behaviour", nullptr, true},
        {kClassCamera, kClassBehaviour, "Camera", produce<Camera>, false},
        {kClassMaterial, kClassObject, "Material", nullptr, false},
        {kClassMeshRenderer, kClassRenderer, "MeshRenderer", produce<MeshRenderer>, false},
        {kClassRenderer, kClassComponent, "Renderer", nullptr, true},
        {kClassSkinnedMeshRenderer, kClassRenderer, "SkinnedMeshRenderer", produce<SkinnedMeshRenderer>, false},
        {kClassLight, kClassBehaviour, "Light", produce<Light>, false},
        {kClassTexture, kClassObject, "Texture", nullptr, true},
        {kClassTexture2D, kClassTexture, "Texture2D", produce<Texture2D>, false},
        {kClassMeshFilter, kClassComponent, "MeshFilter", produce<MeshFilter>, false},
        {kClassShader, kClassObject, "Shader", nullptr, false},
        {kClassMesh, kClassObject, "Mesh", nullptr, false},
        {kClassAnimationClip, kClassObject, "AnimationClip", nullptr, false},
        {kClassRenderTexture, kClassTexture, "RenderTexture", produce<RenderTexture>, false},
        {kClassAnimator, kClassBehaviour, "Animator", produce<Animator>, false},
        {kClassParticleSystem, kClassComponent, "ParticleSystem", produce<ParticleSystem>, false},
        {kClassAnimation, kClassBehaviour, "Animation", produce<Animation>, false},
        {kClassOffMeshLink, kClassBehaviour, "OffMeshLink", produce<OffMeshLink>, false},
        {kClassNavMesh, kClassObject, "NavMesh", nullptr, false},
        {kClassNavMeshAgent, kClassBehaviour, "NavMeshAgent", produce<NavMeshAgent>, false},
        {kClassNavMeshObstacle, kClassBehaviour, "NavMeshObstacle", produce<NavMeshObstacle>, false},
    };
    // Base links travel as ids, not pointers, which is what lets a row name a class that comes
    // later in the table.
    for (const Entry& e : kClasses) RegisterClass(e.classID, e.baseClassID, e.name, e.producer, e.isAbstract);
}

}  // namespace rt
