#pragma once
// An answer of the tests' own for posed skeletons and skinned meshes, computed in double from
// the writer's descriptions (MeshFileWriter) and the rules of the formats, sharing no code with
// the system: keys found by a linear search, states' times wrapped or held, the blend of the
// enabled clips, bone matrices from rotation, scale and binding pose, and the weighted sum of
// the bone matrices per vertex.
#include <string>
#include <vector>

#include "support/MeshFileWriter.h"

namespace skinoracle {

struct V3 {
    double x = 0, y = 0, z = 0;
};
struct Q {
    double x = 0, y = 0, z = 0, w = 1;
};
struct BonePose {
    V3 position;
    Q rotation;
    V3 scale{1, 1, 1};
    bool exists = false;
};
// Column-major 4x4, as the system's matrices.
struct M4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct State {
    std::string clip;
    double weight = 1;
    bool loop = true;
};

// The clip time a state takes for a time t: wrapped into [0, length) when looping, else held
// to [0, length].
double stateTime(double t, double length, bool loop);

// The bones (by handle) after the enabled states, in order, posed the instance at time t; the
// rest are at their file pose.
std::vector<BonePose> pose(const meshfile::Skeleton& skeleton, const std::vector<State>& states, double t);
std::vector<M4> boneMatrices(const meshfile::Skeleton& skeleton, const std::vector<BonePose>& poses);

// The joined vertices' positions of a mesh of drawable submeshes (24-byte vertices) and their
// weight slots.
struct JoinedVertex {
    V3 position;
    std::vector<std::pair<unsigned, double>> slots;
};
std::vector<JoinedVertex> joinedVertices(const meshfile::Mesh& mesh);

// Vertices without weights keep their positions.
std::vector<V3> skin(const std::vector<JoinedVertex>& vertices, const std::vector<M4>& matrices);

}  // namespace skinoracle
