#pragma once
// The shake action: for its duration it jitters its target around the position the target had
// when the action started, a fresh offset every frame (offsets do not add up), and puts the
// target back exactly there when it stops, at its end or earlier. The offsets come from the
// process's rand() sequence. Main thread only (the 2D action manager's frame).
#include "platform/engine2d/actions/Action.h"

class Shake : public e2d::ActionInterval {
public:
    // Autoreleased; always an action.
    static Shake* create(float duration, float strengthX, float strengthY);
    static Shake* create(float duration, float strength) { return create(duration, strength, strength); }

    bool initWithDuration(float duration, float strengthX, float strengthY);

    Shake* clone() const override;
    // The same duration, the strengths negated.
    Shake* reverse() const override;
    void startWithTarget(e2d::Node* target) override;
    void stop() override;
    // The time is not used: every frame shakes alike.
    void update(float time) override;

    float getStrengthX() const { return m_strengthX; }
    float getStrengthY() const { return m_strengthY; }

    // min + (max - min) x r x 2^-31 for the next r of rand(): from min up to, not including,
    // max (a value that rounds onto max in float is taken one step back toward min).
    static float fgRangeRand(float min, float max);

protected:
    Shake() = default;
    ~Shake() override = default;

private:
    float m_initialX = 0.0f, m_initialY = 0.0f;
    float m_strengthX = 0.0f, m_strengthY = 0.0f;
};
