#pragma once
// What scripts do to objects of any kind: clone them, destroy them now or later, keep them
// across level loads. Main thread only.
//
// Cloning a game object copies its whole hierarchy: every object with its name, layer, tag,
// flags and components (each with its settings); the copy of the object itself is named
// "<name>(Clone)" and is a root placed where the original is in the world. Cloning a
// component clones its game object and gives the copy's component at the same place in its
// list. An asset clones only when its class can copy itself.
//
// Destruction. A game object goes with its children; a component leaves its object (the
// Transform never: destroy the object instead); an asset is destroyed only when the caller
// allows assets, and never one the runtime itself keeps. Delayed destruction takes place at
// the end of the frame in which the delay has passed (a delay of 0: the end of this frame);
// an object destroyed before then is simply gone.
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

class Object;

// Null when the object cannot be cloned.
Object* CloneObject(Object& original);
// The same, with the copy's root placed at a world position and rotation.
Object* CloneObject(Object& original, const Vector3f& position, const Quaternionf& rotation);

// Refusals are logged.
void DestroyObjectHighLevel(Object* object, bool allowDestroyingAssets = false);
class Component;
// A component on no game object: its destroy notice, its clean-up, then it is deleted.
void DestroyDetachedComponent(Component* component);
// Destroys the object at the end of the frame `seconds` from now (a negative or NaN delay
// counts as 0).
void DestroyObjectDelayed(Object* object, float seconds = 0.0f);
// The end of the frame: destroys the objects whose delay has passed.
void ProcessDelayedDestruction();
// Forgets every pending destruction (tests).
void ClearDelayedDestruction();

// The object's game object (for a component, its own) is kept by level unloads. Level
// unloads look at root objects only: a marked child goes with its root. Assets need no
// marking.
void DontDestroyOnLoad(Object* object);

}  // namespace rt
