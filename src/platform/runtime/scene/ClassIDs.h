#pragma once
// Runtime class ids of the scene stand-in's classes (the system's own ids start at 300).

namespace rt {

enum SceneClassID {
    kClassGameObject = 1,
    kClassTransform = 2,
    kClassCamera = 3,
};

}  // namespace rt
