/*
 * Computes skinned positions in steps that feed each other: pose() samples the clips into bone
 * poses, boneMatrices() makes these relative to the binding pose, and skin() applies the matrices
 * to the vertices from joinedVertices(). Poses, matrices and weight slots all go by bone handle.
 * Handles without a bone stay as gaps whose exists is false. Nothing is kept between calls.
 */
#include "support/SkinningOracle.h"

#include <cmath>
#include <cstring>
#include <map>

namespace skinoracle {

namespace {

V3 v3(const float* f) { return {f[0], f[1], f[2]}; }
Q q4(const float* f) { return {f[0], f[1], f[2], f[3]}; }

Q mul(const Q& a, const Q& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Dividing by the squared length makes this right for any nonzero length; a zero quaternion gives
// the identity instead of a division by zero.
Q inv(const Q& q) {
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0) return Q();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// The rotation part by the unit-quaternion formula (used as it is for any length).
void rotation(const Q& q, double r[3][3]) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - w * z);
    r[0][2] = 2 * (x * z + w * y);
    r[1][0] = 2 * (x * y + w * z);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - w * x);
    r[2][0] = 2 * (x * z - w * y);
    r[2][1] = 2 * (y * z + w * x);
    r[2][2] = 1 - 2 * (x * x + y * y);
}

double lerp(double a, double b, double t) { return a + t * (b - a); }

struct Sorted {
    double time;
    meshfile::Pose pose;
};

// The keys in the order the file's keys end up: each after every earlier one of no later time.
std::vector<Sorted> sortedKeys(const meshfile::Track& track) {
    std::vector<Sorted> keys;
    for (const meshfile::Key& k : track.keys) {
        // Searching back from the end and stopping at an equal time keeps equal keys in file
        // order: times 2, 1, 1 become 1, 1, 2 with the first 1 still ahead.
        std::size_t at = keys.size();
        while (at > 0 && keys[at - 1].time > k.time) --at;
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), Sorted{k.time, k.pose});
    }
    return keys;
}

}  // namespace

double stateTime(double t, double length, bool loop) {
    if (loop) {
        // A clip of zero length has only time 0, and fmod by zero would give NaN.
        if (!(length > 0)) return 0;
        double r = std::fmod(t, length);
        // fmod keeps the sign of t: -0.5 in a clip of length 2 gives -0.5, which becomes 1.5.
        if (r < 0) r += length;
        return r;
    }
    return t < 0 ? 0 : (t > length ? length : t);
}

std::vector<BonePose> pose(const meshfile::Skeleton& skeleton, const std::vector<State>& states, double t) {
    std::vector<BonePose> poses;
    for (const meshfile::Bone& b : skeleton.bones) {
        // Handles need not be dense or in order; entries added by resize() keep exists false until
        // their bone comes.
        if (poses.size() <= b.handle) poses.resize(b.handle + 1u);
        BonePose& p = poses[b.handle];
        p.position = v3(b.pose.position);
        p.rotation = q4(b.pose.rotation);
        p.scale = v3(b.pose.scale);
        p.exists = true;
    }
    std::map<std::string, const meshfile::Clip*> clips;
    for (const meshfile::Clip& c : skeleton.clips) clips[c.name] = &c;
    // Weights are scaled down but not up: two states of weight 1 count 0.5 each, while a single
    // 0.4 stays 0.4. States naming an unknown clip are left out.
    double total = 0;
    for (const State& s : states)
        if (clips.count(s.clip)) total += s.weight;
    const double factor = total > 1 ? 1 / total : 1;
    for (const State& s : states) {
        if (!clips.count(s.clip)) continue;
        const meshfile::Clip& clip = *clips[s.clip];
        const double length = clip.length;
        const double time = stateTime(t, length, s.loop);
        const double weight = s.weight * factor;
        std::map<uint16_t, const meshfile::Track*> tracks;  // by handle; a later one replaces
        for (const meshfile::Track& tr : clip.tracks) tracks[tr.handle] = &tr;
        for (const auto& entry : tracks) {
            const std::vector<Sorted> keys = sortedKeys(*entry.second);
            // A skipped track leaves the bone as it was, at its file pose or as an earlier state
            // set it.
            if (keys.empty() || weight == 0 || entry.first >= poses.size() || !poses[entry.first].exists) continue;
            std::size_t c = 0;
            while (c < keys.size() && keys[c].time < time) ++c;
            const Sorted* a;
            const Sorted* b;
            double t1, t2;
            // Past the last key the pose moves on towards the first key of the next round, looping
            // or not: keys at 0.5 and 1.5, length 2 and time 1.75 give t1 1.5, t2 2.5 and f 0.25.
            if (c == keys.size()) {
                a = &keys.back();
                b = &keys.front();
                t1 = a->time;
                t2 = length + b->time;
            } else {
                // Before the first key, or exactly on a key, both ends are that key and f is 0.
                b = &keys[c];
                a = b;
                t2 = t1 = b->time;
                if (c > 0 && time < t2) {
                    a = &keys[c - 1];
                    t1 = a->time;
                }
            }
            const double f = t1 == t2 ? 0 : (time - t1) / (t2 - t1);
            double tr[3], sc[3], rot[4];
            for (int i = 0; i < 3; ++i) {
                tr[i] = lerp(a->pose.position[i], b->pose.position[i], f);
                sc[i] = lerp(a->pose.scale[i], b->pose.scale[i], f);
            }
            for (int i = 0; i < 4; ++i) rot[i] = lerp(a->pose.rotation[i], b->pose.rotation[i], f);
            BonePose& p = poses[entry.first];
            // Assigned, not added: when two states key the same bone, the later one replaces what
            // the earlier one set.
            p.position = {tr[0] * weight, tr[1] * weight, tr[2] * weight};
            const double id[4] = {0, 0, 0, 1};
            // Blended from the identity component by component and not normalised, so a partial
            // weight can leave a length below 1.
            p.rotation = {lerp(id[0], rot[0], weight), lerp(id[1], rot[1], weight), lerp(id[2], rot[2], weight),
                          lerp(id[3], rot[3], weight)};
            const bool unit = sc[0] == 1 && sc[1] == 1 && sc[2] == 1;
            // A partial weight moves the scale away from 1: a scale of 3 at weight 0.5 gives 2.
            if (!unit && weight != 1) {
                p.scale = {1 + weight * (sc[0] - 1), 1 + weight * (sc[1] - 1), 1 + weight * (sc[2] - 1)};
            } else {
                p.scale = {sc[0], sc[1], sc[2]};
            }
        }
    }
    return poses;
}

// Each matrix takes the binding position to the origin, scales, rotates by the turn since the
// binding pose and moves to the posed position. Bound at x = 1 and posed at x = 3 with scale 2 and
// no turn, the translation is 3 - 2 = 1, so a vertex at 1 lands on 2 + 1 = 3. The poses must come
// from the same skeleton, as their handles index bind.
std::vector<M4> boneMatrices(const meshfile::Skeleton& skeleton, const std::vector<BonePose>& poses) {
    std::vector<BonePose> bind;
    for (const meshfile::Bone& b : skeleton.bones) {
        if (bind.size() <= b.handle) bind.resize(b.handle + 1u);
        bind[b.handle].position = v3(b.pose.position);
        bind[b.handle].rotation = q4(b.pose.rotation);
        bind[b.handle].exists = true;
    }
    std::vector<M4> out(poses.size());
    for (std::size_t h = 0; h < poses.size(); ++h) {
        if (!poses[h].exists) continue;
        const BonePose& p = poses[h];
        const Q r = mul(p.rotation, inv(bind[h].rotation));
        double R[3][3];
        rotation(r, R);
        const double off[3] = {-bind[h].position.x * p.scale.x, -bind[h].position.y * p.scale.y,
                               -bind[h].position.z * p.scale.z};
        const double pos[3] = {p.position.x, p.position.y, p.position.z};
        const double s[3] = {p.scale.x, p.scale.y, p.scale.z};
        M4& m = out[h];
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) m.m[col * 4 + row] = R[row][col] * s[col];
            m.m[12 + row] = pos[row] + R[row][0] * off[0] + R[row][1] * off[1] + R[row][2] * off[2];
        }
    }
    return out;
}

std::vector<JoinedVertex> joinedVertices(const meshfile::Mesh& mesh) {
    std::vector<JoinedVertex> out;
    for (const meshfile::SubMesh& sub : mesh.submeshes) {
        // Weights number the vertices within their own submesh; base shifts them into the joined
        // list.
        const std::size_t base = out.size();
        const meshfile::Bytes& data = sub.buffers.at(0).data;
        for (uint32_t v = 0; v < sub.vertexCount; ++v) {
            float f[3];
            std::memcpy(f, data.data() + v * 24u, sizeof(f));
            JoinedVertex jv;
            jv.position = v3(f);
            out.push_back(jv);
        }
        for (const meshfile::Weight& w : sub.weights) {
            // Weights near zero take no slot. The others fill up to four slots in file order, and
            // a bone listed twice keeps its first weight.
            if (w.vertex >= sub.vertexCount || !(w.weight > 1e-6f)) continue;
            auto& slots = out[base + w.vertex].slots;
            bool held = false;
            for (const auto& s : slots) held = held || s.first == w.bone;
            if (!held && slots.size() < 4) slots.emplace_back(w.bone, w.weight);
        }
    }
    return out;
}

std::vector<V3> skin(const std::vector<JoinedVertex>& vertices, const std::vector<M4>& matrices) {
    std::vector<V3> out;
    for (const JoinedVertex& v : vertices) {
        if (v.slots.empty()) {
            out.push_back(v.position);
            continue;
        }
        V3 r{0, 0, 0};
        for (const auto& s : v.slots) {
            // A bone without a matrix ends the sum, so the slots after it are left out too.
            if (s.first >= matrices.size()) break;
            const double* m = matrices[s.first].m;
            const V3& p = v.position;
            r.x += s.second * (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]);
            r.y += s.second * (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]);
            r.z += s.second * (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace skinoracle
