#pragma once
// Renderers of the scene: the base all of them share, and the mesh renderer that draws its
// object's mesh filter. What they draw with (materials, bounds, property blocks) grows with
// the rendering bindings.
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class Renderer : public Component {
public:
    explicit Renderer(int classID) : Component(classID) {}

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    void CopyPropertiesFrom(const Component& source) override {
        if (const Renderer* r = dynamic_cast<const Renderer*>(&source)) m_Enabled = r->m_Enabled;
    }

private:
    bool m_Enabled = true;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(kClassMeshRenderer) {}
};

}  // namespace rt
