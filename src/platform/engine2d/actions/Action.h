#pragma once
// The 2D engine's actions: something done to a node over time. The action manager steps every
// running action once a frame and stops and drops it when it is done. An action knows its
// target but holds no reference to it (the action manager holds one for as long as the target
// has actions). Main thread only.
#include "platform/engine2d/base/Ref.h"

namespace e2d {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A copy to run on another target; null for actions that cannot be copied.
    virtual Action* clone() const { return nullptr; }
    // The action run backwards; null for actions that have no reverse.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    // Called by the action manager before the first step.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; it no longer has a target afterwards.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Progress in 0..1 (1: at the end).
    virtual void update(float time);

    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    Node* m_originalTarget = nullptr;
    Node* m_target = nullptr;
    int m_tag = INVALID_TAG;
};

// An action that lasts `duration` seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;
    float m_duration = 0.0f;
};

// An action spread over its duration: each step moves the elapsed time on and updates with
// elapsed / duration, clamped to 0..1. The first step after the start updates with 0.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    float getElapsed() const { return m_elapsed; }
    bool isDone() const override { return m_elapsed >= m_duration; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

protected:
    ActionInterval() = default;
    float m_elapsed = 0.0f;
    bool m_firstTick = true;
};

// An action done at once: its one step updates with 1, and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() = default;
    bool m_done = false;
};

}  // namespace e2d
