/*
 * Holds the base behaviour of actions: an interval turns frame times into a 0..1 progress for
 * update, an instant sends a single 1.
 */
#include "platform/engine2d/actions/Action.h"

#include <algorithm>
#include <cfloat>

namespace e2d {

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() { m_target = nullptr; }

void Action::step(float dt) { (void)dt; }

void Action::update(float time) { (void)time; }

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; the smallest step keeps "done after one step".
    m_duration = duration > FLT_EPSILON ? duration : FLT_EPSILON;
    m_elapsed = 0.0f;
    m_firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_firstTick = true;
}

// The first tick discards dt, so a one-second action stepped by 0.25 updates with 0, 0.25, 0.5,
// 0.75 and 1.
void ActionInterval::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.0f;
    } else {
        m_elapsed += dt;
    }
    // Checked again because setDuration can store a zero that initWithDuration never saw.
    const float duration = m_duration > FLT_EPSILON ? m_duration : FLT_EPSILON;
    update(std::max(0.0f, std::min(1.0f, m_elapsed / duration)));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    update(1.0f);
    m_done = true;
}

}  // namespace e2d
