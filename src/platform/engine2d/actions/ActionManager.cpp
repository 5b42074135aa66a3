/*
 * Keeps one Element per target, holding its actions, and steps those not paused on every update.
 * Elements sit in m_elements for stepping order and in m_byTarget for lookup, and both must change
 * together. While update runs, m_updating makes removals leave a null slot or a removed mark
 * instead of erasing, so the index loops stay valid; the end of update then compacts and deletes.
 * Lookups treat an element marked removed as absent.
 */
#include "platform/engine2d/actions/ActionManager.h"

#include <algorithm>

#include "platform/engine2d/actions/Action.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

ActionManager::~ActionManager() {
    // With the flag clear, the removals below erase and delete at once instead of leaving elements
    // marked for a later update.
    m_updating = false;
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return (it == m_byTarget.end() || it->second->removed) ? nullptr : it->second;
}

// The paused argument counts only for a new or revived element; a target that already has actions
// keeps its own state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    E2D_ASSERT(action != nullptr && target != nullptr, "action and target should not be null");
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        auto it = m_byTarget.find(target);
        if (it != m_byTarget.end()) {
            // Emptied during this update and not dropped yet: bring it back.
            e = it->second;
            // A second Element here would overwrite the map entry while the old one still waits
            // for deletion under the same target.
            e->removed = false;
        } else {
            e = new Element();
            e->target = target;
            target->retain();
            m_elements.push_back(e);
            m_byTarget[target] = e;
        }
        e->paused = paused;
    }
    if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) {
        E2D_ASSERT(false, "action already running");
        return;
    }
    action->retain();
    // Listed and retained before it starts, so a start that looks the action up finds it.
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element* e, size_t index) {
    Action* a = e->actions[index];
    if (!a) return;
    if (a == e->current && !e->currentSalvaged) {
        // Stepping right now: keep it alive until its step returns.
        a->retain();
        // A release in update pairs with this extra reference. If the list holds the sole
        // reference, the count goes 1, 2, 1 here and reaches 0 only after the step.
        e->currentSalvaged = true;
    }
    if (m_updating) {
        // Erasing would shift later actions: with slot 0 gone, the action in slot 1 would move to
        // an index update has already passed.
        e->actions[index] = nullptr;
    } else {
        e->actions.erase(e->actions.begin() + static_cast<long>(index));
    }
    a->release();
}

void ActionManager::deleteElement(Element* e) {
    m_byTarget.erase(e->target);
    m_elements.erase(std::find(m_elements.begin(), m_elements.end(), e));
    Node* target = e->target;
    delete e;
    // The target may be the caller (a node stopping its own actions, or an action finishing
    // in its step) and this may be its last reference: it goes with the autorelease pool,
    // not under the caller's feet: the manager's reference passes to the pool.
    target->autorelease();
}

void ActionManager::dropIfEmpty(Element* e) {
    for (Action* a : e->actions)
        if (a) return;
    if (m_updating) {
        e->removed = true;
    } else {
        deleteElement(e);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Runs backwards so that erasing a slot leaves the lower indexes valid.
    for (size_t i = e->actions.size(); i-- > 0;) {
        if (e->actions[i]) e->actions[i]->stop();
        if (i < e->actions.size()) removeAt(e, i);
    }
    dropIfEmpty(e);
}

void ActionManager::removeAllActions() {
    // A copy, since each removal may erase from m_elements.
    std::vector<Node*> targets;
    for (Element* e : m_elements)
        if (!e->removed) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

// Takes the action off its target's list without calling stop, unlike removeAllActionsFromTarget.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    removeAt(e, static_cast<size_t>(it - e->actions.begin()));
    dropIfEmpty(e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(e, i);
            break;
        }
    }
    dropIfEmpty(e);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    int n = 0;
    for (Action* a : e->actions)
        if (a) ++n;
    return n;
}

// Elements emptied during an update stay listed until its end, so they are not counted.
int ActionManager::getNumberOfTargets() const {
    int n = 0;
    for (Element* e : m_elements)
        if (!e->removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

// Targets already paused are not returned, so passing the result to resumeTargets leaves them
// paused.
std::vector<Node*> ActionManager::pauseAllRunningActions() {
    std::vector<Node*> paused;
    for (Element* e : m_elements) {
        if (e->removed || e->paused) continue;
        e->paused = true;
        paused.push_back(e->target);
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<Node*>& targets) {
    for (Node* t : targets) resumeTarget(t);
}

void ActionManager::update(float dt) {
    m_updating = true;
    // Elements added during the update are stepped from the next update on.
    const size_t count = m_elements.size();
    for (size_t i = 0; i < count && i < m_elements.size(); ++i) {
        Element* e = m_elements[i];
        if (e->removed || e->paused) continue;
        // The size is read afresh each turn, so an action added to this target by a step is
        // stepped in the same update.
        for (size_t k = 0; k < e->actions.size(); ++k) {
            Action* a = e->actions[k];
            if (!a) continue;
            e->current = a;
            e->currentSalvaged = false;
            a->step(dt);
            if (e->currentSalvaged) {
                a->release();  // removed while it stepped
            } else if (a->isDone()) {
                a->stop();
                // stop may have removed it already
                if (k < e->actions.size() && e->actions[k] == a) removeAt(e, k);
                // removeAt salvages the current action, whether called just above or from inside
                // stop; either way one extra reference is left to give back.
                if (e->currentSalvaged) a->release();
            }
            e->current = nullptr;
            e->currentSalvaged = false;
            if (e->removed) break;
        }
        dropIfEmpty(e);
    }
    m_updating = false;
    // Compaction and the elements emptied during the update.
    std::vector<Element*> elements = m_elements;
    for (Element* e : elements) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->removed || e->actions.empty()) deleteElement(e);
    }
}

}  // namespace e2d
