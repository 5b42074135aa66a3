#pragma once
// The runtime's built-in meshes, made on first use and never freed: the meshes of the
// primitive objects, and the unit quad full-screen blits draw. Front faces are those a camera
// looking at them from outside sees (a quad faces -z, a camera's default view).
// Main thread only.

namespace rt {

class Mesh;

// The mesh of a primitive type (GameObject's PrimitiveType): a sphere of radius 0.5, a
// capsule and a cylinder 2 high and 1 wide along y, a unit cube, a 10 x 10 plane in xz
// facing +y and a unit quad in xy facing -z, all centred on the origin with texture
// coordinates from (0, 0) at the bottom left. Null for another type.
Mesh* GetBuiltinPrimitiveMesh(int primitiveType);
// (0, 0, 0) to (1, 1, 0) with texture coordinates equal to x and y.
Mesh* GetFullScreenQuadMesh();

}  // namespace rt
