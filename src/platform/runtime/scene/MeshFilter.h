#pragma once
// The mesh a game object shows (its renderer draws it). The mesh is shared, never owned.
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class Mesh;

class MeshFilter : public Component {
public:
    MeshFilter() : Component(kClassMeshFilter) {}

    Mesh* GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(Mesh* mesh) { m_Mesh = mesh; }

    void CopyPropertiesFrom(const Component& source) override {
        if (const MeshFilter* f = dynamic_cast<const MeshFilter*>(&source)) m_Mesh = f->m_Mesh;
    }

private:
    Mesh* m_Mesh = nullptr;
};

}  // namespace rt
