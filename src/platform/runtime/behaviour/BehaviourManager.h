#pragma once
// The three behaviour managers that make the runtime's per-frame calls: BehaviourManager
// (Update, after the UI layer's frame), FixedBehaviourManager (FixedUpdate, each fixed step)
// and LateBehaviourManager (LateUpdate, after the animation pass). Each keeps an ordered map
// from an execution-order key to a circular list of nodes; a walk goes through the keys in
// ascending order and each list from head to tail, so components of one key run in the order
// they joined.
//
// A component joins with a list node of its own per manager, owned by it:
//
//   BehaviourListNode m_UpdateNode{this};
//   void AddToManager() override { GetBehaviourManager().AddBehaviour(m_UpdateNode, 0); }
//   void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_UpdateNode); }
//
// Joining appends at the tail of the key's list (a linked node is unlinked first); leaving
// unlinks the node and clears both links (an unlinked node is left alone). A node unlinks
// itself when it is destroyed, so a component that goes while linked leaves its lists.
//
// Walks are safe against what the calls do: the cursor moves to the next node before each
// call, and unlinking the node under the cursor moves the cursor on, so a call may remove or
// destroy its own component, the next one or any other. A node that joins during a walk waits
// for the next walk (so a component that leaves and joins again in its own call is not called
// twice, nor forever). Main thread only.
#include <map>
#include <vector>

namespace rt {

class Behaviour;
class BaseBehaviourManager;

class BehaviourListNode {
public:
    explicit BehaviourListNode(Behaviour* owner) : m_Owner(owner) {}
    ~BehaviourListNode();
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_Next != nullptr; }
    Behaviour* GetOwner() const { return m_Owner; }
    BehaviourListNode* GetPrev() const { return m_Prev; }
    BehaviourListNode* GetNext() const { return m_Next; }

private:
    friend class BaseBehaviourManager;
    BehaviourListNode* m_Prev = nullptr;
    BehaviourListNode* m_Next = nullptr;
    Behaviour* m_Owner;
    BaseBehaviourManager* m_Manager = nullptr;
    unsigned m_JoinedInWalk = 0;  // the walk it joined during; 0 outside walks
};

class BaseBehaviourManager {
public:
    typedef void (Behaviour::*Call)();
    explicit BaseBehaviourManager(Call call) : m_Call(call) {}
    ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    void RemoveBehaviour(BehaviourListNode& node);
    // One walk: the call on every member.
    void Update();

    // The members in walk order (tests).
    std::vector<Behaviour*> GetMembers() const;
    bool IsEmpty() const;

private:
    friend class BehaviourListNode;
    struct List {
        // The head: a node that belongs to no component, linked to itself when empty.
        BehaviourListNode head{nullptr};
        List() { head.m_Prev = head.m_Next = &head; }
    };
    void Unlink(BehaviourListNode& node);

    Call m_Call;
    std::map<int, List> m_Lists;
    // The cursors of the walks in progress (a call may start another walk of the same
    // manager); each points at the next node its walk visits.
    std::vector<BehaviourListNode**> m_Cursors;
    unsigned m_WalkSerial = 0;
};

BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();

}  // namespace rt
