// Action.h: timed actions run by nodes.
//
// Contract
// - Time: a node's actions advance by the frame's dt in the scheduler phase of each frame.
//   An action started during frame k gets its first dt in frame k+1. Elapsed time is kept
//   in double precision and an interval action completes on the frame where
//   elapsed >= duration - 1e-6, so at 60 fps a 0.8 s delay completes on exactly its 48th
//   frame. On completion the action's end state is applied exactly (MoveTo lands on its
//   target, FadeIn ends at 255, ...), then it is removed. Within a node, actions run in
//   the order they were started. An ease may carry its inner action past its end on the
//   way (an elastic scale overshoots), never at the end.
// - Sequence runs its parts one after the other, carrying over leftover time (a zero
//   duration CallFunc following a finished part runs in the same frame). Spawn runs its
//   parts together and lasts as long as the longest.
// - Blink toggles visibility `blinks` times over its duration and restores the visibility
//   the target had at the start when it stops or completes.
// - EaseElasticOut(inner, period): the standard elastic ease-out curve,
//   t' = 2^(-10 t) * sin((t - period/4) * 2π / period) + 1 (t' = t at 0 and 1).
// - TargetedAction(target, inner) runs inner on target (retained) while the action itself is
//   run by another node (e.g. one Spawn on a layer drives many sprites).
// - CallFunc runs its function once, when reached.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "dv/Node.h"

namespace dv {

class Action : public Ref {
public:
    virtual bool isDone() const;
    Node* getTarget() const;
    void setTag(int tag);
    int getTag() const;
    virtual double getDuration() const;

    // --- engine internal: how a node drives its actions ------------------------------
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the part of dt left over once the action completed
    // (0 while it runs).
    virtual double step(double dt);
    virtual void update(float progress);  // 0..1, the action's state at that point
    virtual void stop();                  // detaches from the target (no end state)

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    double duration_ = 0;
    double elapsed_ = 0;
    bool done_ = false;
    uint64_t startFrame_ = 0;
    friend class Node;
    friend struct NodeAccess;
};

class FiniteTimeAction : public Action {};

class DelayTime : public FiniteTimeAction {
public:
    static Ptr<DelayTime> create(float seconds);
};
class MoveTo : public FiniteTimeAction {
public:
    static Ptr<MoveTo> create(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_, delta_;
};
class MoveBy : public MoveTo {
public:
    static Ptr<MoveBy> create(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
};
class ScaleTo : public FiniteTimeAction {
public:
    static Ptr<ScaleTo> create(float seconds, float scale);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float startX_ = 1, startY_ = 1, end_ = 1;
};
class FadeTo : public FiniteTimeAction {
public:
    static Ptr<FadeTo> create(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from_ = 255, to_ = 255;
};
class FadeIn : public FadeTo {  // opacity from its current value to 255
public:
    static Ptr<FadeIn> create(float seconds);
};
class FadeOut : public FadeTo {  // opacity from its current value to 0
public:
    static Ptr<FadeOut> create(float seconds);
};
class Blink : public FiniteTimeAction {
public:
    static Ptr<Blink> create(float seconds, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int blinks_ = 1;
    bool originalVisible_ = true;
};
class EaseElasticOut : public FiniteTimeAction {
public:
    static Ptr<EaseElasticOut> create(Ptr<FiniteTimeAction> inner, float period = 0.3f);
    static float curve(float t, float period);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Ptr<FiniteTimeAction> inner_;
    float period_ = 0.3f;
};
class CallFunc : public FiniteTimeAction {
public:
    static Ptr<CallFunc> create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::function<void()> fn_;
    bool called_ = false;
};
class Sequence : public FiniteTimeAction {
public:
    static Ptr<Sequence> create(std::vector<Ptr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Ptr<FiniteTimeAction>> parts_;
    size_t current_ = 0;
};
class Spawn : public FiniteTimeAction {
public:
    static Ptr<Spawn> create(std::vector<Ptr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Ptr<FiniteTimeAction>> parts_;
};
class TargetedAction : public FiniteTimeAction {
public:
    static Ptr<TargetedAction> create(Ptr<Node> target, Ptr<FiniteTimeAction> action);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;

private:
    Ptr<Node> forcedTarget_;
    Ptr<FiniteTimeAction> inner_;
};

}  // namespace dv
