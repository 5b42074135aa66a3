// The life cycle the runtime gives every behaviour: when AddToManager and RemoveFromManager
// run (adding, activation, enabling, parenting), the order in which a hierarchy's components
// are deactivated, and the order of deactivation and destroy notices when a component or an
// object is destroyed. Each case records what its probes were told.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"

namespace {

// Probes append their life cycle calls to one shared trace, and each test compares that trace with
// an exact ordered list, so a missing, extra or misplaced call fails. The table test drives most
// cases: it builds a scene, drops what building recorded, performs one action, compares, then
// destroys every object. The remaining tests cover a component with no object, the added flag, and
// notices that start further destruction. Trace and objects are shared by the whole process, so
// they must be emptied between cases.
std::vector<std::string> s_trace;
// AddComponent<Probe>() passes no constructor arguments, so the name travels through this
// variable. It has to be set before construction, because AddToManager can run before AddComponent
// returns and already uses the name.
std::string s_nextName;

// Records its life cycle under its name.
class Probe : public rt::Behaviour {
public:
    Probe() : rt::Behaviour(9001), m_Name(s_nextName) {}
    void AddToManager() override { s_trace.push_back(m_Name + " add"); }
    void RemoveFromManager() override { s_trace.push_back(m_Name + " remove"); }
    void WillBeDestroyed() override {
        // The object's state is read at the moment of the notice, which is how the trace shows
        // whether deactivation came first. A probe without an object gives null and counts as
        // "inactive".
        const rt::GameObject* go = GetGameObject();
        s_trace.push_back(m_Name + " notice " + (go && go->IsActiveInHierarchy() ? "active" : "inactive"));
    }

private:
    std::string m_Name;
};

// On an active object the "add" entry is already in the trace when this returns; on an inactive
// one nothing is recorded yet.
Probe* probe(rt::GameObject* go, const std::string& name) {
    s_nextName = name;
    return go->AddComponent<Probe>();
}

rt::GameObject* child(rt::GameObject* parent, const std::string& name) {
    rt::GameObject* go = rt::GameObject::Create(name);
    go->GetTransform().SetParent(&parent->GetTransform());
    return go;
}

// root (r1, r2) with children a (a1, and its child aa with aa1) and b (b1).
struct Tree {
    rt::GameObject *root, *a, *aa, *b;
    Probe *r1, *r2, *a1, *aa1, *b1;
};
// The hierarchy is linked before any probe exists, so parenting records nothing. The five "add"
// entries come from the probe calls, and callers drop them.
Tree makeTree() {
    Tree t;
    t.root = rt::GameObject::Create("root");
    t.a = child(t.root, "a");
    t.aa = child(t.a, "aa");
    t.b = child(t.root, "b");
    t.r1 = probe(t.root, "r1");
    t.r2 = probe(t.root, "r2");
    t.a1 = probe(t.a, "a1");
    t.aa1 = probe(t.aa, "aa1");
    t.b1 = probe(t.b, "b1");
    return t;
}

class BehaviourLifeCycleTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Destroying comes before clearing, since the probes still alive record their removal and
        // notices while they go.
        rt::GameObject::DestroyAll();
        s_trace.clear();
    }
};

struct Case {
    const char* name;
    std::function<void()> setUp;  // its trace is dropped
    std::function<void()> act;
    std::vector<std::string> expected;
};

TEST_F(BehaviourLifeCycleTest, TheManagerCallsFollowTheCases) {
    // The lambdas below capture these by reference: setUp fills them and act reads them, so they
    // must outlive the loop over the cases.
    rt::GameObject* go = nullptr;
    Probe* p = nullptr;
    Tree t{};
    const Case kCases[] = {
        {"added to an inactive object: nothing until it is activated",
         [&] {
             go = rt::GameObject::Create("o");
             go->SetActive(false);
         },
         [&] {
             p = probe(go, "p");
             // This marker separates the two steps: had adding the probe to the inactive object
             // called AddToManager, "p add" would stand before it.
             s_trace.push_back("activate");
             go->SetActive(true);
         },
         {"activate", "p add"}},
        {"added to an active object, then disabled and enabled again",
         [&] { go = rt::GameObject::Create("o"); },
         [&] {
             p = probe(go, "p");
             p->SetEnabled(false);
             p->SetEnabled(true);
         },
         {"p add", "p remove", "p add"}},
        {"its current value set again changes nothing",
         [&] {
             go = rt::GameObject::Create("o");
             p = probe(go, "p");
         },
         [&] {
             // Only the second of these four calls changes anything: p starts enabled, is disabled
             // once with "p remove", is already disabled at the third, and its object is already
             // active at the fourth.
             p->SetEnabled(true);
             p->SetEnabled(false);
             p->SetEnabled(false);
             go->SetActive(true);
         },
         {"p remove"}},
        {"disabled while its object is inactive: no call either way",
         [&] {
             go = rt::GameObject::Create("o");
             p = probe(go, "p");
             go->SetActive(false);
         },
         [&] {
             p->SetEnabled(false);
             // Activation finds p disabled and skips it, so nothing precedes the "enable" marker.
             // Enabling it on the now active object is what adds it.
             go->SetActive(true);
             s_trace.push_back("enable");
             p->SetEnabled(true);
         },
         {"enable", "p add"}},
        {"one component destroyed on an active object: removed, then its notice while active",
         [&] {
             go = rt::GameObject::Create("o");
             p = probe(go, "p");
             probe(go, "q");
         },
         [&] {
             rt::DestroyObjectHighLevel(p);
             // Two components remain after p goes: q and one that the object had without this case
             // adding it.
             s_trace.push_back(go->IsActive() && go->GetComponents().size() == 2 ? "object stays" : "object changed");
         },
         {"p remove", "p notice active", "object stays"}},
        {"one component destroyed on an inactive object: only its notice",
         [&] {
             go = rt::GameObject::Create("o");
             p = probe(go, "p");
             go->SetActive(false);
         },
         [&] { rt::DestroyObjectHighLevel(p); },
         {"p notice inactive"}},
        {"the whole object destroyed: deactivated children first, then the notices parents first",
         [&] { t = makeTree(); },
         [&] { rt::GameObject::Destroy(t.root); },
         {"aa1 remove", "a1 remove", "b1 remove", "r1 remove", "r2 remove", "r1 notice inactive", "r2 notice inactive",
          "a1 notice inactive", "aa1 notice inactive", "b1 notice inactive"}},
        {"deactivated: each child's subtree first, then the object's own; activated: the reverse walk",
         [&] { t = makeTree(); },
         [&] {
             // Only the levels swap between the two directions: children precede their parent
             // going down and follow it coming up. Siblings and components of one object keep
             // their order both ways, so a comes before b and r1 before r2.
             t.root->SetActive(false);
             t.root->SetActive(true);
         },
         {"aa1 remove", "a1 remove", "b1 remove", "r1 remove", "r2 remove", "r1 add", "r2 add", "a1 add", "aa1 add",
          "b1 add"}},
        {"a child inactive of itself stays out of its parent's changes",
         [&] {
             t = makeTree();
             // This puts a1 and aa1 out already, and those entries are dropped. Activating the
             // root later leaves a's own flag off, so neither of them returns.
             t.a->SetActive(false);
         },
         [&] {
             t.root->SetActive(false);
             t.root->SetActive(true);
         },
         {"b1 remove", "r1 remove", "r2 remove", "r1 add", "r2 add", "b1 add"}},
        {"moved under an inactive parent and back",
         [&] {
             t = makeTree();
             t.b->SetActive(false);
         },
         [&] {
             // Nobody calls SetActive on a here: the new parent alone decides whether its subtree
             // is active. b1 is absent from the trace because b was deactivated during setup and
             // stays so.
             t.a->GetTransform().SetParent(&t.b->GetTransform());
             t.a->GetTransform().SetParent(&t.root->GetTransform());
         },
         {"aa1 remove", "a1 remove", "a1 add", "aa1 add"}},
        {"set active recursively",
         [&] {
             t = makeTree();
             t.a->SetActive(false);
             t.root->SetActive(false);
         },
         [&] { t.root->SetActiveRecursively(true); },
         {"r1 add", "r2 add", "b1 add", "a1 add", "aa1 add"}},
        {"a component destroyed before its object was ever active: only its notice",
         [&] {
             go = rt::GameObject::Create("o");
             go->SetActive(false);
             p = probe(go, "p");
         },
         [&] { rt::DestroyObjectHighLevel(p); },
         {"p notice inactive"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // Must sit between the two steps, otherwise the entries made while building the scene
        // would be compared as well.
        s_trace.clear();
        c.act();
        EXPECT_EQ(c.expected, s_trace);
        rt::GameObject::DestroyAll();
        s_trace.clear();
    }
}

TEST_F(BehaviourLifeCycleTest, AComponentWithoutAnObjectGetsItsNoticeAndGoes) {
    s_nextName = "loose";
    Probe* loose = new Probe();
    // The id is taken while the component exists; afterwards the pointer dangles and only a lookup
    // by id can show that it is gone.
    const int id = loose->GetInstanceID();
    rt::DestroyObjectHighLevel(loose);
    EXPECT_EQ(std::vector<std::string>{"loose notice inactive"}, s_trace);
    EXPECT_EQ(nullptr, rt::Object::IDToPointer(id));
}

TEST_F(BehaviourLifeCycleTest, TheAddedFlagFollowsTheCalls) {
    rt::GameObject* go = rt::GameObject::Create("o");
    Probe* p = probe(go, "p");
    EXPECT_TRUE(p->IsAddedToManager());
    p->SetEnabled(false);
    EXPECT_FALSE(p->IsAddedToManager());
    // Enabled again first, so that the flag going false below is due to the object's deactivation
    // alone. The component's own enabled setting survives that.
    p->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(p->IsAddedToManager());
    EXPECT_TRUE(p->GetEnabled());
}

// A notice that destroys what is being destroyed: the object's destruction is not started
// twice, and a component's own destruction stops when its object took it along.
rt::GameObject* s_kid = nullptr;
int s_notices = 0;

class Destroyer : public rt::Behaviour {
public:
    Destroyer() : rt::Behaviour(9002) {}
    // A plain function pointer accepts only lambdas without captures, so the notices reach other
    // state through the file's variables.
    void (*onNotice)(Destroyer&) = nullptr;
    void WillBeDestroyed() override {
        s_trace.push_back("notice");
        if (onNotice) onNotice(*this);
    }
};

TEST_F(BehaviourLifeCycleTest, NoticesMayDestroyWhatIsAlreadyGoing) {
    rt::GameObject* go = rt::GameObject::Create("o");
    rt::GameObject* kid = child(go, "kid");
    Destroyer* d = go->AddComponent<Destroyer>();
    s_kid = kid;
    d->onNotice = [](Destroyer& self) {
        rt::GameObject::Destroy(self.GetGameObject());  // already under way: ignored
        rt::GameObject::Destroy(s_kid);                 // part of it: ignored too
        self.GetGameObject()->DestroyComponent(&self);  // refused
    };
    const int kidID = kid->GetInstanceID();
    rt::GameObject::Destroy(go);
    // A single entry proves that none of the three nested calls restarted the destruction, since
    // each restart would have sent d another notice.
    EXPECT_EQ(std::vector<std::string>{"notice"}, s_trace);
    EXPECT_EQ(nullptr, rt::Object::IDToPointer(kidID));
    EXPECT_TRUE(rt::GameObject::GetAll().empty());

    // Destroyed on its own, the component's notice destroys its object: the object's
    // destruction gives it a second notice and takes it along.
    s_trace.clear();
    go = rt::GameObject::Create("o2");
    d = go->AddComponent<Destroyer>();
    s_notices = 0;
    d->onNotice = [](Destroyer& self) {
        // The count is raised before Destroy runs, so the nested second notice sees 1 and does
        // nothing. Without that the notice would request the destruction again.
        if (s_notices++ == 0) rt::GameObject::Destroy(self.GetGameObject());
    };
    const int dID = d->GetInstanceID();
    // Reports success although the object's destruction took the component along. Both go and d
    // dangle from here on, hence the checks by id and by the object list.
    EXPECT_TRUE(go->DestroyComponent(d));
    EXPECT_EQ((std::vector<std::string>{"notice", "notice"}), s_trace);
    EXPECT_EQ(nullptr, rt::Object::IDToPointer(dID));
    EXPECT_TRUE(rt::GameObject::GetAll().empty());
}

}  // namespace
