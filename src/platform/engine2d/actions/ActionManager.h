#pragma once
// Runs the actions of every target once a frame (the director schedules `update` at system
// priority, first of all). Targets are stepped in the order they got their first action,
// each target's actions in the order they were added. The manager holds a reference to each
// action and to each target that has actions. Actions may add and remove actions (their own
// included) while they step. A target whose last action goes is let go through the
// autorelease pool, so a node that stops its own actions is still there when the call
// returns. Main thread only.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // A paused target's actions wait until it is resumed; an action already running is refused.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    int getNumberOfTargets() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every target that runs actions and returns those it paused.
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    void update(float dt);

private:
    struct Element {
        Node* target;
        std::vector<Action*> actions;  // null slots are removed actions waiting for compaction
        Action* current = nullptr;
        bool currentSalvaged = false;
        bool paused = false;
        bool removed = false;
    };
    Element* find(const Node* target) const;
    void removeAt(Element* e, size_t index);
    // Drops an element without actions; deferred while updating.
    void dropIfEmpty(Element* e);
    void deleteElement(Element* e);

    std::vector<Element*> m_elements;
    std::unordered_map<const Node*, Element*> m_byTarget;
    bool m_updating = false;
};

}  // namespace e2d
