#pragma once
// The 2D layer's bridges to the 3D scene's "Main Camera": a material lookup the 2D side uses,
// and functions the library exports for native callers outside it (nothing inside calls them).
#include <cstdint>

namespace rt {
class Camera;
class GameObject;
}  // namespace rt

// The camera of the scene's object named "Main Camera" (by name, not by tag); null without.
rt::Camera* FindMainCameraByName();

// The instance id of the first material of the first renderer found on the object; 0 for a
// null object, an object without renderer or a renderer without material.
int FindMaterial(rt::GameObject* gameObject);

#define ZV_EXPORT_C extern "C" __attribute__((visibility("default")))

// Factors for placing 2D positions in front of the "Main Camera": *scale is the world units
// of one 2D point (twice the camera's orthographic size over the 2D director's visible height),
// *x and *y the camera's world position, which the 2D centre lands on:
// world = (x + (px - visibleWidth / 2) * scale, y + (py - visibleHeight / 2) * scale).
// Without the camera or a visible height all three are 0. Null outputs are skipped.
ZV_EXPORT_C void ui2tbxCoord(float* scale, float* x, float* y);

// The "Main Camera"'s background colour from 0xRRGGBBAA, each byte / 255. Nothing without it.
ZV_EXPORT_C void _SetBackgroundColor(uint32_t rgba);

// Takes the object of that name from the runtime's resources; when it is a game object it goes
// under the "Main Camera" at local (x, y, 0), the camera's background becomes rgba (as above) and
// the object's first material draws in render queue 2100. The object, or null when the name
// names no game object or there is no "Main Camera" (logged).
ZV_EXPORT_C rt::GameObject* _SetBackgroundObject(const char* name, float x, float y, uint32_t rgba);

// Plays the clip of that name on the object's animation, looping when the state exists.
// Nothing for a null object or name, or an object without animation.
ZV_EXPORT_C void _playAnimation(rt::GameObject* gameObject, const char* clipName);
