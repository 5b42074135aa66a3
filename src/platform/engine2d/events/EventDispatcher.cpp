/*
 * Keeps the registered listeners and hands each event to those whose id matches. A dispatch builds
 * a sorted copy of the matching listeners, then checks every one again just before calling it,
 * because callbacks may change the registrations. While m_inDispatch is above zero, additions wait
 * in m_toAdd and the references of removed listeners wait in m_toRelease; endDispatch settles both
 * when the outermost dispatch finishes. Touches go to the one-by-one listeners first, and what
 * these leave unswallowed goes to the all-at-once listeners.
 */
#include "platform/engine2d/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/nodes/Node.h"
#include "platform/engine2d/nodes/Scene.h"

namespace e2d {

namespace {

// Asked right before each call, not while the list is built, so a listener that an earlier
// callback removed, disabled or paused is skipped within the same dispatch.
bool available(const EventListener* l) { return l->isRegistered() && l->isEnabled() && !l->isPaused(); }

// Drawing order of the nodes of the running scene (and the notification node): negative
// children, the node, the rest, as nodes draw.
void collect(Node* node, std::vector<std::pair<int, Node*>>& out) {
    // The split below relies on the children being in local z order. With children A at -1 and B
    // at 0 under P, the output is A, P, B.
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], out);
    out.emplace_back(node->getGlobalZOrder(), node);
    for (; i < children.size(); ++i) collect(children[i], out);
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    m_inDispatch = 0;
    for (EventListener* l : m_toAdd) l->release();
    m_toAdd.clear();
    for (EventListener* l : m_toRelease) l->release();
    m_toRelease.clear();
    std::vector<EventListener*> listeners;
    // The member is emptied first, so a release that leads back into the dispatcher finds no
    // listeners there.
    listeners.swap(m_listeners);
    for (EventListener* l : listeners) {
        l->setRegistered(false);
        l->release();
    }
}

void EventDispatcher::addListener(EventListener* listener) {
    // This reference is given back exactly once: by unregister, by endDispatch for a removal
    // during a dispatch, or by the destructor.
    listener->retain();
    // Set even for a listener that still waits in m_toAdd, so that a second registration is
    // refused and a removal before the merge works.
    listener->setRegistered(true);
    if (m_inDispatch > 0) {
        m_toAdd.push_back(listener);
    } else {
        m_listeners.push_back(listener);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    E2D_ASSERT(listener && node, "Invalid parameters.");
    if (!listener || !node) return;
    E2D_ASSERT(!listener->isRegistered(), "The listener has been registered.");
    if (listener->isRegistered() || !listener->checkAvailable()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    // A node that is not running yet starts its listener paused; it hears nothing until
    // resumeEventListenersForTarget is called for that node.
    listener->setPaused(!node->isRunning());
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    E2D_ASSERT(listener && fixedPriority != 0, "Invalid parameters.");
    if (!listener || fixedPriority == 0) return;
    E2D_ASSERT(!listener->isRegistered(), "The listener has been registered.");
    if (listener->isRegistered() || !listener->checkAvailable()) return;
    // A null node is what puts the listener among the fixed priorities: sortedListeners looks at
    // the node first and at the number only afterwards.
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setPaused(false);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    // The returned listener is autoreleased and the dispatcher's reference keeps it alive. With an
    // empty callback the registration is refused, yet the listener is still returned,
    // unregistered.
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::unregister(EventListener* listener) {
    // Cleared before the lists are touched: a dispatch in progress may hold this listener in its
    // sorted copy, and this flag is what makes it pass over it.
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
    auto pending = std::find(m_toAdd.begin(), m_toAdd.end(), listener);
    if (pending != m_toAdd.end()) {
        m_toAdd.erase(pending);
        // Released at once even during a dispatch, since a waiting listener has not entered
        // m_listeners and so is in no sorted copy.
        listener->release();
        return;
    }
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return;
    if (m_inDispatch > 0) {
        // The dispatch walks a copy of the list; release once it is over.
        m_listeners.erase(it);
        m_toRelease.push_back(listener);
    } else {
        m_listeners.erase(it);
        listener->release();
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->isRegistered()) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    // A copy is walked because unregister erases from both lists. Waiting listeners are included,
    // so one added earlier in the same dispatch is removed too.
    std::vector<EventListener*> all = m_listeners;
    all.insert(all.end(), m_toAdd.begin(), m_toAdd.end());
    for (EventListener* l : all)
        if (l->isRegistered() && l->getAssociatedNode() == target) unregister(l);
    if (recursive)
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> all = m_listeners;
    all.insert(all.end(), m_toAdd.begin(), m_toAdd.end());
    // The type is checked besides the id, so a name equal to a touch or keyboard id removes no
    // listener of those kinds.
    for (EventListener* l : all)
        if (l->isRegistered() && l->getType() == EventListener::Type::CUSTOM && l->getListenerID() == eventName)
            unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all = m_listeners;
    all.insert(all.end(), m_toAdd.begin(), m_toAdd.end());
    for (EventListener* l : all)
        if (l->isRegistered()) unregister(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    // The pause is a flag, not a count: one resume undoes several pauses. A null target matches
    // the listeners without a node, which are the fixed-priority ones, and has no children to
    // descend into.
    for (EventListener* l : m_listeners)
        if (l->getAssociatedNode() == target) l->setPaused(true);
    for (EventListener* l : m_toAdd)
        if (l->getAssociatedNode() == target) l->setPaused(true);
    if (recursive && target)
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    // Sets the flag without asking whether the node is running; that is for the caller to know.
    for (EventListener* l : m_listeners)
        if (l->getAssociatedNode() == target) l->setPaused(false);
    for (EventListener* l : m_toAdd)
        if (l->getAssociatedNode() == target) l->setPaused(false);
    if (recursive && target)
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    // Paused and disabled listeners count as well. One added during the current dispatch counts
    // only after endDispatch has merged it.
    for (const EventListener* l : m_listeners)
        if (l->isRegistered() && l->getListenerID() == listenerID) return true;
    return false;
}

void EventDispatcher::setDirtyForNode(Node* node) {
    // Only a counter moves here. There is no stored order to discard, because sortedListeners
    // walks the scene again whenever it has several node listeners to rank.
    if (node) ++m_dirtyCount;
}

void EventDispatcher::sortedListeners(const std::string& listenerID, std::vector<EventListener*>& out) const {
    out.clear();
    std::vector<EventListener*> negative, graph, positive;
    for (EventListener* l : m_listeners) {
        if (l->getListenerID() != listenerID) continue;
        if (l->getAssociatedNode())
            graph.push_back(l);
        else if (l->getFixedPriority() < 0)
            negative.push_back(l);
        else
            positive.push_back(l);
    }
    auto byFixed = [](const EventListener* a, const EventListener* b) { return a->getFixedPriority() < b->getFixedPriority(); };
    // The stable sort keeps registration order among equal priorities. Fixed priorities 3, -1, 1
    // and -5 plus node listeners come out as -5, -1, the node listeners, 1, 3.
    std::stable_sort(negative.begin(), negative.end(), byFixed);
    std::stable_sort(positive.begin(), positive.end(), byFixed);
    // A single node listener needs no ranking, which spares the walk through the whole scene.
    if (graph.size() > 1) {
        std::vector<std::pair<int, Node*>> order;
        Director* director = Director::getInstance();
        // The notification node is collected after the scene, so at equal global z its nodes rank
        // above the scene's.
        Node* roots[2] = {director->getRunningScene(), director->getNotificationNode()};
        for (Node* root : roots)
            if (root) collect(root, order);
        // Global z outweighs the tree, and the stable sort keeps drawing order within one value.
        // From A, P, B, giving A global z 5 and the others 0 yields P, B, A.
        std::stable_sort(order.begin(), order.end(),
                         [](const std::pair<int, Node*>& a, const std::pair<int, Node*>& b) { return a.first < b.first; });
        std::unordered_map<const Node*, int> priority;
        for (size_t i = 0; i < order.size(); ++i) priority[order[i].second] = static_cast<int>(i);
        auto rank = [&priority](const EventListener* l) {
            auto it = priority.find(l->getAssociatedNode());
            // A node outside both trees gets -1 and so comes after all nodes that were found.
            return it == priority.end() ? -1 : it->second;
        };
        // Descending, so the node drawn last hears first: for P, B, A with ranks 0, 1, 2 the calls
        // go A, B, P. Listeners on the same node keep registration order.
        std::stable_sort(graph.begin(), graph.end(),
                         [&rank](const EventListener* a, const EventListener* b) { return rank(a) > rank(b); });
    }
    out.insert(out.end(), negative.begin(), negative.end());
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), positive.begin(), positive.end());
}

void EventDispatcher::endDispatch() {
    // A callback may dispatch another event, and the outer dispatch still uses its sorted copy.
    // Nothing is released or merged until the count is back to zero.
    if (--m_inDispatch > 0) return;
    for (EventListener* l : m_toRelease) l->release();
    m_toRelease.clear();
    // Appended after the existing ones, so newcomers follow older listeners of equal priority.
    m_listeners.insert(m_listeners.end(), m_toAdd.begin(), m_toAdd.end());
    m_toAdd.clear();
}

void EventDispatcher::dispatchEvent(Event* event) {
    // A dispatcher starts disabled, and while it is, events are dropped before the touch time is
    // stamped.
    if (!m_isEnabled || !event) return;
    if (event->getType() == Event::Type::TOUCH) {
        m_lastTouchTime = Director::getInstance()->getEngTime();
        // Raised here and not inside dispatchTouchEvent, which returns from several places; this
        // way each of them is matched by one endDispatch.
        ++m_inDispatch;
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        endDispatch();
        return;
    }
    if (event->getType() == Event::Type::KEYBOARD) {
        dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
        return;
    }
    if (event->getType() != Event::Type::CUSTOM) return;
    EventCustom* custom = static_cast<EventCustom*>(event);
    std::vector<EventListener*> listeners;
    // The event's name serves as the listener id, so matching is by exact string.
    sortedListeners(custom->getEventName(), listeners);
    if (listeners.empty()) return;
    ++m_inDispatch;
    // Clears a stop left from an earlier dispatch, so the same event object can be sent again.
    event->resetStopped();
    for (EventListener* l : listeners) {
        if (!available(l)) continue;
        event->setCurrentTarget(l->getAssociatedNode());
        static_cast<EventListenerCustom*>(l)->onEvent(custom);
        if (event->isStopped()) break;
    }
    event->setCurrentTarget(nullptr);
    endDispatch();
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    std::vector<EventListener*> listeners;
    sortedListeners(EventListenerKeyboard::LISTENER_ID, listeners);
    if (listeners.empty()) return;
    ++m_inDispatch;
    event->resetStopped();
    // Callbacks get the engine's enum value, not the device's code: Android's 4 becomes KEY_BACK
    // and arrives as 1.
    const int key = static_cast<int>(event->getKeyCode());
    for (EventListener* l : listeners) {
        if (!available(l)) continue;
        event->setCurrentTarget(l->getAssociatedNode());
        EventListenerKeyboard* keyboard = static_cast<EventListenerKeyboard*>(l);
        // Copied: the listener may be removed (and its callbacks go) during the call.
        const std::function<void(int, Event*)> callback =
            event->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
        // A listener may be registered with just one of the two callbacks, so the one for this
        // phase can be empty.
        if (callback) callback(key, event);
        if (event->isStopped()) break;
    }
    event->setCurrentTarget(nullptr);
    endDispatch();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and ends with this call, so listeners must not keep the
    // pointer. The user data is passed through and stays the caller's.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    std::vector<EventListener*> oneByOne, allAtOnce;
    sortedListeners(EventListenerTouchOneByOne::LISTENER_ID, oneByOne);
    sortedListeners(EventListenerTouchAllAtOnce::LISTENER_ID, allAtOnce);
    if (oneByOne.empty() && allAtOnce.empty()) return;
    // Listeners removed during the dispatch stay alive (m_toRelease) until it ends.
    event->resetStopped();
    const EventTouch::EventCode code = event->getEventCode();
    // A separate copy for the all-at-once listeners, from which swallowed touches are struck. The
    // event's own list is walked in place below, so callbacks must not push touches onto it.
    std::vector<Touch*> remaining = event->getTouches();

    for (Touch* touch : event->getTouches()) {
        for (EventListener* base : oneByOne) {
            if (!available(base)) continue;
            EventListenerTouchOneByOne* l = static_cast<EventListenerTouchOneByOne*>(base);
            event->setCurrentTarget(l->getAssociatedNode());
            bool claimed = false;
            std::vector<Touch*>& mine = l->claimedTouches();
            auto it = std::find(mine.begin(), mine.end(), touch);
            if (code == EventTouch::EventCode::BEGAN) {
                claimed = l->onTouchBegan(touch, event);
                // A listener that removed itself inside its began callback gets no claim, even if
                // it answered true.
                if (claimed && l->isRegistered()) mine.push_back(touch);
            } else if (it != mine.end()) {
                // Past the began phase only a listener that claimed the touch is called; for the
                // others the touch moves on to the next listener.
                claimed = true;
                if (code == EventTouch::EventCode::MOVED) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, event);
                } else {
                    // The touch goes before the callback: it may remove the listener.
                    mine.erase(it);
                    if (code == EventTouch::EventCode::ENDED) {
                        if (l->onTouchEnded) l->onTouchEnded(touch, event);
                    } else if (l->onTouchCancelled) {
                        l->onTouchCancelled(touch, event);
                    }
                }
            }
            // A stop ends the whole phase: the touches still to come and the all-at-once listeners
            // are not served.
            if (event->isStopped()) {
                event->setCurrentTarget(nullptr);
                return;
            }
            // Applies to every phase of a claimed touch. With touches T1 and T2 and a swallowing
            // listener that claimed T1, later one-by-one listeners miss T1 and the all-at-once
            // listeners receive only T2.
            if (claimed && l->isRegistered() && l->isSwallowTouches()) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                break;
            }
        }
    }

    // When everything was swallowed the all-at-once listeners are not called at all, rather than
    // called with an empty list.
    if (!remaining.empty()) {
        for (EventListener* base : allAtOnce) {
            if (!available(base)) continue;
            EventListenerTouchAllAtOnce* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            event->setCurrentTarget(l->getAssociatedNode());
            switch (code) {
                case EventTouch::EventCode::BEGAN:
                    if (l->onTouchesBegan) l->onTouchesBegan(remaining, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (l->onTouchesMoved) l->onTouchesMoved(remaining, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (l->onTouchesEnded) l->onTouchesEnded(remaining, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, event);
                    break;
            }
            if (event->isStopped()) break;
        }
    }
    // The target is valid only during a callback, so the event leaves without pointing at a node.
    event->setCurrentTarget(nullptr);
}

}  // namespace e2d
