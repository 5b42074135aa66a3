/*
 * Calls one chosen method on the members of circular linked lists, sorted by execution order,
 * while those calls may add or remove members. Update registers its cursor in m_Cursors, and
 * Unlink moves registered cursors off a leaving node. A walk also skips nodes stamped with its own
 * serial. The three shared managers differ only in the method they call.
 */
#include "platform/runtime/behaviour/BehaviourManager.h"

#include "platform/runtime/behaviour/Behaviour.h"

namespace rt {

BehaviourListNode::~BehaviourListNode() {
    if (m_Manager) m_Manager->RemoveBehaviour(*this);
}

BaseBehaviourManager::~BaseBehaviourManager() {
    // The process ends: forget the members, whose nodes may outlive this manager.
    for (auto& entry : m_Lists) {
        BehaviourListNode& head = entry.second.head;
        for (BehaviourListNode* n = head.m_Next; n != &head;) {
            BehaviourListNode* next = n->m_Next;
            n->m_Prev = n->m_Next = nullptr;
            // With no manager set, the node's destructor will not call back into this destroyed
            // one.
            n->m_Manager = nullptr;
            n = next;
        }
        head.m_Prev = head.m_Next = &head;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder) {
    if (node.m_Manager) node.m_Manager->RemoveBehaviour(node);
    // Creates the list on a key's first use. Map entries do not move, so the head's links to
    // itself and a running walk's iterator stay valid.
    BehaviourListNode& head = m_Lists[executionOrder].head;
    node.m_Prev = head.m_Prev;
    node.m_Next = &head;
    head.m_Prev->m_Next = &node;
    head.m_Prev = &node;
    node.m_Manager = this;
    node.m_JoinedInWalk = m_Cursors.empty() ? 0 : m_WalkSerial;
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node) {
    if (node.m_Manager != this || !node.m_Next) return;
    Unlink(node);
}

void BaseBehaviourManager::Unlink(BehaviourListNode& node) {
    // Has to run while node.m_Next is still set. If the last node leaves, the cursor lands on the
    // head, which ends that walk.
    for (BehaviourListNode** cursor : m_Cursors)
        if (*cursor == &node) *cursor = node.m_Next;
    node.m_Prev->m_Next = node.m_Next;
    node.m_Next->m_Prev = node.m_Prev;
    node.m_Prev = node.m_Next = nullptr;
    node.m_Manager = nullptr;
}

void BaseBehaviourManager::Update() {
    // Zero is skipped on wrap-around: nodes that joined outside a walk carry 0, and a walk
    // numbered 0 would pass them over.
    if (++m_WalkSerial == 0) m_WalkSerial = 1;
    const unsigned serial = m_WalkSerial;
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it) {
        BehaviourListNode* const head = &it->second.head;
        BehaviourListNode* cursor = head->m_Next;
        m_Cursors.push_back(&cursor);
        while (cursor != head) {
            BehaviourListNode* node = cursor;
            // Advanced before the call, since the call may destroy this node. With A, B, C linked,
            // the cursor is at B during A's call; if A destroys B, Unlink moves it to C.
            cursor = node->m_Next;
            if (node->m_JoinedInWalk == serial) continue;
            (node->m_Owner->*m_Call)();
        }
        m_Cursors.pop_back();
    }
}

std::vector<Behaviour*> BaseBehaviourManager::GetMembers() const {
    std::vector<Behaviour*> members;
    for (const auto& entry : m_Lists) {
        const BehaviourListNode* head = &entry.second.head;
        for (const BehaviourListNode* n = head->m_Next; n != head; n = n->m_Next) members.push_back(n->m_Owner);
    }
    return members;
}

bool BaseBehaviourManager::IsEmpty() const {
    // Emptied lists stay in the map, so the heads are checked rather than the map's size.
    for (const auto& entry : m_Lists)
        if (entry.second.head.m_Next != &entry.second.head) return false;
    return true;
}

BaseBehaviourManager& GetBehaviourManager() {
    static BaseBehaviourManager manager(&Behaviour::Update);
    return manager;
}

BaseBehaviourManager& GetFixedBehaviourManager() {
    static BaseBehaviourManager manager(&Behaviour::FixedUpdate);
    return manager;
}

BaseBehaviourManager& GetLateBehaviourManager() {
    static BaseBehaviourManager manager(&Behaviour::LateUpdate);
    return manager;
}

}  // namespace rt
