/*
 * Builds the primitive shapes and a unit quad in code and keeps each mesh for reuse. The shape
 * functions add vertices to a Builder, then triangles that name them by index, and Make copies
 * both into a new Mesh with its bounds. Sphere, capsule and cylinder only describe their outline
 * as (radius, height) rings, which Lathe turns about the y axis. Shapes need not care which way
 * round their corners run, since Triangle settles the winding from an outward direction.
 */
#include "platform/runtime/gfx/BuiltinMeshes.h"

#include <cmath>
#include <vector>

#include "platform/runtime/gfx/Mesh.h"

namespace rt {
namespace {

const float kPi = 3.14159265358979f;

struct Builder {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;

    // Triangle stores the returned index in 16 bits, so a Builder can use at most 65536 vertices.
    // The largest shape here, the capsule, has 14 rings of 25, or 350.
    int Vertex(const Vector3f& p, float u, float v) {
        MeshVertex mv;
        mv.position = p;
        mv.color = ColorRGBA32(255, 255, 255, 255);
        mv.uv = Vector2f(u, v);
        vertices.push_back(mv);
        return static_cast<int>(vertices.size()) - 1;
    }
    // One triangle, turned so that its front faces `outward` (see the header: a camera's
    // front faces run counter-clockwise on screen).
    void Triangle(int a, int b, int c, const Vector3f& outward) {
        // In MakeQuad the first three corners give a cross product of (0, 0, 1); against the
        // outward (0, 0, -1) the dot product is -1, so the order stays. A positive one swaps b and
        // c.
        const Vector3f& pa = vertices[a].position;
        const Vector3f n = Cross(vertices[b].position - pa, vertices[c].position - pa);
        if (Dot(n, outward) > 0.0f) std::swap(b, c);
        indices.push_back(static_cast<uint16_t>(a));
        indices.push_back(static_cast<uint16_t>(b));
        indices.push_back(static_cast<uint16_t>(c));
    }
    void Quad(int a, int b, int c, int d, const Vector3f& outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }
    Mesh* Make(const char* name) {
        Mesh* mesh = new Mesh();
        mesh->SetName(name);
        mesh->SetPersistent(true);
        mesh->ResizeVertices(static_cast<int>(vertices.size()), kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0);
        // The bounds start from the first vertex, so the builder must not be empty. The plane ends
        // with lo (-5, 0, -5) and hi (5, 0, 5), giving a centre of 0 and a half size of (5, 0, 5).
        Vector3f lo = vertices[0].position, hi = lo;
        for (size_t i = 0; i < vertices.size(); ++i) {
            mesh->GetVertexData()[i] = vertices[i];
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], vertices[i].position[k]);
                hi[k] = std::fmax(hi[k], vertices[i].position[k]);
            }
        }
        const int count = static_cast<int>(indices.size());
        mesh->SetSubMeshIndexCounts(&count, 1);
        for (size_t i = 0; i < indices.size(); ++i) mesh->GetIndexData()[i] = indices[i];
        mesh->SetBounds(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
        mesh->MarkDirty();
        return mesh;
    }
};

// A surface of revolution about y: rings from bottom to top, each (radius, height); the
// ends are closed by the first and last rings when their radius is 0.
Mesh* Lathe(const char* name, const std::vector<Vector2f>& rings, int segments) {
    Builder b;
    const int ringCount = static_cast<int>(rings.size());
    // Each ring gets segments + 1 vertices: the last lies where the first does but has u = 1
    // instead of 0, so the texture does not run backwards across the last segment. v follows the
    // ring number, not the height, so the cylinder's side spans 1/3 to 2/3.
    for (int r = 0; r < ringCount; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            b.Vertex(Vector3f(rings[r].x * std::cos(a), rings[r].y, rings[r].x * std::sin(a)),
                     static_cast<float>(s) / static_cast<float>(segments),
                     static_cast<float>(r) / static_cast<float>(ringCount - 1));
        }
    // The shapes are convex about the origin: a face looks away from it.
    const auto outward = [&](int i, int j, int k) {
        return (b.vertices[i].position + b.vertices[j].position + b.vertices[k].position) * (1.0f / 3.0f);
    };
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * (segments + 1) + s, c = a + segments + 1;
            // The vertices of a ring of radius 0 coincide, so a triangle with two corners on it
            // has no area and is left out.
            if (rings[r].x > 0.0f) b.Triangle(a, a + 1, c + 1, outward(a, a + 1, c + 1));
            if (rings[r + 1].x > 0.0f) b.Triangle(a, c + 1, c, outward(a, c + 1, c));
        }
    return b.Make(name);
}

Mesh* MakeQuad() {
    Builder b;
    const int v0 = b.Vertex(Vector3f(-0.5f, -0.5f, 0), 0, 0), v1 = b.Vertex(Vector3f(0.5f, -0.5f, 0), 1, 0);
    const int v2 = b.Vertex(Vector3f(0.5f, 0.5f, 0), 1, 1), v3 = b.Vertex(Vector3f(-0.5f, 0.5f, 0), 0, 1);
    b.Quad(v0, v1, v2, v3, Vector3f(0, 0, -1));
    return b.Make("Quad");
}

Mesh* MakePlane() {
    Builder b;
    const int v0 = b.Vertex(Vector3f(-5, 0, -5), 0, 0), v1 = b.Vertex(Vector3f(5, 0, -5), 1, 0);
    const int v2 = b.Vertex(Vector3f(5, 0, 5), 1, 1), v3 = b.Vertex(Vector3f(-5, 0, 5), 0, 1);
    b.Quad(v0, v1, v2, v3, Vector3f(0, 1, 0));
    return b.Make("Plane");
}

Mesh* MakeCube() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            // axis, u and w are three different axes, so p is fully set. Each face has four
            // vertices of its own, 24 in all, and so gets the full 0 to 1 texture range.
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            int corner[4];
            const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, ws[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int i = 0; i < 4; ++i) {
                Vector3f p;
                p[axis] = side;
                p[u] = us[i];
                p[w] = ws[i];
                corner[i] = b.Vertex(p, us[i] + 0.5f, ws[i] + 0.5f);
            }
            Vector3f outward;
            outward[axis] = side;
            b.Quad(corner[0], corner[1], corner[2], corner[3], outward);
        }
    return b.Make("Cube");
}

// Half a sphere of `radius` from the equator at `y0` towards `direction` (+1 up, -1 down).
void Hemisphere(std::vector<Vector2f>& rings, float radius, float y0, float direction, int steps, bool includeEquator) {
    for (int i = includeEquator ? 0 : 1; i <= steps; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps);
        rings.push_back(Vector2f(radius * std::cos(a), y0 + direction * radius * std::sin(a)));
    }
}

Mesh* MakeSphere() {
    std::vector<Vector2f> rings;
    for (int i = 0; i <= 12; ++i) {
        const float a = kPi * (static_cast<float>(i) / 12.0f - 0.5f);
        rings.push_back(Vector2f(0.5f * std::cos(a), 0.5f * std::sin(a)));
    }
    // The cosine at the poles may come out as a tiny non-zero number; Lathe needs exactly 0 to
    // leave out the collapsed triangles.
    rings.front().x = rings.back().x = 0.0f;
    return Lathe("Sphere", rings, 24);
}

Mesh* MakeCapsule() {
    std::vector<Vector2f> lower, rings;
    Hemisphere(lower, 0.5f, -0.5f, -1.0f, 6, true);
    // The lower half was built from equator to pole, but Lathe wants rings from bottom to top.
    // Both equators are kept, at -0.5 and 0.5, and the band between them is the straight side.
    rings.assign(lower.rbegin(), lower.rend());
    Hemisphere(rings, 0.5f, 0.5f, 1.0f, 6, true);
    rings.front().x = rings.back().x = 0.0f;
    return Lathe("Capsule", rings, 24);
}

Mesh* MakeCylinder() {
    const std::vector<Vector2f> rings = {Vector2f(0, -1), Vector2f(0.5f, -1), Vector2f(0.5f, 1), Vector2f(0, 1)};
    return Lathe("Cylinder", rings, 24);
}

}  // namespace

Mesh* GetBuiltinPrimitiveMesh(int primitiveType) {
    static Mesh* meshes[6] = {};
    if (primitiveType < 0 || primitiveType > 5) return nullptr;
    // A reference into the table, so the assignments below store the mesh for later calls.
    Mesh*& mesh = meshes[primitiveType];
    if (!mesh) {
        switch (primitiveType) {
            case 0: mesh = MakeSphere(); break;
            case 1: mesh = MakeCapsule(); break;
            case 2: mesh = MakeCylinder(); break;
            case 3: mesh = MakeCube(); break;
            case 4: mesh = MakePlane(); break;
            default: mesh = MakeQuad(); break;
        }
    }
    return mesh;
}

Mesh* GetFullScreenQuadMesh() {
    // The initialiser runs once, on the first call. Corners go from 0 to 1 here, not from -0.5 to
    // 0.5 as in MakeQuad, so positions equal texture coordinates.
    static Mesh* mesh = [] {
        Builder b;
        const int v0 = b.Vertex(Vector3f(0, 0, 0), 0, 0), v1 = b.Vertex(Vector3f(1, 0, 0), 1, 0);
        const int v2 = b.Vertex(Vector3f(1, 1, 0), 1, 1), v3 = b.Vertex(Vector3f(0, 1, 0), 0, 1);
        b.Quad(v0, v1, v2, v3, Vector3f(0, 0, -1));
        return b.Make("FullScreenQuad");
    }();
    return mesh;
}

}  // namespace rt
