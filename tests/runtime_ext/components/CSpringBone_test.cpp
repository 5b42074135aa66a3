// CSpringBone through the player loop at 1/60 s a frame, against a model of the bones worked
// out here in doubles from the spring's description (its own quaternions, world poses and
// steps): a chain registered leaf first still steps root first, once a frame, the child of a
// direct parent spring on that spring's fresh pose and one further down on its parent
// transform's; a chain at rest stays at rest while its velocity runs up to stiffness /
// dampness; a moved hip makes the bones lag and settle; the specified rotation; a parent
// spring that goes; lengths of zero; the constants set from Lua; and the stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/CSpringBone.h"
#include "support/TbxStateFixture.h"
#include "support/TransferLayoutWriter.h"

namespace {

const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

const float kDt = 1.0f / 60.0f;

// ---- the model, in doubles --------------------------------------------------------------

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double len(D3 a) { return std::sqrt(dot(a, a)); }

struct DQ {
    double x = 0, y = 0, z = 0, w = 1;
};
// a * b applies b first.
DQ operator*(DQ a, DQ b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
DQ conj(DQ q) { return {-q.x, -q.y, -q.z, q.w}; }
double qlen(DQ q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }
DQ unit(DQ q) {
    const double n = qlen(q);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
// The rotation of v by q as q v q*, for any q of unit length.
D3 rot(DQ q, D3 v) {
    const DQ p = q * DQ{v.x, v.y, v.z, 0} * conj(q);
    return {p.x, p.y, p.z};
}
// The turn about the axis a x b by the angle between a and b (a half turn for opposites is
// not needed by these scenes).
DQ fromTo(D3 a, D3 b) {
    if (len(a) < 1e-5 || len(b) < 1e-5) return {};
    a = a * (1 / len(a));
    b = b * (1 / len(b));
    const double angle = std::acos(std::max(-1.0, std::min(1.0, dot(a, b))));
    const D3 axis = cross(a, b);
    if (len(axis) < 1e-15) return {};
    const D3 n = axis * (1 / len(axis));
    const double s = std::sin(angle / 2);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2)};
}

struct Node {
    int parent;  // -1 for a root
    D3 localPos;
    DQ localRot;
    // The spring, when the node has one.
    bool spring = false;
    D3 end{-1, 0, 0};
    bool useRotation = false;
    D3 custom;
    double stiffness = 20, bounciness = 400, dampness = 0.9;
    int parentSpring = -1;
    bool direct = false;
    D3 p, v, b;
    DQ w;
    int lastFrame = 0;
};

class Model {
public:
    std::vector<Node> nodes;

    int add(int parent, D3 localPos) {
        Node n;
        n.parent = parent;
        n.localPos = localPos;
        nodes.push_back(n);
        return static_cast<int>(nodes.size()) - 1;
    }
    void worldPose(int i, D3* pos, DQ* q) const {
        D3 p = nodes[i].localPos;
        DQ r = nodes[i].localRot;
        for (int j = nodes[i].parent; j >= 0; j = nodes[j].parent) {
            p = nodes[j].localPos + rot(nodes[j].localRot, p);
            r = nodes[j].localRot * r;
        }
        *pos = p;
        *q = r;
    }
    void setup(int i) {
        Node& n = nodes[i];
        D3 pos;
        DQ q;
        worldPose(i, &pos, &q);
        n.p = pos + rot(q, n.end);
        for (int j = n.parent; j >= 0; j = nodes[j].parent) {
            if (!nodes[j].spring) continue;
            n.parentSpring = j;
            n.direct = j == n.parent;
            break;
        }
    }
    void step(int i, int frame, double dt) {
        Node& n = nodes[i];
        if (frame == n.lastFrame) return;
        if (n.parentSpring >= 0) step(n.parentSpring, frame, dt);
        n.lastFrame = frame;
        const D3 p0 = n.p;
        if (n.useRotation) {
            const DQ qx{std::sin(n.custom.x / 2), 0, 0, std::cos(n.custom.x / 2)};
            const DQ qy{0, std::sin(n.custom.y / 2), 0, std::cos(n.custom.y / 2)};
            const DQ qz{0, 0, std::sin(n.custom.z / 2), std::cos(n.custom.z / 2)};
            n.localRot = unit(qy * qx * qz);
        }
        D3 k;
        DQ r;
        if (n.parentSpring >= 0 && n.direct) {
            k = nodes[n.parentSpring].b;
            r = nodes[n.parentSpring].w;
        } else if (n.parent >= 0) {
            worldPose(n.parent, &k, &r);
        }
        const D3 t = k + rot(r, n.localPos + rot(n.localRot, n.end));
        const D3 b = k + rot(r, n.localPos);
        D3 u = t - b;
        if (len(u) >= 1e-5) u = u * (1 / len(u));
        const D3 a = u * n.stiffness + (t - p0) * n.bounciness - n.v * n.dampness;
        n.v = n.v + a * dt;
        D3 p = p0 + n.v * dt;
        const double L = len(n.end);
        if (L >= 1e-5 && len(p - b) >= 1e-5) p = b + (p - b) * (L / len(p - b));
        n.p = p;
        DQ w = r * n.localRot;
        w = fromTo(rot(w, n.end), p - b) * w;
        n.w = w;
        n.b = b;
        const DQ local = conj(r) * w;
        n.localRot = qlen(local) < 1e-5 ? DQ{} : unit(local);
    }
};

double quatDistance(const rt::Quaternionf& a, const DQ& b) {
    const double plus = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
    const double minus = std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) + std::fabs(a.w + b.w);
    return std::min(plus, minus);
}

double distance(const rt::Vector3f& a, const D3& b) { return len(D3{a.x - b.x, a.y - b.y, a.z - b.z}); }

rt::Vector3f f3(D3 v) { return rt::Vector3f(float(v.x), float(v.y), float(v.z)); }

// ---- the scene: game objects mirroring the model ---------------------------------------

class CSpringBoneTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        TbxStateTest::SetUp();
    }
    void TearDown() override {
        TbxStateTest::TearDown();
        rt::GetDelayedCallManager().Clear();
    }

    // A node of both the scene and the model.
    int node(const std::string& name, int parent, D3 localPos) {
        rt::GameObject* go = rt::GameObject::Create(name);
        if (parent >= 0) go->GetTransform().SetParent(&objects[parent]->GetTransform());
        go->GetTransform().SetLocalPosition(f3(localPos));
        objects.push_back(go);
        springs.push_back(nullptr);
        return model.add(parent, localPos);
    }
    CSpringBone* spring(int i) {
        springs[i] = static_cast<CSpringBone*>(objects[i]->AddComponent("CSpringBone"));
        model.nodes[i].spring = true;
        return springs[i];
    }
    void moveRoot(int i, D3 localPos, DQ localRot = DQ{}) {
        objects[i]->GetTransform().SetLocalPosition(f3(localPos));
        objects[i]->GetTransform().SetLocalRotation(
            rt::Quaternionf(float(localRot.x), float(localRot.y), float(localRot.z), float(localRot.w)));
        model.nodes[i].localPos = localPos;
        model.nodes[i].localRot = localRot;
    }
    // One frame of the player loop and of the model; the worst difference of the springs'
    // local rotations and tips.
    double frame() {
        rt::PlayerLoopStep(kDt);
        const int f = rt::GetTimeManager().GetFrameCount();
        if (f == 1)
            for (size_t i = 0; i < springs.size(); ++i)
                if (springs[i]) model.setup(static_cast<int>(i));
        for (size_t i = springs.size(); i-- > 0;)
            if (springs[i]) model.step(static_cast<int>(i), f, double(kDt));
        double worst = 0;
        for (size_t i = 0; i < springs.size(); ++i) {
            if (!springs[i]) continue;
            worst = std::max(worst, quatDistance(objects[i]->GetTransform().GetLocalRotation(), model.nodes[i].localRot));
            worst = std::max(worst, distance(springs[i]->GetTip(), model.nodes[i].p));
        }
        return worst;
    }
    // The angle between a bone's local rotation and the identity, in radians.
    double angle(int i) const {
        const rt::Quaternionf q = objects[i]->GetTransform().GetLocalRotation();
        const double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
        return 2 * std::asin(std::min(1.0, s));
    }

    Model model;
    std::vector<rt::GameObject*> objects;
    std::vector<CSpringBone*> springs;
};

TEST_F(CSpringBoneTest, AChainAgreesWithTheModelOverTwoSecondsOfFrames) {
    // hip - bone1* - bone2* - mid - bone3*: bone2's parent spring is its direct parent, bone3's
    // sits two levels up. Registered leaf first: the steps still go root first.
    const int hip = node("hip", -1, {0, 2, 0});
    const int bone1 = node("bone1", hip, {0, 1, 0});
    const int bone2 = node("bone2", bone1, {-1, 0, 0});
    const int mid = node("mid", bone2, {-0.5, 0, 0.2});
    const int bone3 = node("bone3", mid, {-0.5, 0, 0});
    spring(bone3);
    spring(bone2);
    spring(bone1);
    double worst = 0;
    for (int f = 1; f <= 120; ++f) {
        if (f == 31) moveRoot(hip, {0.6, 2, -0.3});  // a step of the parent
        if (f == 70) moveRoot(hip, {0.6, 2.2, -0.3}, DQ{0, 0, 0.2588190451, 0.9659258263});  // and a turn
        const double d = frame();
        worst = std::max(worst, d);
        ASSERT_LT(d, 1e-4) << "frame " << f;
        if (f == 30) {
            // At rest: the bones keep their pose exactly.
            for (int b : {bone1, bone2, bone3}) EXPECT_LT(angle(b), 1e-5) << b;
        }
        if (f == 32) {
            EXPECT_GT(angle(bone1), 0.01);  // the tip lags behind the move
        }
    }
    EXPECT_LT(worst, 1e-4);
    EXPECT_EQ(springs[bone1]->GetParentSpring(), nullptr);
    EXPECT_EQ(springs[bone2]->GetParentSpring(), springs[bone1]);
    EXPECT_TRUE(springs[bone2]->IsParentDirect());
    EXPECT_EQ(springs[bone3]->GetParentSpring(), springs[bone2]);
    EXPECT_FALSE(springs[bone3]->IsParentDirect());
    for (int b : {bone1, bone2, bone3}) EXPECT_EQ(springs[b]->GetLastFrame(), 120);
    (void)mid;
}

TEST_F(CSpringBoneTest, AtRestTheVelocityRunsUpToStiffnessOverDampness) {
    const int hip = node("hip", -1, {0, 0, 0});
    const int bone = node("bone", hip, {0, 1, 0});
    spring(bone);
    // v(n) = (stiffness / dampness) (1 - (1 - dampness dt)^n) along the bone.
    for (int n = 1; n <= 600; ++n) {
        ASSERT_LT(frame(), 1e-4) << n;
        if (n % 100 == 0) {
            const double want = 20.0 / 0.9 * (1 - std::pow(1 - 0.9 * double(kDt), n));
            const rt::Vector3f v = springs[bone]->GetVelocity();
            EXPECT_NEAR(v.x, -want, 1e-3 * want) << n;  // the rest direction is -x
            EXPECT_NEAR(v.y, 0, 1e-4);
            EXPECT_NEAR(v.z, 0, 1e-4);
            EXPECT_LT(angle(bone), 1e-5);
        }
    }
    EXPECT_NEAR(-springs[bone]->GetVelocity().x, 22.2222, 0.1);
}

TEST_F(CSpringBoneTest, AMovedParentMakesTheBoneLagThenSettle) {
    // Left to itself the bone keeps the pose the spring gave it: once the tip has caught up
    // it stays turned. Under an animation that poses the bone every frame (here: its local
    // rotation back to the identity before each frame) it swings back to that pose.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "left to itself");
        const int hip = node(animated ? "hip a" : "hip", -1, {0, 0, 0});
        const int bone = node(animated ? "bone a" : "bone", hip, {0, 1, 0});
        spring(bone);
        auto step = [&] {
            if (animated) {
                objects[bone]->GetTransform().SetLocalRotation(rt::Quaternionf::identity());
                model.nodes[bone].localRot = DQ{};
            }
            return frame();
        };
        for (int f = 1; f <= 10; ++f) ASSERT_LT(step(), 1e-4);
        moveRoot(hip, {0, 0, 1});  // across the bone's direction
        double early = 0, late = 0, lastChange = 0;
        for (int f = 11; f <= 120; ++f) {
            const double before = angle(bone);
            ASSERT_LT(step(), 1e-4) << f;
            (f <= 40 ? early : late) = std::max(f <= 40 ? early : late, angle(bone));
            lastChange = std::fabs(angle(bone) - before);
        }
        EXPECT_GT(early, 0.3);  // the tip lagged and the bone turned after it
        if (animated) {
            EXPECT_LT(late, 0.1 * early);
        } else {
            EXPECT_LT(lastChange, 1e-5);  // at rest again, turned
            EXPECT_GT(late, 0.3);
        }
        // The tip is where the bone points, one spring length from the bone.
        const rt::Transform& t = objects[bone]->GetTransform();
        EXPECT_NEAR(rt::Magnitude(springs[bone]->GetTip() - t.GetPosition()), 1.0f, 1e-5f);
        rt::GameObject::DestroyAll();
        objects.clear();
        springs.clear();
        model = Model();
        rt::GetTimeManager().Reset();
    }
}

TEST_F(CSpringBoneTest, TheSpecifiedRotationIsSetBeforeEveryStep) {
    const int bone = node("root bone", -1, {0, 0, 0});  // no parent: the world is its parent pose
    CSpringBone* s = spring(bone);
    s->useSpecifiedRotation = true;
    s->customRotation = rt::Vector3f(0, 1.5707963f, 0);
    model.nodes[bone].useRotation = true;
    model.nodes[bone].custom = D3{0, 1.5707963267948966, 0};
    for (int f = 1; f <= 120; ++f) ASSERT_LT(frame(), 1e-4) << f;
    // The tip settles where the quarter turn about y points the bone: +z.
    EXPECT_NEAR(s->GetTip().z, 1.0f, 1e-3f);
    // Each step starts from the quarter turn (0, 0.7071068, 0, 0.7071068).
    s->stiffness = s->bounciness = s->dampness = 0;  // no motion: the step only reorients
    rt::PlayerLoopStep(kDt);
    const rt::Quaternionf q = objects[bone]->GetTransform().GetLocalRotation();
    EXPECT_LT(quatDistance(q, DQ{0, 0.70710678, 0, 0.70710678}), 2e-3);
}

TEST_F(CSpringBoneTest, OneStepAFrameWhoeverAsksFirst) {
    const int hip = node("hip", -1, {0, 0, 0});
    const int bone1 = node("bone1", hip, {0, 1, 0});
    const int bone2 = node("bone2", bone1, {-1, 0, 0});
    spring(bone1);
    spring(bone2);
    ASSERT_LT(frame(), 1e-4);
    moveRoot(hip, {0.3, 0, 0});
    ASSERT_LT(frame(), 1e-4);
    const rt::Vector3f tip = springs[bone1]->GetTip();
    const int f = rt::GetTimeManager().GetFrameCount();
    springs[bone2]->SpringStep(f, kDt);  // the child asks again: neither steps
    springs[bone1]->SpringStep(f, kDt);
    EXPECT_EQ(springs[bone1]->GetTip(), tip);
    springs[bone2]->SpringStep(f + 1, kDt);  // the child's step of a new frame steps its parent first
    EXPECT_EQ(springs[bone1]->GetLastFrame(), f + 1);
}

TEST_F(CSpringBoneTest, AParentSpringThatGoesCountsAsNone) {
    const int hip = node("hip", -1, {0, 0, 0});
    const int bone1 = node("bone1", hip, {0, 1, 0});
    const int bone2 = node("bone2", bone1, {-1, 0, 0});
    spring(bone1);
    spring(bone2);
    for (int f = 1; f <= 5; ++f) ASSERT_LT(frame(), 1e-4);
    objects[bone1]->DestroyComponent(springs[bone1]);
    springs[bone1] = nullptr;
    model.nodes[bone1].spring = false;
    model.nodes[bone2].parentSpring = -1;  // the parent transform's pose from now on
    EXPECT_EQ(springs[bone2]->GetParentSpring(), nullptr);
    moveRoot(hip, {0, 0, 0.5});
    for (int f = 6; f <= 60; ++f) ASSERT_LT(frame(), 1e-4) << f;
}

TEST_F(CSpringBoneTest, LengthsOfZeroLeaveNoNaN) {
    const int hip = node("hip", -1, {0, 0, 0});
    const int bone = node("bone", hip, {0, 0, 0});  // the bone sits on its parent
    const int tipless = node("tipless", hip, {0, 1, 0});
    CSpringBone* a = spring(bone);
    CSpringBone* b = spring(tipless);
    b->springEnd = rt::Vector3f();
    rt::GenerateTypeTree(*b);  // a transfer: the spring length follows
    ASSERT_EQ(0.0f, b->GetSpringLength());
    for (int f = 1; f <= 30; ++f) {
        if (f == 10) moveRoot(hip, {0, 0.5, 0}, DQ{0.3826834, 0, 0, 0.9238795});
        rt::PlayerLoopStep(kDt);
        for (CSpringBone* s : {a, b}) {
            const rt::Quaternionf q = s->GetTransform()->GetLocalRotation();
            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << f;
            ASSERT_TRUE(std::isfinite(s->GetTip().x) && std::isfinite(s->GetVelocity().x)) << f;
        }
    }
    EXPECT_LT(quatDistance(b->GetTransform()->GetLocalRotation(), DQ{}), 1e-5);  // it kept its direction
}

TEST_F(CSpringBoneTest, TheSetUpRunsOnceFromTheDelayedCallOrTheFirstLateUpdate) {
    const int hip = node("hip", -1, {0, 0, 0});
    const int bone = node("bone", hip, {0, 1, 0});
    CSpringBone* s = spring(bone);
    EXPECT_FALSE(s->IsInitialized());
    EXPECT_EQ(rt::GetLateBehaviourManager().GetMembers(), std::vector<rt::Behaviour*>{s});
    EXPECT_TRUE(rt::GetBehaviourManager().IsEmpty());  // never in the Update pass
    EXPECT_EQ(1, rt::GetDelayedCallManager().GetPendingCount());
    rt::GetDelayedCallManager().Update(rt::kRunBeforeUpdate);  // due at once
    EXPECT_TRUE(s->IsInitialized());
    EXPECT_EQ(s->GetTip(), rt::Vector3f(-1, 1, 0));
    // Later moves of the bone do not set it up again.
    objects[hip]->GetTransform().SetLocalPosition({5, 0, 0});
    s->Setup();
    EXPECT_EQ(s->GetTip(), rt::Vector3f(-1, 1, 0));

    // Stopping it leaves the late pass; a pending set-up stays pending.
    CSpringBone* other = static_cast<CSpringBone*>(objects[hip]->AddComponent("CSpringBone"));
    other->SetEnabled(false);
    EXPECT_EQ(rt::GetLateBehaviourManager().GetMembers(), std::vector<rt::Behaviour*>{s});
    EXPECT_EQ(1, rt::GetDelayedCallManager().GetPendingCount());
}

TEST_F(CSpringBoneTest, TheConstantsFromLuaTakeEffectAtTheNextStepAndReadAsNil) {
    const int hip = node("hip", -1, {0, 0, 0});
    const int bone = node("bone", hip, {0, 1, 0});
    spring(bone);
    ASSERT_EQ("", run("bone = GameObject.Find('bone'):GetComponent('CSpringBone')"));
    EXPECT_EQ("ZVNEngine.CSpringBone", eval("tolua.type(bone)"));
    for (int f = 1; f <= 10; ++f) ASSERT_LT(frame(), 1e-4);
    moveRoot(hip, {0.4, 0, 0});
    ASSERT_EQ("", run("bone.stiffness = 50; bone.bounciness = 100; bone.dampness = 4"));
    EXPECT_EQ(50.0f, springs[bone]->stiffness);
    model.nodes[bone].stiffness = 50;
    model.nodes[bone].bounciness = 100;
    model.nodes[bone].dampness = 4;
    for (int f = 11; f <= 60; ++f) ASSERT_LT(frame(), 1e-4) << f;
    EXPECT_EQ("nil,nil,nil", eval("bone.stiffness, bone.bounciness, bone.dampness"));
    EXPECT_EQ("", run(R"(
        local set = rawget(ZVNEngine.CSpringBone, ".set")
        for _, name in ipairs({"stiffness", "bounciness", "dampness"}) do
            local fn = "CSpringBone_Set_USER_Prop" .. name
            assert(errorOf(set[name], bone, "stiff") == "ferror in function '" .. fn .. "'.", name)
            assert(errorOf(set[name], bone) == "ferror in function '" .. fn .. "'.", name)
            assert(errorOf(set[name], nil, 1) == "invalid 'cobj' in function '" .. fn .. "'", name)
            assert(errorOf(set[name], GameObject.Find('bone'), 1) == "ferror in function '" .. fn .. "'.", name)
        end
        assert(bone.enabled == true)
    )"));
    EXPECT_EQ(4.0f, springs[bone]->dampness);
    // A bone that is gone: its proxy answers with the null form.
    objects[bone]->DestroyComponent(springs[bone]);
    springs[bone] = nullptr;
    EXPECT_EQ("invalid 'cobj' in function 'CSpringBone_Set_USER_Propstiffness'",
              eval("errorOf(function() bone.stiffness = 1 end)"));
}

zvtest::TransferLayoutWriter springLayout(int goID, bool enabled, rt::Vector3f end, bool useRotation,
                                          rt::Vector3f custom, float stiffness, float bounciness, float dampness) {
    zvtest::TransferLayoutWriter w;
    w.behaviourPart(goID, enabled).f32(end.x).f32(end.y).f32(end.z).boolean(useRotation).align();
    w.f32(custom.x).f32(custom.y).f32(custom.z).f32(stiffness).f32(bounciness).f32(dampness);
    return w;
}

TEST_F(CSpringBoneTest, TheStoredFormIsFiftyTwoBytesBothWays) {
    rt::GameObject* go = rt::GameObject::Create("holder");
    auto* s = static_cast<CSpringBone*>(go->AddComponent("CSpringBone"));
    EXPECT_FLOAT_EQ(1.0f, s->GetSpringLength());
    const zvtest::TransferLayoutWriter defaults =
        springLayout(go->GetInstanceID(), true, {-1, 0, 0}, false, {0, 0, 0}, 20, 400, 0.9f);
    EXPECT_EQ(52u, defaults.size());
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*s));

    const zvtest::TransferLayoutWriter in =
        springLayout(go->GetInstanceID(), false, {0, 3, 4}, true, {0.5f, -1, 2}, 7, 8, 0.25f);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*s, in.bytes().data(), in.size()));
    EXPECT_EQ(rt::Vector3f(0, 3, 4), s->springEnd);
    EXPECT_TRUE(s->useSpecifiedRotation);
    EXPECT_EQ(rt::Vector3f(0.5f, -1, 2), s->customRotation);
    EXPECT_EQ(7.0f, s->stiffness);
    EXPECT_EQ(8.0f, s->bounciness);
    EXPECT_EQ(0.25f, s->dampness);
    EXPECT_FLOAT_EQ(5.0f, s->GetSpringLength());  // the spring length follows springEnd
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*s));
    s->springEnd = rt::Vector3f(0, 0, 2);
    rt::GenerateTypeTree(*s);  // every transfer updates it
    EXPECT_FLOAT_EQ(2.0f, s->GetSpringLength());

    zvtest::TypeTreeBuilder tree("CSpringBone");
    tree.behaviourPart();
    tree.begin("Vector3f", "springEnd", 0x200000).field("float", "x", 4, 0).field("float", "y", 4, 0);
    tree.field("float", "z", 4, 0).end();
    tree.field("bool", "useSpecifiedRotation", 1, 0).align();
    tree.begin("Vector3f", "customRotation", 0x200000).field("float", "x", 4, 0).field("float", "y", 4, 0);
    tree.field("float", "z", 4, 0).end();
    tree.field("float", "stiffness", 4, 0).field("float", "bounciness", 4, 0).field("float", "dampness", 4, 0);
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*s).Dump());
}

}  // namespace
