/*
 * Implements the concrete actions that move, scale, rotate and fade a node, wait, call a function,
 * or combine other actions. The timed ones capture the node's current value in startWithTarget and
 * compute every update from that start, so progress may jump without adding up errors. The create
 * functions return autoreleased objects, which a caller must retain to keep past the next clearing
 * of the pool. Sequence and TargetedAction retain their children and drive them through
 * startWithTarget, update and stop, never through step.
 */
#include "platform/engine2d/actions/ActionInterval.h"

#include <cmath>

#include "platform/engine2d/nodes/Node.h"

namespace e2d {

namespace {
// Hands the creator's reference to the autorelease pool, so it must run once per new object, after
// which the pointer is only borrowed.
template <typename T>
T* finish(T* action, float duration) {
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}
}  // namespace

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* a = new MoveBy();
    a->m_delta = delta;
    return finish(a, duration);
}

// The start is read here and not in create, because the node may have moved between the two, for
// instance through an earlier action in a sequence.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getPosition() : Vec2();
}

// Writes an absolute position, so anything else that moves the node meanwhile is overwritten at
// the next update.
void MoveBy::update(float time) {
    if (m_target) m_target->setPosition(m_start + m_delta * time);
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }
MoveBy* MoveBy::reverse() const { return create(m_duration, Vec2(-m_delta.x, -m_delta.y)); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* a = new MoveTo();
    a->m_end = position;
    return finish(a, duration);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Turns the destination into an offset, which lets the inherited update do the work. It needs
    // the m_start that the base call has just read.
    m_delta = m_end - m_start;
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    ScaleTo* a = new ScaleTo();
    a->m_endX = sx;
    a->m_endY = sy;
    return finish(a, duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target ? target->getScaleX() : 1.0f;
    m_startY = target ? target->getScaleY() : 1.0f;
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float time) {
    if (!m_target) return;
    m_target->setScaleX(m_startX + m_deltaX * time);
    m_target->setScaleY(m_startY + m_deltaY * time);
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    ScaleBy* a = new ScaleBy();
    a->m_endX = sx;
    a->m_endY = sy;
    return finish(a, duration);
}

// Here m_endX and m_endY are factors, not final scales, so the deltas from the base call are
// replaced. A start of 2 with factor 3 gives a delta of 4 and ends at 6.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_deltaX = m_startX * m_endX - m_startX;
    m_deltaY = m_startY * m_endY - m_startY;
}

ScaleBy* ScaleBy::clone() const { return create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::reverse() const {
    // A zero factor has no inverse, so there is no reverse action.
    if (m_endX == 0.0f || m_endY == 0.0f) return nullptr;
    return create(m_duration, 1.0f / m_endX, 1.0f / m_endY);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    RotateTo* a = new RotateTo();
    a->m_end = degrees;
    return finish(a, duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod drops whole turns and keeps the sign: 725 becomes 5 and -450 becomes -90.
    m_start = target ? std::fmod(target->getRotation(), 360.0f) : 0.0f;
    m_delta = m_end - m_start;
    // Takes the shorter way round: from 350 to 10 the delta is -340, which becomes +20, so the
    // node ends at 370, the same angle as 10. Only one turn is corrected.
    if (m_delta > 180.0f) m_delta -= 360.0f;
    if (m_delta < -180.0f) m_delta += 360.0f;
}

void RotateTo::update(float time) {
    if (m_target) m_target->setRotation(m_start + m_delta * time);
}

RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }

RotateBy* RotateBy::create(float duration, float degrees) {
    RotateBy* a = new RotateBy();
    a->m_delta = degrees;
    return finish(a, duration);
}

// Unlike RotateTo, keeps the full rotation and the full delta, so turns beyond 360 degrees are
// played out.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getRotation() : 0.0f;
}

void RotateBy::update(float time) {
    if (m_target) m_target->setRotation(m_start + m_delta * time);
}

RotateBy* RotateBy::clone() const { return create(m_duration, m_delta); }
RotateBy* RotateBy::reverse() const { return create(m_duration, -m_delta); }

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* a = new FadeTo();
    a->m_to = opacity;
    return finish(a, duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target ? target->getOpacity() : 255;
}

void FadeTo::update(float time) {
    if (!m_target) return;
    const float value = m_from + (static_cast<float>(m_to) - m_from) * time;
    // Clamps before the cast, since converting an out-of-range float to uint8_t is undefined. The
    // fraction is cut off: 127.5 becomes 127.
    m_target->setOpacity(static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value));
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }

FadeIn* FadeIn::create(float duration) {
    FadeIn* a = new FadeIn();
    a->m_to = 255;
    return finish(a, duration);
}

FadeIn* FadeIn::clone() const { return create(m_duration); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) {
    FadeOut* a = new FadeOut();
    a->m_to = 0;
    return finish(a, duration);
}

FadeOut* FadeOut::clone() const { return create(m_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

DelayTime* DelayTime::create(float duration) { return finish(new DelayTime(), duration); }
DelayTime* DelayTime::clone() const { return create(m_duration); }
DelayTime* DelayTime::reverse() const { return create(m_duration); }

// Null entries are skipped, and a list with nothing else gives null. m_starts runs parallel to
// m_actions and holds the sum of the durations before each child: children of 1 and 2 seconds
// start at 0 and 1, with a total of 3.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    Sequence* s = new Sequence();
    float total = 0.0f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
        s->m_starts.push_back(total);
        total += a->getDuration();
    }
    if (s->m_actions.empty()) {
        // Not yet in the pool, so this release drops the only reference and deletes the object.
        s->release();
        return nullptr;
    }
    s->initWithDuration(total);
    s->m_duration = total;  // may be 0 for a sequence of instants; step still divides safely
    s->autorelease();
    return s;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_next = 0;
    m_currentStarted = false;
}

// Only the child in progress needs stopping here; update has already stopped the finished ones.
void Sequence::stop() {
    if (m_next < m_actions.size() && m_currentStarted) m_actions[m_next]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Catches up with the given time, finishing several children in one call if a long frame passed
// over them. With children of 1 and 2 seconds, time 0.5 gives now = 1.5: the first gets its final
// update and stop, then the second starts and is updated with 0.5.
void Sequence::update(float time) {
    const float now = time * m_duration;
    while (m_next < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_next];
        const float start = m_starts[m_next];
        // At time 1 the start times are ignored, so float rounding cannot leave a last child
        // unrun.
        if (now < start && time < 1.0f) break;
        if (!m_currentStarted) {
            a->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const float d = a->getDuration();
        if (time >= 1.0f || now >= start + d) {
            // The final update with 1 comes before stop, which clears the child's target. A child
            // that was skipped over entirely still gets its start, end value and stop.
            a->update(1.0f);
            a->stop();
            ++m_next;
            m_currentStarted = false;
            continue;
        }
        a->update(d > 0.0f ? (now - start) / d : 1.0f);
        break;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : m_actions) copies.push_back(a->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) reversed.push_back((*it)->reverse());
    return create(reversed);
}

// Holds a reference to both the node and the action until the destructor, so the forced target
// stays alive even when nothing else keeps it.
TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return nullptr;
    TargetedAction* a = new TargetedAction();
    a->m_forcedTarget = target;
    a->m_action = action;
    target->retain();
    action->retain();
    return finish(a, action->getDuration());
}

TargetedAction::~TargetedAction() {
    if (m_forcedTarget) m_forcedTarget->release();
    if (m_action) m_action->release();
}

// The node passed in only marks this action as running; the inner action works on the forced
// target.
void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_action->startWithTarget(m_forcedTarget);
}

void TargetedAction::stop() {
    m_action->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float time) { m_action->update(time); }

TargetedAction* TargetedAction::clone() const {
    FiniteTimeAction* copy = m_action->clone();
    return copy ? create(m_forcedTarget, copy) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* reversed = m_action->reverse();
    return reversed ? create(m_forcedTarget, reversed) : nullptr;
}

void TargetedAction::setForcedTarget(Node* target) {
    // Refused while running, because the inner action has already captured its start from the old
    // node.
    if (!target || m_target) return;
    // Retain comes before release, so passing the current node again cannot delete it in between.
    target->retain();
    m_forcedTarget->release();
    m_forcedTarget = target;
}

CallFunc* CallFunc::create(const std::function<void()>& function) {
    CallFunc* a = new CallFunc();
    a->m_function = function;
    a->autorelease();
    return a;
}

CallFunc* CallFunc::createWithTarget(const std::function<void(Node*)>& function) {
    CallFunc* a = new CallFunc();
    a->m_targetFunction = function;
    a->autorelease();
    return a;
}

// Runs the callback on every call whatever the time, so the single call made by
// ActionInstant::step or by Sequence is what makes it fire once. An empty function is skipped.
void CallFunc::update(float time) {
    (void)time;
    if (m_function) m_function();
    if (m_targetFunction) m_targetFunction(m_target);
}

CallFunc* CallFunc::clone() const {
    // The create functions fill one of the two callbacks each, so the one that is set tells which
    // kind to copy.
    return m_targetFunction ? createWithTarget(m_targetFunction) : create(m_function);
}

}  // namespace e2d
