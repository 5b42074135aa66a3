// The transform's maths against a second computation of the same placements: each of a few
// hundred random hierarchies is also built as double-precision 4 x 4 matrices from
// axis-angle rotations (Rodrigues' formula), and the runtime's world placement, point and
// direction conversions, Euler angles, world setters, rotations about an axis and
// re-parenting that keeps the world placement are compared with that model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"

namespace {

using M = std::array<double, 16>;  // row-major here: m[r * 4 + c]
using V = std::array<double, 3>;

const double kPi = 3.14159265358979323846;

M identity() {
    // The empty braces set all 16 entries to zero, so only the diagonal has to be written.
    M m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// The sums start from a zeroed result. Vectors are columns, so in mul(a, b) the transform b acts
// first and a second, and the order of arguments matters throughout the model.
M mul(const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}

// Rodrigues: R = I cos a + sin a [k]x + (1 - cos a) k k^T, for a unit axis k.
M axisAngle(const V& k, double a) {
    // For k = (0, 1, 0) and a quarter turn, c = 0 and s = t = 1, so m[8] = -1 and m[0] = 0: +x
    // goes to -z. The axis must have length 1, or the result is no rotation.
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    M m = identity();
    m[0] = c + t * k[0] * k[0];
    m[1] = t * k[0] * k[1] - s * k[2];
    m[2] = t * k[0] * k[2] + s * k[1];
    m[4] = t * k[1] * k[0] + s * k[2];
    m[5] = c + t * k[1] * k[1];
    m[6] = t * k[1] * k[2] - s * k[0];
    m[8] = t * k[2] * k[0] - s * k[1];
    m[9] = t * k[2] * k[1] + s * k[0];
    m[10] = c + t * k[2] * k[2];
    return m;
}

M translate(const V& p) {
    M m = identity();
    // The offset sits in the last column, which apply multiplies by w.
    m[3] = p[0];
    m[7] = p[1];
    m[11] = p[2];
    return m;
}

M scale(const V& s) {
    M m = identity();
    m[0] = s[0];
    m[5] = s[1];
    m[10] = s[2];
    return m;
}

// Pass w = 1 for a point and w = 0 for a direction, which then ignores the translation. No divide
// is needed because the matrices built here keep 0, 0, 0, 1 as their last row.
V apply(const M& m, const V& v, double w) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3] * w, m[4] * v[0] + m[5] * v[1] + m[6] * v[2] + m[7] * w,
            m[8] * v[0] + m[9] * v[1] + m[10] * v[2] + m[11] * w};
}

// The rotation matrix of a quaternion, worked out in doubles from the half-angle form
// (independent of the runtime's own conversion): axis = v / |v|, angle = 2 atan2(|v|, w).
M quaternionMatrix(const rt::Quaternionf& q) {
    const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    // A quaternion without a vector part has no axis, and dividing by its length would give NaN.
    // It stands for no turn at all.
    if (n < 1e-12) return identity();
    // With a negative w the angle comes out above 180 degrees, so q and -q give the same matrix.
    // Only the ratio of n to w matters, so a slight error in the quaternion's length does no harm.
    return axisAngle({q.x / n, q.y / n, q.z / n}, 2 * std::atan2(n, double(q.w)));
}

// The margin is absolute near zero and grows with the value: 0.002 for 0 and 0.02 for 9.
// Single-precision errors build up along a chain of parents in the same way.
double tolerance(double v) { return 2e-3 * (1 + std::fabs(v)); }

void expectNear(const V& want, const rt::Vector3f& got, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance(want[i])) << what << " component " << i;
}

// Rotations are compared as matrices because q and -q describe the same one and a comparison of
// components would reject it. The entries lie between -1 and 1, so a fixed margin is enough.
void expectRotation(const M& want, const rt::Quaternionf& got, const char* what) {
    const M r = quaternionMatrix(got);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i * 4 + j], want[i * 4 + j], 2e-4) << what << " (" << i << "," << j << ")";
}

// The local placement in doubles, with the angle in radians, next to the runtime object that was
// given the same values. The object belongs to the runtime and is gone after DestroyAll.
struct Node {
    int parent;  // -1: a root
    V position;
    V axis;
    double angle;
    V scale;
    rt::GameObject* object;
};

// Holds one random hierarchy twice: as numbers in the nodes and as live runtime objects. The
// numbers do not follow later changes to a transform, so a test compares with values computed
// beforehand or updates the node itself. Destroying a Model leaves its objects alive, and it draws
// from the caller's generator, which must outlive it.
class Model {
public:
    explicit Model(std::mt19937& rng, bool uniformScale) : rng_(rng) {
        // The remainder is 0 to 6, so a hierarchy has 2 to 8 nodes.
        const int count = 2 + static_cast<int>(rng_() % 7);
        for (int i = 0; i < count; ++i) {
            Node n;
            // For node 3 the remainder is 0 to 3 and the parent -1 to 2. A parent therefore
            // already exists when it is linked, and no cycle can arise.
            n.parent = i == 0 ? -1 : static_cast<int>(rng_() % (i + 1)) - 1;  // an earlier node or none
            n.position = {uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)};
            n.axis = unitVector();
            n.angle = uniform(-kPi, kPi);
            const double s = uniform(0.5, 2);
            // Factors from 0.5 to 2 are never zero or negative, so the placements can be inverted
            // and no mirroring gets mixed into the rotations.
            n.scale = uniformScale ? V{s, s, s} : V{uniform(0.5, 2), uniform(0.5, 2), uniform(0.5, 2)};
            n.object = rt::GameObject::Create("n");
            rt::Transform& t = n.object->GetTransform();
            // The link is made first. The local values set afterwards overwrite whatever linking
            // did to them, so the runtime and the node agree.
            if (n.parent >= 0) {
                EXPECT_TRUE(t.SetParent(&nodes_[n.parent].object->GetTransform()));
            }
            t.SetLocalTRS(toFloat(n.position), axisAngleQuaternion(n.axis, n.angle), toFloat(n.scale));
            nodes_.push_back(n);
        }
    }

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    // Draws points in a cube and keeps those inside the unit ball, which makes all directions
    // equally likely; normalising the cube's corners too would favour the diagonals. Very short
    // vectors are dropped because dividing by their length magnifies errors.
    V unitVector() {
        for (;;) {
            V v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
            const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (n > 0.1 && n <= 1) return {v[0] / n, v[1] / n, v[2] / n};
        }
    }
    static rt::Vector3f toFloat(const V& v) {
        return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    }
    static rt::Quaternionf axisAngleQuaternion(const V& k, double a) {
        return rt::Quaternionf::AxisAngle(toFloat(k), static_cast<float>(a));
    }

    int size() const { return static_cast<int>(nodes_.size()); }
    Node& node(int i) { return nodes_[i]; }
    rt::Transform& transform(int i) { return nodes_[i].object->GetTransform(); }

    M localMatrix(int i) const {
        const Node& n = nodes_[i];
        // Scale acts first, then rotation, then translation, so a node's position is not changed
        // by its own scale or turn.
        return mul(translate(n.position), mul(axisAngle(n.axis, n.angle), scale(n.scale)));
    }
    // Walks up to the root and puts the parent's matrix on the left. The recursion ends only while
    // the parent links hold no cycle, which a test that edits a node's parent has to preserve.
    M world(int i) const {
        const M local = localMatrix(i);
        return nodes_[i].parent < 0 ? local : mul(world(nodes_[i].parent), local);
    }
    // Multiplies the rotations alone. Under uneven scales the full world matrix can contain shear,
    // from which no plain rotation can be read off, so the runtime's world rotation is held to
    // this product instead.
    M worldRotation(int i) const {
        const M r = axisAngle(nodes_[i].axis, nodes_[i].angle);
        return nodes_[i].parent < 0 ? r : mul(worldRotation(nodes_[i].parent), r);
    }
    // A node counts as its own descendant, so one check rules out both a child and the node itself
    // as a new parent.
    bool isDescendant(int i, int of) const {
        for (int p = i; p >= 0; p = nodes_[p].parent)
            if (p == of) return true;
        return false;
    }

private:
    std::mt19937& rng_;
    std::vector<Node> nodes_;
};

class TransformMathsTest : public ::testing::Test {
protected:
    // The loops destroy their objects after each round, but a failed ASSERT leaves the test body
    // at once and skips that step.
    void TearDown() override { rt::GameObject::DestroyAll(); }
    // The fixed seed makes each run build the same hierarchies, so a round named in a failure can
    // be repeated. GoogleTest makes a new fixture for each test, so one test's draws do not shift
    // another's.
    std::mt19937 rng{20240611};
};

TEST_F(TransformMathsTest, WorldPlacementAndConversionsMatchTheMatrixModel) {
    for (int round = 0; round < 300; ++round) {
        // Even rounds use one factor for all three axes, odd rounds uneven ones.
        Model model(rng, round % 2 == 0);
        for (int i = 0; i < model.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << " node " << i);
            rt::Transform& t = model.transform(i);
            const M w = model.world(i);
            const rt::Matrix4x4f got = t.GetLocalToWorldMatrix();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.Get(r, c), w[r * 4 + c], tolerance(w[r * 4 + c]));
            expectNear(apply(w, {0, 0, 0}, 1), t.GetPosition(), "position");
            const M wr = model.worldRotation(i);
            expectRotation(wr, t.GetRotation(), "rotation");

            const V p{model.uniform(-3, 3), model.uniform(-3, 3), model.uniform(-3, 3)};
            const V worldPoint = apply(w, p, 1);
            expectNear(worldPoint, t.TransformPoint(Model::toFloat(p)), "TransformPoint");
            expectNear(p, t.InverseTransformPoint(Model::toFloat(worldPoint)), "InverseTransformPoint");
            // Directions are compared with the rotation alone: neither scale nor translation may
            // affect them, so their length is kept.
            expectNear(apply(wr, p, 0), t.TransformDirection(Model::toFloat(p)), "TransformDirection");
            // The transpose of a rotation is its inverse.
            M wrT = wr;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) wrT[r * 4 + c] = wr[c * 4 + r];
            expectNear(apply(wrT, p, 0), t.InverseTransformDirection(Model::toFloat(p)), "InverseTransformDirection");
            expectNear(apply(wr, {0, 0, 1}, 0), t.GetForward(), "forward");
            expectNear(apply(wr, {1, 0, 0}, 0), t.GetRight(), "right");
        }
        rt::GameObject::DestroyAll();
    }
}

TEST_F(TransformMathsTest, WorldSettersAndRotationsAboutAnAxis) {
    for (int round = 0; round < 300; ++round) {
        Model model(rng, false);
        const int i = static_cast<int>(rng() % model.size());
        SCOPED_TRACE(testing::Message() << "round " << round << " node " << i);
        rt::Transform& t = model.transform(i);

        const V target{model.uniform(-8, 8), model.uniform(-8, 8), model.uniform(-8, 8)};
        t.SetPosition(Model::toFloat(target));
        expectNear(target, t.GetPosition(), "SetPosition");

        const V axis = model.unitVector();
        const double angle = model.uniform(-kPi, kPi);
        // The node may have turned parents, so the setter has to divide their rotation out for the
        // world rotation to read back as given.
        t.SetRotation(Model::axisAngleQuaternion(axis, angle));
        expectRotation(axisAngle(axis, angle), t.GetRotation(), "SetRotation");

        // About a world axis through the pivot: the turn comes before the world rotation.
        const V turnAxis = model.unitVector();
        const double degrees = model.uniform(-180, 180);
        // The runtime takes this angle in degrees while the model works in radians, hence the
        // conversion in the expected value.
        t.RotateAround(Model::toFloat(turnAxis), static_cast<float>(degrees));
        expectRotation(mul(axisAngle(turnAxis, degrees * kPi / 180), axisAngle(axis, angle)), t.GetRotation(),
                       "RotateAround");
        expectNear(target, t.GetPosition(), "RotateAround keeps the position");

        // About a local axis: the turn comes after the local rotation.
        const rt::Quaternionf worldBefore = t.GetRotation();
        t.RotateAroundLocal(Model::toFloat(turnAxis), static_cast<float>(degrees));
        expectRotation(mul(quaternionMatrix(worldBefore), axisAngle(turnAxis, degrees * kPi / 180)), t.GetRotation(),
                       "RotateAroundLocal");
        rt::GameObject::DestroyAll();
    }
}

TEST_F(TransformMathsTest, EulerAnglesAreZThenXThenYAndComeBackTheSame) {
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const V axis = [&] {
            for (;;) {
                std::uniform_real_distribution<double> d(-1, 1);
                V v{d(rng), d(rng), d(rng)};
                const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                if (n > 0.1 && n <= 1) return V{v[0] / n, v[1] / n, v[2] / n};
            }
        }();
        const double angle = std::uniform_real_distribution<double>(-kPi, kPi)(rng);
        const rt::Quaternionf q = rt::Quaternionf::AxisAngle(Model::toFloat(axis), static_cast<float>(angle));
        const rt::Vector3f e = rt::QuaternionToEuler(q);
        for (int i = 0; i < 3; ++i) {
            // Negative angles must be wrapped into the range, -90 becoming 270, and a full turn
            // has to come back as 0 rather than 360.
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        // The angles rebuilt in doubles: R = Ry(y) Rx(x) Rz(z).
        const double r = kPi / 180;
        const M rebuilt = mul(axisAngle({0, 1, 0}, e.y * r), mul(axisAngle({1, 0, 0}, e.x * r), axisAngle({0, 0, 1}, e.z * r)));
        const M want = axisAngle(axis, angle);
        // The rotations are compared, not the angles, since several sets of angles can describe
        // one rotation, above all near x = 90 degrees. The margin is wider than for quaternions
        // because the values passed through single-precision degrees.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) EXPECT_NEAR(rebuilt[a * 4 + b], want[a * 4 + b], 1e-3);
        expectRotation(want, rt::EulerToQuaternion(e), "EulerToQuaternion");
    }
}

TEST_F(TransformMathsTest, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
    for (int round = 0; round < 300; ++round) {
        // One round in three has uneven scales, and both kinds meet both ways of re-parenting
        // below: round 3 is uneven and keeps the local values, round 7 is uniform and does the
        // same.
        const bool uniform = round % 3 != 0;
        Model model(rng, uniform);
        const int i = static_cast<int>(rng() % model.size());
        int to = static_cast<int>(rng() % (model.size() + 1)) - 1;  // -1: the root
        // A target inside the node's own subtree would close a cycle, so such draws go to the root
        // instead.
        if (to >= 0 && model.isDescendant(to, i)) to = -1;
        SCOPED_TRACE(testing::Message() << "round " << round << " node " << i << " to " << to);
        rt::Transform& t = model.transform(i);
        // Taken before the move: the nodes still describe the old parent, and this is the
        // placement that has to survive.
        const M before = model.world(i);
        const M rotationBefore = model.worldRotation(i);
        const rt::Vector3f localBefore = t.GetLocalPosition();

        if (round % 4 == 3) {
            // Keeping the local values: the world placement follows the new parent.
            ASSERT_TRUE(t.SetParent(to >= 0 ? &model.transform(to) : nullptr, rt::kLocalPositionStays));
            // The model must learn the new link, otherwise world() would still climb the old
            // chain.
            model.node(i).parent = to;
            // Exact equality is right here because the local value is to be left alone, not
            // recomputed.
            EXPECT_EQ(t.GetLocalPosition(), localBefore);
            expectNear(apply(model.world(i), {0, 0, 0}, 1), t.GetPosition(), "keep local");
            rt::GameObject::DestroyAll();
            continue;
        }
        ASSERT_TRUE(t.SetParent(to >= 0 ? &model.transform(to) : nullptr, rt::kWorldPositionStays));
        expectNear(apply(before, {0, 0, 0}, 1), t.GetPosition(), "position kept");
        expectRotation(rotationBefore, t.GetRotation(), "rotation kept");
        // With uniform scales the whole placement can be kept, scale included.
        if (uniform) {
            const rt::Matrix4x4f got = t.GetLocalToWorldMatrix();
            // The position is already checked, so only the rotation and scale part is compared.
            // Under uneven scales, keeping this part could require a shear, which a local
            // position, rotation and scale cannot express.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got.Get(r, c), before[r * 4 + c], tolerance(before[r * 4 + c])) << r << "," << c;
        }
        rt::GameObject::DestroyAll();
    }
}

}  // namespace
