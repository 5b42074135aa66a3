// The primitives' built-in meshes: their bounds, and every triangle turned so that its front
// faces away from the shape's centre (the winding a camera outside sees as front; the quad's
// is checked on the OpenGL ES device by the rendering pixel tests).
#include <gtest/gtest.h>

#include "platform/runtime/gfx/BuiltinMeshes.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Renderer.h"

namespace {

// Walks the built-in mesh of each primitive type and checks its bounds, index counts and triangle
// winding, then checks that a created primitive object is wired to that same shared mesh and the
// default material. Solid shapes are judged by the direction from the origin to each triangle,
// flat ones by a direction given in the table.
TEST(BuiltinMeshes, PrimitivesHaveTheirSizeAndFaceOutwards) {
    struct Case {
        int type;
        rt::Vector3f extent;
        rt::Vector3f facing;  // for flat shapes: where their front looks
    };
    const Case kCases[] = {
        {rt::kPrimitiveSphere, {0.5f, 0.5f, 0.5f}, {}},  {rt::kPrimitiveCapsule, {0.5f, 1, 0.5f}, {}},
        {rt::kPrimitiveCylinder, {0.5f, 1, 0.5f}, {}},   {rt::kPrimitiveCube, {0.5f, 0.5f, 0.5f}, {}},
        {rt::kPrimitivePlane, {5, 0, 5}, {0, 1, 0}},     {rt::kPrimitiveQuad, {0.5f, 0.5f, 0}, {0, 0, -1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        const rt::Mesh* mesh = rt::GetBuiltinPrimitiveMesh(c.type);
        ASSERT_NE(mesh, nullptr);
        // Pointer equality matters: a second request must hand back the same mesh, not an equal
        // copy.
        EXPECT_EQ(mesh, rt::GetBuiltinPrimitiveMesh(c.type));  // made once
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mesh->GetBounds().center[k], 0.0f, 1e-5f) << k;
            EXPECT_NEAR(mesh->GetBounds().extent[k], c.extent[k], 1e-5f) << k;
        }
        ASSERT_EQ(mesh->GetSubMeshCount(), 1);
        ASSERT_GT(mesh->GetIndexCount(), 0);
        ASSERT_EQ(mesh->GetIndexCount() % 3, 0);
        const uint16_t* idx = mesh->GetIndexData();
        for (int t = 0; t < mesh->GetIndexCount(); t += 3) {
            ASSERT_LT(idx[t + 2], mesh->GetVertexCount());
            const rt::Vector3f a = mesh->GetVertexData()[idx[t]].position, b = mesh->GetVertexData()[idx[t + 1]].position,
                               d = mesh->GetVertexData()[idx[t + 2]].position;
            const rt::Vector3f n = rt::Cross(b - a, d - a);
            // The bounds are centred on the origin, so a triangle's centroid also points outwards.
            // In a flat shape the centroid lies in the surface and would give a dot product of 0,
            // hence the given facing.
            const rt::Vector3f out = c.facing == rt::Vector3f() ? (a + b + d) * (1.0f / 3.0f) : c.facing;
            ASSERT_GT(rt::Magnitude(n), 0.0f) << "degenerate triangle " << t / 3;
            // Front faces have their cross product pointing inwards. For a quad triangle
            // (-0.5,-0.5,0), (0.5,-0.5,0), (-0.5,0.5,0) it is (0,0,1), and its dot with the facing
            // (0,0,-1) is -1, which passes.
            EXPECT_LT(rt::Dot(n, out), 0.0f) << "triangle " << t / 3;
        }
    }
    // Numbers on either side of the known types give null instead of a mesh.
    EXPECT_EQ(rt::GetBuiltinPrimitiveMesh(6), nullptr);
    EXPECT_EQ(rt::GetBuiltinPrimitiveMesh(-1), nullptr);
}

TEST(BuiltinMeshes, APrimitiveObjectDrawsItsMeshWithTheDefaultMaterial) {
    rt::GameObject* cube = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    const rt::Renderer* r = cube->QueryComponent<rt::Renderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMesh(), rt::GetBuiltinPrimitiveMesh(rt::kPrimitiveCube));
    ASSERT_EQ(r->GetMaterialCount(), 1);
    EXPECT_EQ(r->GetMaterial(0), rt::Material::GetDefaultMaterial());
    rt::GameObject::DestroyAll();
}

}  // namespace
