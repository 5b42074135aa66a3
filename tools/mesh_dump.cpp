// mesh_dump: prints what the system reads from the 3D entities' binary files.
//
//   mesh_dump mesh <file> [--name NAME]
//       the mesh after loading: declaration, vertices, indices, bone weights, skeleton name
//   mesh_dump skeleton <file>
//       the skeleton: bones, clips, tracks and keys
//   mesh_dump skin <mesh file> [--name NAME] [--skeleton FILE] [--state CLIP[:WEIGHT[:once]]]...
//            --time T [--time T]...
//       the mesh's skinned positions at each clip time, the given clips enabled in that order
//       (looping unless ":once"), each at that time
//
// The mesh's resource name is its path (or NAME): its skeleton is looked for beside it, as the
// entities do. Numbers are printed with 9 significant digits. Exit code 0 done, 1 a file that
// cannot be read, 2 wrong usage. What the readers log goes to standard error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeleton.h"

namespace {

const char* const kUsage =
    "usage: mesh_dump mesh <file> [--name NAME]\n"
    "       mesh_dump skeleton <file>\n"
    "       mesh_dump skin <mesh file> [--name NAME] [--skeleton FILE] [--state CLIP[:WEIGHT[:once]]]... "
    "--time T [--time T]...\n";

// Hands back the exit code for wrong usage, so main can print the text and leave with a single
// return statement.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Gives false when the file cannot be opened or a read fails. An empty file counts as read and
// leaves *bytes empty; what that means is left to the code that gets the bytes.
bool readFile(const std::string& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The stream iterators stop in the same way at the end of the file and at a read error, so the
    // bad bit is what tells a short read from a whole one.
    return !in.bad();
}

// Puts a space before each number and none after the last, so a caller prints its label first and
// adds the line break itself.
void printFloats(const float* f, int n) {
    for (int i = 0; i < n; ++i) std::printf(" %.9g", f[i]);
}

void printVec3(const char* label, const e2d::Vec3& v) { std::printf(" %s %.9g %.9g %.9g", label, v.x, v.y, v.z); }
void printQuat(const char* label, const e2d::Quaternion& q) {
    std::printf(" %s %.9g %.9g %.9g %.9g", label, q.x, q.y, q.z, q.w);
}

// One element of a vertex: floats for the float types, bytes for a colour, hex otherwise.
void printElement(const VertexElement& e, const unsigned char* vertex, unsigned vertexSize) {
    const unsigned size = VertexElementTypeSize(e.type);
    // An element that reaches past the vertex prints as "?" instead of reading bytes of the next
    // vertex or beyond the buffer. With a vertex size of 24, an offset of 20 and a size of 12 give
    // 32, so nothing is read.
    if (e.offset + size > vertexSize) {
        std::printf(" ?");
        return;
    }
    const unsigned char* p = vertex + e.offset;
    // Types 0 to 3 are the float types. The array holds four floats, so this branch relies on
    // their size being at most 16 bytes; a size of 12 prints 3 numbers. The copy is needed because
    // p may not be aligned for a float.
    if (e.type <= 3) {
        float f[4];
        std::memcpy(f, p, size);
        printFloats(f, static_cast<int>(size / 4));
    } else if (e.semantic == kSemanticColour && size == 4) {
        // The four bytes are shown in memory order; no channel is moved to another place.
        std::printf(" %u %u %u %u", p[0], p[1], p[2], p[3]);
    } else {
        std::printf(" ");
        for (unsigned i = 0; i < size; ++i) std::printf("%02x", p[i]);
    }
}

// The result tells whether the file could be read, not whether its bytes made a usable mesh. The
// bytes must be handed over before Present is called; loadSkeleton follows the same two steps.
bool loadMesh(UiMesh& mesh, const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, &bytes)) {
        std::fprintf(stderr, "mesh_dump: cannot read %s\n", path.c_str());
        return false;
    }
    mesh.SetAsEmbeded(bytes.data(), bytes.size());
    mesh.Present();
    return true;
}

bool loadSkeleton(UiSkeleton& skeleton, const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, &bytes)) {
        std::fprintf(stderr, "mesh_dump: cannot read %s\n", path.c_str());
        return false;
    }
    skeleton.SetAsEmbeded(bytes.data(), bytes.size());
    skeleton.Present();
    return true;
}

void dumpMesh(const UiMesh& mesh) {
    const unsigned vertexSize = mesh.GetVertexSize();
    std::printf("mesh %s\n", mesh.GetName());
    std::printf("vertices %u vertex-size %u indices %u index-size %u colour %s\n", mesh.GetVertexCount(), vertexSize,
                mesh.GetIndexCount(), static_cast<unsigned>(mesh.GetIndexSize()), mesh.HasColour() ? "yes" : "no");
    const std::vector<VertexElement>& elements = mesh.GetVertexElements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const VertexElement& e = elements[i];
        std::printf("element %zu: source %u type %u semantic %u offset %u index %u\n", i,
                    static_cast<unsigned>(e.source), static_cast<unsigned>(e.type),
                    static_cast<unsigned>(e.semantic), static_cast<unsigned>(e.offset),
                    static_cast<unsigned>(e.index));
    }
    const unsigned char* data = mesh.GetVertexData();
    // A mesh without vertex data or with a vertex size of 0 gets no vertex lines, while the index
    // list and the weights below are still printed.
    if (data && vertexSize != 0) {
        for (unsigned v = 0; v < mesh.GetVertexCount(); ++v) {
            // The cast makes the product a size_t, so a large mesh does not wrap at 32 bits.
            // Vertex 3 of a mesh with 32-byte vertices starts at byte 96.
            const unsigned char* vertex = data + static_cast<std::size_t>(v) * vertexSize;
            std::printf("vertex %u:", v);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (i) std::printf(" |");
                printElement(elements[i], vertex, vertexSize);
            }
            std::printf("\n");
        }
    }
    std::printf("index-list:");
    // The data pointer is tested in the loop condition, so a mesh that has a count but no data
    // prints an empty list.
    for (unsigned i = 0; i < mesh.GetIndexCount() && mesh.GetIndexData(); ++i)
        std::printf(" %u", static_cast<unsigned>(mesh.GetIndexData()[i]));
    std::printf("\n");
    const std::vector<VertexWeights>& weights = mesh.GetBoneAssignments();
    for (std::size_t v = 0; v < weights.size(); ++v) {
        std::printf("weights %zu:", v);
        // Stops at the first slot whose weight is not above kFreeWeight, so used slots must come
        // before free ones. Weights 0.75, 0.25, free, free print two pairs, and a vertex bound to
        // no bone prints only its label.
        for (int s = 0; s < 4 && weights[v].weight[s] > UiMesh::kFreeWeight; ++s)
            std::printf(" %u %.9g", weights[v].boneIndex[s], weights[v].weight[s]);
        std::printf("\n");
    }
    std::printf("skeleton %s\n", mesh.HasSkeleton() ? mesh.GetSkeletonName() : "-");
}

void dumpSkeleton(UiSkeleton& skeleton, const std::string& path) {
    std::printf("skeleton %s\n", path.c_str());
    std::printf("bones %u\n", static_cast<unsigned>(skeleton.getNumBones()));
    for (uint16_t h = 0; h < skeleton.getNumBones(); ++h) {
        const UiBone* bone = skeleton.getBone(h);
        // A handle below the bone count may have no bone. It still gets a line, so the printed
        // numbers stay equal to the handles that the tracks refer to.
        if (!bone) {
            std::printf("bone %u: none\n", static_cast<unsigned>(h));
            continue;
        }
        std::printf("bone %u:", static_cast<unsigned>(h));
        printVec3("position", bone->mPosition);
        printQuat("orientation", bone->mOrientation);
        printVec3("scale", bone->mScale);
        std::printf("\n");
    }
    std::printf("clips %u\n", static_cast<unsigned>(skeleton.getNumAnimations()));
    for (uint16_t i = 0; i < skeleton.getNumAnimations(); ++i) {
        const UiKAnimation* clip = skeleton.getAnimation(i);
        std::printf("clip %s length %.9g tracks %u\n", clip->getName().c_str(), clip->getLength(),
                    static_cast<unsigned>(clip->getNumNodeTracks()));
        for (const auto& entry : clip->_getNodeTrackList()) {
            const NodeAnimationTrack* track = entry.second;
            // A track is keyed by a bone handle. One whose handle has no bone in this skeleton is
            // marked but still printed with its keys, so the mismatch shows in the dump.
            std::printf("track %u keys %zu%s\n", static_cast<unsigned>(entry.first), track->getNumKeyFrames(),
                        skeleton.getBone(entry.first) ? "" : " (no such bone)");
            for (std::size_t k = 0; k < track->getNumKeyFrames(); ++k) {
                const UiTransformKeyFrame* kf = track->getNodeKeyFrame(k);
                std::printf("key %zu: time %.9g", k, kf->getTime());
                printQuat("rotation", kf->mRotate);
                printVec3("translation", kf->mTranslate);
                printVec3("scale", kf->mScale);
                std::printf("\n");
            }
        }
    }
}

// The defaults are what a bare "--state CLIP" means: full weight and looping.
struct StateArg {
    std::string clip;
    float weight = 1.0f;
    bool loop = true;
};

bool parseFloat(const char* text, float* out) {
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    // The whole text has to be a number: an empty text leaves end at the start, and "1.5x" leaves
    // it at the "x". On failure *out keeps its old value, which is how StateArg keeps its default
    // weight.
    if (end == text || *end != '\0') return false;
    *out = v;
    return true;
}

// Splits CLIP[:WEIGHT[:once]] at the first two colons. In "walk:0.5:once" they are at 4 and 8, so
// the clip is "walk", the weight is the 3 characters from 5, and the rest must be exactly "once".
// The first colon ends the clip, so a clip name holding a colon cannot be given, and "walk::once"
// fails on its empty weight.
bool parseState(const std::string& text, StateArg* out) {
    std::size_t a = text.find(':');
    out->clip = text.substr(0, a);
    if (out->clip.empty()) return false;
    if (a == std::string::npos) return true;
    std::size_t b = text.find(':', a + 1);
    const std::string weight = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (!parseFloat(weight.c_str(), &out->weight)) return false;
    if (b == std::string::npos) return true;
    if (text.substr(b + 1) != "once") return false;
    out->loop = false;
    return true;
}

// Sets up the states once and then poses the same instance anew for each time, in the order the
// times were given. It returns 1 when the skeleton file cannot be read, else 0, even when a clip
// was unknown or a time could not be skinned.
int skin(UiMesh& mesh, const std::string& skeletonPath, const std::vector<StateArg>& states,
         const std::vector<float>& times) {
    UiSkeleton skeleton(skeletonPath.c_str(), nullptr);
    if (!loadSkeleton(skeleton, skeletonPath)) return 1;
    std::printf("mesh %s skeleton %s\n", mesh.GetName(), skeletonPath.c_str());
    // As an entity does: one state per clip, the asked ones enabled in order.
    UiAnimationStateSet set;
    skeleton._initAnimationState(&set);
    for (const StateArg& s : states) {
        UiAnimationState* state = set.getAnimationState(s.clip);
        // An unknown clip is reported and passed over; the other clips are still applied.
        if (!state) {
            std::fprintf(stderr, "mesh_dump: the skeleton has no clip %s\n", s.clip.c_str());
            continue;
        }
        state->setEnabled(true);
        state->setLoop(s.loop);
        state->setWeight(s.weight);
    }
    // The instance is given pointers to the skeleton and the mesh. Both outlive it: the mesh
    // belongs to main, and the skeleton is declared earlier in this function and so is destroyed
    // later.
    SkeletonInstance instance(&skeleton, &mesh);
    // _getBoneMatrices gets a bare pointer without a size, so the buffer has to be sized from the
    // instance's own bone count.
    std::vector<e2d::Mat4> matrices(instance.getNumBones());
    const unsigned vertexSize = mesh.GetVertexSize();
    for (float t : times) {
        // The order matters: the states get their time first, then the instance takes the states,
        // then the matrices are read, and only then are the vertices skinned with them. All
        // enabled clips share the one time t.
        for (UiAnimationState* state : set.getEnabledAnimationStates()) state->setTimePosition(t);
        instance.setAnimationState(set);
        instance._getBoneMatrices(matrices.data());
        const bool ok = mesh.AnimateVertices(matrices.data(), static_cast<unsigned>(matrices.size()),
                                             instance.GetAnimatedVertexData(), instance.GetAnimatedVertexDataSize());
        std::printf("time %.9g%s\n", t, ok ? "" : " (not skinned)");
        for (const UiAnimationState* state : set.getEnabledAnimationStates())
            std::printf("state %s time %.9g weight %.9g\n", state->getAnimationName().c_str(),
                        state->getTimePosition(), state->getWeight());
        const unsigned char* data = instance.GetAnimatedVertexData();
        // Takes the position to be three floats at the start of the vertex, whatever the
        // declaration says, hence the least size of 12 bytes. These lines are printed also after
        // "(not skinned)", from what the instance's buffer holds then.
        for (unsigned v = 0; data && vertexSize >= 12 && v < mesh.GetVertexCount(); ++v) {
            float p[3];
            std::memcpy(p, data + static_cast<std::size_t>(v) * vertexSize, sizeof(p));
            std::printf("skinned %u:", v);
            printFloats(p, 3);
            std::printf("\n");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The three commands all need a file, so fewer than two arguments is wrong usage whatever the
    // command.
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const std::string file = argv[2];
    std::string name = file, skeletonFile;
    std::vector<StateArg> states;
    std::vector<float> times;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        // The options here all take a value, so an option that comes last on the line is wrong
        // usage. The value is taken as it is, even when it begins with dashes.
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (option == "--name" && command != "skeleton") {
            name = value;
        } else if (option == "--skeleton" && command == "skin") {
            skeletonFile = value;
        } else if (option == "--state" && command == "skin") {
            StateArg s;
            if (!parseState(value, &s)) return usage();
            states.push_back(s);
        } else if (option == "--time" && command == "skin") {
            float t = 0;
            if (!parseFloat(value, &t)) return usage();
            times.push_back(t);
        } else {
            return usage();
        }
    }
    if (command == "mesh") {
        // The name and the file are kept apart: --name changes what the mesh is called while its
        // bytes still come from the file.
        UiMesh mesh(name.c_str(), nullptr);
        if (!loadMesh(mesh, file)) return 1;
        dumpMesh(mesh);
        return 0;
    }
    if (command == "skeleton") {
        UiSkeleton skeleton(file.c_str(), nullptr);
        if (!loadSkeleton(skeleton, file)) return 1;
        dumpSkeleton(skeleton, file);
        return 0;
    }
    if (command == "skin") {
        // Checked before any file is opened, so a missing --time gives exit code 2 even when the
        // mesh could not be read.
        if (times.empty()) return usage();
        UiMesh mesh(name.c_str(), nullptr);
        if (!loadMesh(mesh, file)) return 1;
        // A skeleton given with --skeleton wins over the one the mesh links. Without the option,
        // the name the mesh gives is opened as a path just as it stands.
        if (skeletonFile.empty()) {
            if (!mesh.HasSkeleton()) {
                std::fprintf(stderr, "mesh_dump: %s links no skeleton (give --skeleton)\n", name.c_str());
                return 1;
            }
            skeletonFile = mesh.GetSkeletonName();
        }
        return skin(mesh, skeletonFile, states, times);
    }
    return usage();
}
