#pragma once
// Runtime class ids of the scene's classes (the assets keep theirs beside their classes;
// the system's own ids start at 300).

namespace rt {

enum SceneClassID {
    kClassObject = 0,
    kClassGameObject = 1,
    kClassComponent = 2,
    kClassTransform = 4,
    kClassBehaviour = 8,
    kClassCamera = 20,
    kClassMeshRenderer = 23,
    kClassRenderer = 25,
    kClassMeshFilter = 33,
    kClassPhysicsManager = 55,
    kClassCollider = 56,
    kClassAnimator = 95,
    kClassLight = 108,
    kClassPhysicMaterial = 134,
    kClassCapsuleCollider = 136,
    kClassSkinnedMeshRenderer = 137,
    kClassTerrainCollider = 154,
    kClassParticleSystem = 198,
};

}  // namespace rt
