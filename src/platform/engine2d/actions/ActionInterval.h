#pragma once
// The interval and instant actions scripts use: move, scale, rotate, fade, delay, sequence
// and call-a-function. Each `create` returns an autoreleased action (null on bad arguments).
#include <functional>
#include <vector>

#include "platform/engine2d/actions/Action.h"
#include "platform/engine2d/base/Types.h"

namespace e2d {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }

private:
    Vec2 m_end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }

protected:
    float m_startX = 1.0f, m_startY = 1.0f;
    float m_endX = 1.0f, m_endY = 1.0f;
    float m_deltaX = 0.0f, m_deltaY = 0.0f;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
};

// Rotation in degrees, clockwise, as nodes take it.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }

private:
    float m_end = 0.0f;
    float m_start = 0.0f;
    float m_delta = 0.0f;  // the shorter way round
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float m_delta = 0.0f;
    float m_start = 0.0f;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float time) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float time) override { (void)time; }
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Runs its actions one after the other; its duration is the sum of theirs. The actions are
// retained by the sequence.
class Sequence : public ActionInterval {
public:
    // Null entries are skipped; an empty list gives null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<float> m_starts;  // start time of each action within the sequence
    size_t m_next = 0;            // first action not finished yet
    bool m_currentStarted = false;
};

// Runs its action on a target of its own instead of the one it is run on. The action and the
// forced target are retained.
class TargetedAction : public ActionInterval {
public:
    // Null for a missing target or action.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;

    Node* getForcedTarget() const { return m_forcedTarget; }
    // Refused (kept as it was) while running or for null.
    void setForcedTarget(Node* target);

private:
    FiniteTimeAction* m_action = nullptr;
    Node* m_forcedTarget = nullptr;
};

// Calls a function once.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    // The function gets the node the action runs on.
    static CallFunc* createWithTarget(const std::function<void(Node*)>& function);
    void update(float time) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }

private:
    std::function<void()> m_function;
    std::function<void(Node*)> m_targetFunction;
};

}  // namespace e2d
