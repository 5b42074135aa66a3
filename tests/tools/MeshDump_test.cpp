// The mesh_dump tool prints what the system read from mesh and skeleton files written by the
// tests' writer, and the skinned positions of a mesh with its skeleton at several clip times:
// all of it checked against the tests' own answer (SkinningOracle) within 1e-5.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/MeshFileWriter.h"
#include "support/ShellCommand.h"
#include "support/SkinningOracle.h"
#include "support/TestFiles.h"

namespace {

// The fixture writes a sample mesh and skeleton side by side into a temporary directory, and the
// tests run mesh_dump on them. linesAfter picks the printed lines by their leading words, numbers
// pulls the values out, and expectNumbers compares them with the sample or with the oracle's own
// skinning. Lines are matched by position, so the order in which the tool prints is checked along
// with the values.
const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/mesh_dump";

// The lines of the output that begin with `prefix`, each with what follows it.
std::vector<std::string> linesAfter(const std::string& out, const std::string& prefix) {
    // A line equal to the whole prefix gives an empty string, so the tests can count an exact line
    // by passing all of it. The space at the end of a prefix such as "bone " keeps "bones 3" out.
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line.substr(prefix.size()));
    return found;
}

// The numbers of a text, skipping words and "|" between them.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (!word.empty() && word.back() == ':') word.pop_back();  // "vertex 3:"
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // The whole word must be a number: parsing has to start and also reach the end of the
        // word, so a word that merely begins with digits is skipped.
        if (end != word.c_str() && *end == '\0') out.push_back(v);
    }
    return out;
}

// The ASSERT leaves only this helper, not the calling test. It is needed before the loop, which
// indexes both lists by the same i.
void expectNumbers(const std::vector<double>& want, const std::string& line, const std::string& what) {
    const std::vector<double> got = numbers(line);
    ASSERT_EQ(want.size(), got.size()) << what << ": " << line;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(want[i], got[i], 1e-5) << what << " #" << i << ": " << line;
}

class MeshDump : public ::testing::Test {
protected:
    // The two files must share a directory, because the mesh's link to its skeleton is followed
    // from where the mesh is.
    void SetUp() override {
        meshPath = tmp / "d1/d2/m";
        skeletonPath = tmp / "d1/d2/s";
        ASSERT_TRUE(testfiles::writeFileBytes(meshPath, meshfile::writeMesh(mesh)));
        ASSERT_TRUE(testfiles::writeFileBytes(skeletonPath, meshfile::writeSkeleton(skeleton)));
    }
    // Error messages are merged into the returned text, so tests can look for them as well. A
    // wrong exit code is recorded without stopping, and the output comes back either way.
    std::string run(const std::string& args, int expectCode = 0) {
        std::string out;
        EXPECT_EQ(expectCode, zvtest::runShell(kTool + " " + args + " 2>&1", &out)) << args << "\n" << out;
        return out;
    }

    testfiles::TempDir tmp{"zv_mesh_dump"};
    meshfile::Mesh mesh = meshfile::sampleMesh();
    meshfile::Skeleton skeleton = meshfile::sampleSkeleton();
    std::string meshPath, skeletonPath;
};

TEST_F(MeshDump, TheMeshAsLoaded) {
    const std::string out = run("mesh " + meshPath);
    EXPECT_EQ(1u, linesAfter(out, "vertices 7 vertex-size 24 indices 9 index-size 2 colour yes").size()) << out;
    const std::vector<std::string> elements = linesAfter(out, "element ");
    ASSERT_EQ(3u, elements.size()) << out;
    EXPECT_EQ("0: source 0 type 2 semantic 1 offset 0 index 0", elements[0]);
    EXPECT_EQ("1: source 0 type 1 semantic 7 offset 16 index 0", elements[1]);
    EXPECT_EQ("2: source 0 type 4 semantic 5 offset 12 index 0", elements[2]);
    // Each vertex: position | texture coordinates | colour, read from where the mesh keeps them.
    std::vector<meshfile::Vertex> all;
    // The vertices of all sub-meshes are put in one row, as the tool numbers them. A vertex takes
    // 24 bytes: three floats of position, two of texture coordinates and four colour bytes, 12 + 8
    // + 4.
    for (const meshfile::SubMesh& sub : mesh.submeshes) {
        for (uint32_t v = 0; v < sub.vertexCount; ++v) {
            meshfile::Vertex x;
            const unsigned char* p = sub.buffers[0].data.data() + v * 24;
            // The floats are copied out byte by byte because a byte buffer promises no alignment
            // for reading them in place.
            std::memcpy(&x.x, p, 4);
            std::memcpy(&x.y, p + 4, 4);
            std::memcpy(&x.z, p + 8, 4);
            std::memcpy(&x.u, p + 12, 4);
            std::memcpy(&x.v, p + 16, 4);
            x.r = p[20];
            x.g = p[21];
            x.b = p[22];
            x.a = p[23];
            all.push_back(x);
        }
    }
    const std::vector<std::string> vertices = linesAfter(out, "vertex ");
    ASSERT_EQ(7u, vertices.size()) << out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const meshfile::Vertex& x = all[i];
        expectNumbers({double(i), x.x, x.y, x.z, x.u, x.v, double(x.r), double(x.g), double(x.b), double(x.a)},
                      vertices[i], "vertex");
    }
    ASSERT_EQ(1u, linesAfter(out, "index-list:").size());
    // The last triangle, 4 5 6, counts on past the four vertices of the first two, so the indices
    // refer to the joined row of vertices.
    expectNumbers({0, 1, 2, 2, 3, 0, 4, 5, 6}, linesAfter(out, "index-list:")[0], "indices");
    const std::vector<skinoracle::JoinedVertex> joined = skinoracle::joinedVertices(mesh);
    const std::vector<std::string> weights = linesAfter(out, "weights ");
    // Weight lines run up to the last vertex that has a weight. Vertices after it get no line,
    // while one without weights in between still gets a line with just its number; if only
    // vertices 0 and 2 had weights, three lines would be due.
    std::size_t records = 0;
    for (std::size_t i = 0; i < joined.size(); ++i)
        if (!joined[i].slots.empty()) records = i + 1;
    ASSERT_EQ(records, weights.size()) << out;
    for (std::size_t i = 0; i < records; ++i) {
        std::vector<double> want = {double(i)};
        for (const auto& s : joined[i].slots) {
            want.push_back(s.first);
            want.push_back(s.second);
        }
        expectNumbers(want, weights[i], "weights");
    }
    // The path printed is the one the link leads to, not the text of the link.
    EXPECT_EQ(1u, linesAfter(out, "skeleton " + skeletonPath).size()) << out;
}

TEST_F(MeshDump, TheSkeletonAsLoaded) {
    const std::string out = run("skeleton " + skeletonPath);
    ASSERT_EQ(1u, linesAfter(out, "bones 3").size()) << out;
    const std::vector<std::string> bones = linesAfter(out, "bone ");
    ASSERT_EQ(3u, bones.size());
    // Each bone's handle is used as its line number, so the sample's handles must run from 0 to 2.
    // A line holds 11 numbers: the handle, three of position, four of rotation and three of scale.
    for (const meshfile::Bone& b : skeleton.bones) {
        const meshfile::Pose& p = b.pose;
        expectNumbers({double(b.handle), p.position[0], p.position[1], p.position[2], p.rotation[0], p.rotation[1],
                       p.rotation[2], p.rotation[3], p.scale[0], p.scale[1], p.scale[2]},
                      bones[b.handle], "bone");
    }
    ASSERT_EQ(1u, linesAfter(out, "clips 2").size()) << out;
    EXPECT_EQ(1u, linesAfter(out, "clip action length 2 tracks 2").size()) << out;
    EXPECT_EQ(1u, linesAfter(out, "clip wave length 3 tracks 2").size()) << out;
    // Tracks by handle within each clip (clips by name), keys in time order.
    std::vector<std::string> keys = linesAfter(out, "key ");
    std::vector<std::string> tracks = linesAfter(out, "track ");
    std::vector<double> wantKeys;
    // k and tr run on through all clips and tracks, because the tool's lines form one list each,
    // while the key number i starts again at 0 for every track.
    std::size_t k = 0, tr = 0;
    for (const meshfile::Clip& c : skeleton.clips) {
        // The map sorts the tracks by handle to match the printed order. The clips are walked as
        // the sample holds them, so the sample has to keep them in order of name.
        std::map<uint16_t, const meshfile::Track*> byHandle;
        for (const meshfile::Track& t : c.tracks) byHandle[t.handle] = &t;
        for (const auto& entry : byHandle) {
            ASSERT_LT(tr, tracks.size());
            expectNumbers({double(entry.first), double(entry.second->keys.size())}, tracks[tr++], "track");
            std::size_t i = 0;
            for (const meshfile::Key& key : entry.second->keys) {  // the sample's keys are in order
                const meshfile::Pose& p = key.pose;
                ASSERT_LT(k, keys.size());
                // A key line gives rotation before position, unlike a bone line.
                expectNumbers({double(i++), key.time, p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3],
                               p.position[0], p.position[1], p.position[2], p.scale[0], p.scale[1], p.scale[2]},
                              keys[k++], "key");
            }
        }
    }
    // This catches key lines printed beyond the expected ones, which the loop would not notice.
    EXPECT_EQ(k, keys.size());
}

TEST_F(MeshDump, SkinnedPositionsAtClipTimes) {
    struct Case {
        std::string args;
        std::vector<skinoracle::State> states;
    };
    // The three fields are the clip, its weight and whether it loops. On the command line, weight
    // 1 and looping are the defaults, and ":once" turns looping off.
    skinoracle::State action{"action", 1, true}, weighted{"action", 0.7, true}, wave{"wave", 0.6, false};
    // The second and third cases hold the same states in opposite order, each checked against the
    // oracle in that order. The clip "nothing" is not in the skeleton and is left out of the
    // expected states, so the tool has to pass over it without an error.
    const Case cases[] = {
        {"--state action", {action}},
        {"--state action:0.7 --state wave:0.6:once", {weighted, wave}},
        {"--state wave:0.6:once --state action:0.7", {wave, weighted}},
        {"--state nothing --state wave", {{"wave", 1, true}}},
    };
    // The times go beyond both clip lengths, 2 for action and 3 for wave, so looping and stopping
    // at the end are both exercised.
    const double times[] = {0, 0.25, 0.5, 0.75, 1.5, 2, 2.5, 3.9};
    std::string timeArgs;
    // std::to_string writes six decimals, which is enough to give each of these times in full.
    for (double t : times) timeArgs += " --time " + std::to_string(t);
    const std::vector<skinoracle::JoinedVertex> joined = skinoracle::joinedVertices(mesh);
    for (const Case& c : cases) {
        // The skeleton is found beside the mesh, as its link says.
        const std::string out = run("skin " + meshPath + " " + c.args + timeArgs);
        const std::vector<std::string> skinned = linesAfter(out, "skinned ");
        // One run prints all times, seven vertices for each of the eight, 56 lines in all. They
        // are grouped by time, so line simply counts on through both loops.
        ASSERT_EQ(7u * (sizeof(times) / sizeof(times[0])), skinned.size()) << out;
        std::size_t line = 0;
        for (double t : times) {
            const std::vector<skinoracle::V3> want =
                skinoracle::skin(joined, skinoracle::boneMatrices(skeleton, skinoracle::pose(skeleton, c.states, t)));
            for (std::size_t v = 0; v < want.size(); ++v)
                expectNumbers({double(v), want[v].x, want[v].y, want[v].z}, skinned[line++],
                              c.args + " at " + std::to_string(t));
        }
    }
}

TEST_F(MeshDump, AnotherSkeletonAndErrors) {
    // Another skeleton file: one bone only, so weights on bones 1 and 2 end their sums.
    meshfile::Skeleton one;
    meshfile::Bone b;
    b.pose.position[0] = 1;
    one.bones = {b};
    meshfile::Clip c;
    c.name = "go";
    c.length = 1;
    meshfile::Track t;
    meshfile::Key k;
    k.pose.position[0] = 3;
    t.keys = {k};
    c.tracks = {t};
    one.clips = {c};
    const std::string other = tmp / "other.skeleton";
    ASSERT_TRUE(testfiles::writeFileBytes(other, meshfile::writeSkeleton(one)));
    // The skeleton given here takes the place of the one the mesh links to.
    const std::string out = run("skin " + meshPath + " --skeleton " + other + " --state go --time 0.5");
    // The oracle works from the same one-bone skeleton, so it ends the weight sums in the same
    // places. The clip has a single key, so there is no second one to blend towards.
    const std::vector<skinoracle::V3> want = skinoracle::skin(
        skinoracle::joinedVertices(mesh),
        skinoracle::boneMatrices(one, skinoracle::pose(one, {{"go", 1, true}}, 0.5)));
    const std::vector<std::string> skinned = linesAfter(out, "skinned ");
    ASSERT_EQ(7u, skinned.size()) << out;
    for (std::size_t v = 0; v < 7; ++v) expectNumbers({double(v), want[v].x, want[v].y, want[v].z}, skinned[v], "other");

    // Status 2 is for a command line that cannot be used, such as a missing time or a weight that
    // is not a number, and 1 is for files that cannot be found.
    run("", 2);
    run("mesh", 2);
    run("mesh " + meshPath + " --bogus 1", 2);
    run("skin " + meshPath + " --state action", 2);  // no time
    run("skin " + meshPath + " --time x", 2);
    run("skin " + meshPath + " --state a:b --time 1", 2);
    run("mesh " + tmp / "absent", 1);
    // A mesh named without a directory has no skeleton to find.
    EXPECT_NE(std::string::npos, run("skin " + meshPath + " --name m --time 1", 1).find("links no skeleton"));
    // A file of another kind prints an empty mesh.
    ASSERT_TRUE(testfiles::writeFileText(tmp / "junk", "not a mesh"));
    // The default expected code of run applies here, so junk content counts as success with
    // nothing in it, unlike an absent file.
    EXPECT_NE(std::string::npos,
              run("mesh " + tmp / "junk").find("vertices 0 vertex-size 0 indices 0 index-size 0 colour no"));
}

}  // namespace
