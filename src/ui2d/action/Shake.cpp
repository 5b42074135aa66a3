/*
 * Jitters a node by placing it at random offsets from a recorded position. startWithTarget records
 * that position, so it has to run before update and stop, which both set the node's position from
 * it and so overwrite moves made by others meanwhile.
 */
#include "ui2d/action/Shake.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine2d/nodes/Node.h"

Shake* Shake::create(float duration, float strengthX, float strengthY) {
    Shake* shake = new Shake();
    shake->initWithDuration(duration, strengthX, strengthY);
    shake->autorelease();
    return shake;
}

bool Shake::initWithDuration(float duration, float strengthX, float strengthY) {
    const bool ok = e2d::ActionInterval::initWithDuration(duration);
    if (ok) {
        m_strengthX = strengthX;
        m_strengthY = strengthY;
    }
    return ok;
}

Shake* Shake::clone() const { return create(m_duration, m_strengthX, m_strengthY); }

Shake* Shake::reverse() const { return create(m_duration, -m_strengthX, -m_strengthY); }

void Shake::startWithTarget(e2d::Node* target) {
    e2d::ActionInterval::startWithTarget(target);
    if (target) {
        m_initialX = target->getPosition().x;
        m_initialY = target->getPosition().y;
    }
}

void Shake::stop() {
    if (m_target) m_target->setPosition(m_initialX, m_initialY);
    e2d::ActionInterval::stop();
}

void Shake::update(float time) {
    (void)time;
    // A strength of 10 gives offsets from -10 up to just below 10. Negated strengths swap the
    // bounds, so a reversed action covers practically the same span.
    const float dx = fgRangeRand(-m_strengthX, m_strengthX);
    const float dy = fgRangeRand(-m_strengthY, m_strengthY);
    if (m_target) m_target->setPosition(m_initialX + dx, m_initialY + dy);
}

float Shake::fgRangeRand(float min, float max) {
    const int r = std::rand();
    // Worked in double: r = 2^30 between -10 and 10 gives -10 + 20 x 0.5 = 0.
    const double value = min + (static_cast<double>(max) - min) * r * (1.0 / 2147483648.0);
    const float f = static_cast<float>(value);
    // r close to 2^31 lands on max once rounded to float; max itself is never given.
    if (f == max && max != min) return std::nextafter(max, min);
    return f;
}
